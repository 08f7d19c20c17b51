#pragma once
// The command interpreter: each call of traite_commande reads one line of standard
// input and carries out the commands it holds. A command reads its words from its own
// line only, so a malformed or cut line never reaches into the next one. The main
// loop calls it while the engine is idle; the search calls it again (through its input
// hook) when input is waiting.
#include "search/limites.h"
#include "uci/lecteur.h"

// Rest of the line of the previous "position", to recognise a game that goes on.
extern char derniere_position[TAILLE_TAMPON];
// 1 when the current position continues the game of the previous "position".
extern int suite_de_partie;
// Why the last "position" was refused (what rule its FEN breaks), or null: while it is
// set, every "go" answers at once with the reason and "bestmove 0000".
extern const char* position_refusee;

void traite_commande();

// Back to the state of a fresh process: no kept commands, no previous "position".
void reinitialise_interpreteur();

// Reads the limits of a "go" line (what follows the word "go"); touches nothing else.
void lit_limites_go(const char* ligne, LimitesGo& limites);

// Everything "go" does before its search: the limits of its line (the rest of the
// line after "go"), the search position loaded from the game record, and the tables
// cleared when the game does not go on.
void prepare_recherche(const char* ligne);

// A signed decimal integer at the start of a text ("-12abc" gives -12, no digits give
// 0); values beyond int are held at its limits.
int convertit_entier(const char* texte);

// Game records longer than this many plies are restarted from their current position
// before another move is added, so the search always has room for its own keys.
constexpr int PLIS_PARTIE_MAX = 440;
