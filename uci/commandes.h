#pragma once
// The command interpreter: each call of traite_commande reads one word of standard
// input and carries out the command it names. The main loop calls it while the engine
// is idle; the search calls it again (through its input hook) when input is waiting.

// Word and line buffers hold 4096 bytes: 4095 characters and the end of the string.
// Longer words and lines are cut; the rest up to the next blank (word) or line end
// (line) is read and thrown away.
constexpr int TAILLE_TAMPON = 4096;

// Rest of the line of the previous "position", to recognise a game that goes on.
extern char derniere_position[TAILLE_TAMPON];
// 1 when the current position continues the game of the previous "position".
extern int suite_de_partie;

void traite_commande();

// Back to the state of a fresh process: no kept commands, no previous "position".
void reinitialise_interpreteur();

// Everything "go" does before its search: the limits of its line (the rest of the
// line after "go"; cut into pieces in place), the search position loaded from the
// game record, and the tables cleared when the game does not go on.
void prepare_recherche(char* ligne);

// The word reader: skips white space (blanks, tabs, line ends) and returns the next
// word. Kept commands are read first, but only while no search runs. At the end of the
// input the process ends with status 0 when idle; during a search the search is told
// to stop and the word comes back empty.
void lit_mot(char mot[TAILLE_TAMPON]);
// The rest of the current line, without its line end. Tabs and carriage returns count
// as blanks.
void lit_reste_ligne(char ligne[TAILLE_TAMPON]);

// A signed decimal integer at the start of a text ("-12abc" gives -12, no digits give
// 0); values beyond int are held at its limits.
int convertit_entier(const char* texte);

// Game records longer than this many plies are restarted from their current position
// before another move is added, so the search always has room for its own keys.
constexpr int PLIS_PARTIE_MAX = 440;
