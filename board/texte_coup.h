#pragma once
// Moves as coordinate text, and the game-record move routines of "position".
#include "board/echiquier.h"
#include "board/types.h"

#include <cstdio>

struct PositionRecherche;

// Plays the move from -> to (squares 0-63) in the record; `lettre` is the promotion
// piece (n, b, r, q in either case) or a blank.
void joue_coup_partie(PositionRecherche& pos, Echiquier* e, int de, int vers, char lettre);
// Plays a move text such as "e2e4" or "e7e8q". Texts that do not name a piece on the
// board are skipped.
void joue_coup_texte(PositionRecherche& pos, Echiquier* e, const char* texte);
// Plays the move text in the record only if it names a legal move of the side to move
// there ("e2e4", "e1g1" for castling, "e7e8q"; a promotion without its letter is the
// queen's, as the record has always read it); returns whether it did. The search
// position `pos` is used for the legality test and left loaded from the record.
bool joue_coup_legal(PositionRecherche& pos, Echiquier* e, const char* texte);
// Writes the coordinate text of a move ("e2e4", "e7e8q"; "(HT)", "----" for the
// markers; nothing for 0 and -1).
void ecrit_coup(FILE* flux, Coup m);
// The same text into `texte` (at least 6 bytes); returns texte.
char* texte_coup(Coup m, char* texte);
