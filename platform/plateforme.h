#pragma once
// The little the engine needs of the operating system, behind one small header.
#include <cstddef>
#include <cstdint>
#include <ctime>

// Non-zero when a word is waiting on standard input, so that reading it will not
// block, or when the input is closed (the end counts as waiting, so that the reader
// meets it). Blanks and line ends waiting before the word are consumed. Works for a
// pipe, a file and a terminal; reads through stdin's own buffer.
int entree_disponible();

// Once at start-up. An interface that goes away while the engine still writes must not
// kill it by a signal: the write fails quietly and the end of the input ends the
// process with status 0.
void prepare_processus();

// Read-only mapping of a whole file. `donnees` is null when the file cannot be
// opened or mapped (an empty file maps to null with taille 0).
struct FichierProjete {
    const unsigned char* donnees = nullptr;
    std::size_t taille = 0;
};
FichierProjete projette_fichier(const char* chemin);
void libere_projection(FichierProjete& fichier);

// Zero-filled memory for a large table probed at random. From 2 MB up it is aligned
// on 2 MB and, on Linux, asked for in huge pages: one TLB entry then covers 2 MB
// instead of 4 KB, which spares most page walks of a probe. Null when the memory
// cannot be had. Release it with the same size.
void* alloue_grande_table(std::size_t octets);
void libere_grande_table(void* table, std::size_t octets);
// The memory the system can give the process now without swapping, in bytes; -1 when it
// cannot say. A table larger than this would be had on paper and fail when written.
std::int64_t memoire_disponible();

// The process's current working directory ("" if it cannot be read).
const char* repertoire_courant();

// Folders. Paths are joined with '/', which Windows takes as well as its own '\\'.
#ifdef _WIN32
constexpr bool est_separateur(char c) { return c == '/' || c == '\\'; }
#else
constexpr bool est_separateur(char c) { return c == '/'; }
#endif
bool est_repertoire(const char* chemin);
// Makes one folder (only the user may enter it, on POSIX); false when it cannot.
bool cree_repertoire(const char* chemin);

// A function of a shared library that the process has already loaded, found by its
// name (the library is not loaded for this); null when either is not there. Cast it to
// its real type.
using FonctionBibliotheque = void (*)();
FonctionBibliotheque fonction_bibliotheque_chargee(const char* bibliotheque, const char* nom);

// Wall-clock time.
std::int64_t secondes_horloge();     // whole seconds since the epoch
std::int64_t millisecondes_horloge(); // monotonic milliseconds, for measuring durations
std::tm heure_locale();               // local calendar time now
// Processor time the whole process has used (every thread, user and system), in ms.
std::int64_t temps_processeur_ms();

// A person's interrupt (Ctrl-C): `rappel` runs in place of the default end, from a signal
// handler on POSIX or the console's thread on Windows, so it may only set flags.
void installe_interruption(void (*rappel)());
// Whether standard error is a terminal (a progress bar is then worth drawing).
bool erreur_est_terminal();
