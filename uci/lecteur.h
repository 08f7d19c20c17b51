#pragma once
// The command reader: input cut into lines, lines into words, and the queue of the
// commands that arrive during a search and must wait for its answer.

// Word and line buffers hold 4096 bytes: 4095 characters and the end of the string.
// Longer lines are cut; the rest up to the line end is read and thrown away.
constexpr int TAILLE_TAMPON = 4096;

// The next line of input, without its line end: a line ends at LF, CR or CR LF. Tabs,
// other control blanks and zero bytes count as blanks. Kept commands are read first,
// but only while no search runs. False at the end of the input with nothing read.
bool lit_ligne(char ligne[TAILLE_TAMPON]);
// The word reader, within one line: skips blanks from `curseur`, copies the word that
// follows into `mot` ("" at the end of the line) and leaves `curseur` on the blank
// that ended it.
void lit_mot(const char*& curseur, char mot[TAILLE_TAMPON]);

// Keeps a command word and the rest of its line, to be read again as a line once the
// search has answered. A line that does not fit in the queue is dropped.
void garde_commande(const char* mot, const char* reste);
// Forgets every kept command.
void vide_commandes_gardees();
