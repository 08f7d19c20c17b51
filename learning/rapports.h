#pragma once
// The learning's reports: RTF documents appended to, one entry per finding,
// each with the date, a diagram of the search position, the opening name, the
// FEN and the game's moves. The diagram uses the Chess Merida font's layout.
#include <cstdio>

struct PositionRecherche;

struct Echiquier;

// Opens a report to add an entry at its end, over the brace that closes the
// document; a new file first gets the RTF header. In the working directory, or in
// the user's documents folder (platform/emplacements.h) when the working directory
// takes no file. Null when the file can be neither opened for writing nor created.
std::FILE* ouvre_rapport(const char* nom);
// Closes the document again with its brace, and the file.
void ferme_rapport(std::FILE* f);

// Entry with the ten learning scores, after the engine's move `texte_coup`.
void rapport_apprentissage(PositionRecherche& pos, const Echiquier* e, std::FILE* f, const char* texte_coup);

// Entry for a fall of the score from `reference` to `score` at `profondeur`.
void rapport_position(PositionRecherche& pos, const Echiquier* e, std::FILE* f, int reference, const char* texte_coup,
                      int score, int profondeur);

// Diagram of the search position (plateau), from rank 8 down, framed.
void diagramme(const PositionRecherche& pos, std::FILE* f);
