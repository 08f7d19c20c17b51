#pragma once
// Legality of a generated move without making it: would the mover's king stand
// attacked afterwards? Pins, king steps, en passant and castling (Chess960 included)
// are read off the board as it is.
#include "board/echiquier.h"
#include "board/types.h"

// What a position's moves share: read once, then asked of each move.
struct Legalite {
    int roi;                // the mover's king
    bool echec;             // that king is attacked now
    Bitboard lignes_clouage;  // squares a piece may be pinned from: the king's lines that hold an enemy slider
};

Legalite prepare_legalite(const PositionRecherche& pos, int camp);
// m: a move the generators gave for camp in this position (pseudo-legal).
bool coup_legal(const PositionRecherche& pos, int camp, const Legalite& l, Coup m);
