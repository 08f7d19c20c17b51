#pragma once
// Make and unmake on the search position. Both trust the move (pseudo-legal for the
// side); legality is the caller's test of its own king afterwards.
#include "board/echiquier.h"
#include "board/types.h"

#include <cstdint>

struct PositionRecherche;

// c: the side that moves; ply: 0 at the root, at most 62 (make writes etat_ply[ply + 1]).
void joue_coup(PositionRecherche& pos, int c, int ply, Coup m);
// Takes back joue_coup(c, ply, m); called with the same values, in reverse order.
void dejoue_coup(PositionRecherche& pos, int c, int ply, Coup m);
