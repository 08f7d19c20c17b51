#pragma once
// Inside the board code: the piece set of a colour and type. The king entries (and
// type 0) point at a scratch set, since kings are kept by square, not by bitboard.
#include "board/bitboards.h"

struct PositionRecherche;

// Fills pos.ensemble_pieces with the addresses of this thread's sets.
void relie_ensembles_pieces(PositionRecherche& pos);
