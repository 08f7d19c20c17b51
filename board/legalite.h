#pragma once
// Legality of a generated move without making it: would the mover's king stand
// attacked afterwards? Pins, king steps, en passant and castling (Chess960 included)
// are read off the board as it is.
#include "board/bitboards.h"
#include "board/echiquier.h"
#include "board/types.h"

// What a position's moves share: read once, then asked of each move.
struct Legalite {
    int roi;                // the mover's king
    bool echec;             // that king is attacked now
    Bitboard lignes_clouage;  // squares a piece may be pinned from: the king's lines that hold an enemy slider
};

Legalite prepare_legalite(const PositionRecherche& pos, int camp);
// The moves the quick test below does not settle: king moves, en passant, and any move
// in check or off one of the king's lines that an enemy slider stands on.
bool coup_legal_sur_plateau(const PositionRecherche& pos, int camp, const Legalite& l, Coup m);

// m: a move the generators gave for camp in this position (pseudo-legal). Most moves
// neither start on the king's lines nor answer a check: they are legal at once.
inline bool coup_legal(const PositionRecherche& pos, int camp, const Legalite& l, Coup m) {
    if (!l.echec && piece(m) != ROI && !((l.lignes_clouage >> (63 - depart(m))) & 1) &&
        !(piece(m) == PION && colonne(depart(m)) != colonne(arrivee(m)) && pos.plateau[arrivee(m)] == 0))
        return true;
    return coup_legal_sur_plateau(pos, camp, l, m);
}

// After camp's move m, made from a position where camp was not in check: is its king
// attacked now? Only a king move, an en passant capture (here any pawn taking a pawn) or
// a piece leaving one of the king's lines can have exposed it; any other move needs no
// look at the enemy's pieces.
inline bool roi_expose_apres(const PositionRecherche& pos, int camp, Coup m) {
    const int roi = pos.case_roi[camp];
    if (piece(m) != ROI && !(piece(m) == PION && prise(m) == PION) && !direction[roi][depart(m)]) return false;
    return case_attaquee(pos, roi, camp ^ 1);
}
