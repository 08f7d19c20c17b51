#pragma once
// Inside the board code: the piece set of a colour and type. The king entries (and
// type 0) point at a scratch set, since kings are kept by square, not by bitboard.
#include "board/bitboards.h"

extern constinit PAR_FIL Bitboard* ensemble_pieces[2][7];
void relie_ensembles_pieces();
