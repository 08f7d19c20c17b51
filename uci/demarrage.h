#pragma once
// Process start and the main loop.

struct FilEvaluation;

// The front end's search and main thread are in uci/etat_moteur.h. What of them a tool needs
// that reads positions and evaluates, without searching: the main thread's position and
// evaluation state.
FilEvaluation& position_moteur();
// A fresh main thread's state in its place, as a process just started has (tests,
// fuzzing); the search keeps its hooks and helpers.
void renouvelle_moteur();

// Set by "quit"; the main loop runs while it is 0.
extern int fin_programme;

// Builds every table, sets up the start position and installs the search's hooks,
// in the one order that keeps the key tables and the book's random draws repeatable.
void initialise_programme();

// Calls traite_commande until "quit" (or the end of the input) ends the process.
void boucle_principale();

// The end of the process through "quit" or the end of the input: status 0, nothing
// released by hand (the runtime flushes and closes the open streams, the log among them).
[[noreturn]] void termine_programme();

// How termine_programme ends the process: std::exit by default. A harness that runs
// many inputs in one process (fuzzing) puts its own here; it must not return.
extern void (*sortie_programme)(int statut);
