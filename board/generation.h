#pragma once
// Pseudo-legal move generation into the shared move stack, and the test of a
// stored move against the current position.
#include "board/echiquier.h"
#include "board/types.h"

// Most pseudo-legal moves one position can have with at most 16 pieces a side
// (15 queens' worth of moves, the king's and two castlings stay below this).
constexpr int COUPS_MAX_POSITION = 512;
// One full list per ply fits, so a search of NB_ETATS_PLY plies cannot overflow the stack.
constexpr int TAILLE_PILE_COUPS = NB_ETATS_PLY * COUPS_MAX_POSITION;

extern constinit PAR_FIL Coup pile_coups[TAILLE_PILE_COUPS];
// The list of ply p runs over pile_coups from debut_coups[p] to debut_coups[p + 1].
extern constinit PAR_FIL int debut_coups[NB_ETATS_PLY + 1];

// Each writes from index `position` and returns the index just past its last move.
// A call that starts too close to the end of the stack writes nothing.
// Captures, en passant and queen promotions.
int genere_captures(int ply, int camp, int position);
// Castling, non-captures and every under-promotion (capturing ones included).
int genere_coups_calmes(int ply, int camp, int position);
// Both, captures first, from debut_coups[ply]; stores the end in debut_coups[ply + 1].
int genere_coups(int camp, int ply);

// Can this stored move be played here (pseudo-legally) by camp?
bool coup_possible(int ply, int camp, Coup m);
