#pragma once
// Pseudo-legal move generation into the shared move stack, and the test of a
// stored move against the current position.
#include "board/echiquier.h"
#include "board/types.h"

struct PositionRecherche;

// The move stack, pos.pile_coups, is part of the search position (board/echiquier.h).

// Each writes from index `position` and returns the index just past its last move.
// A call that starts too close to the end of the stack writes nothing.
// Captures, en passant and queen promotions.
int genere_captures(PositionRecherche& pos, int ply, int camp, int position);
// Castling, non-captures and every under-promotion (capturing ones included).
int genere_coups_calmes(PositionRecherche& pos, int ply, int camp, int position);
// Both, captures first, from debut_coups[ply]; stores the end in debut_coups[ply + 1].
int genere_coups(PositionRecherche& pos, int camp, int ply);

// Can this stored move be played here (pseudo-legally) by camp?
bool coup_possible(PositionRecherche& pos, int ply, int camp, Coup m);
