#pragma once
// Piece terms (walked square by square), bishop terms, castling and development,
// and king safety (king danger, shelter and attacks). A piece function returns
// the merit for its own colour; the last four return White-minus-Black values.
#include "board/types.h"
#include "eval/tables_position.h"

extern const int proximite_cavalier[8];  // by king distance to the enemy king
extern const int proximite_fou[8];
extern const int proximite_tour[8];
extern const TableCases table_danger_roi;  // White king by square; Black reads 63 - square

// The king danger of each king in the current evaluation is kept in eval (EtatEvaluation).

// +6 (d/e-file) or +3 for a piece standing right in front of an enemy passed pawn.
int bonus_blocage(int s, int couleur);

// Distance counted across the diagonals: 0 when s and k share one.
int ecart_diagonal(int s, int k);

int evaluation_cavalier(int s, int couleur);
int evaluation_fou(int s, int couleur);
int evaluation_tour(int s, int couleur);
int evaluation_dame(int s, int couleur);
int evaluation_roi(int s, int couleur, int ply);

int termes_fous();
int termes_roque(int ply);
int evaluation_danger_roi();
int securite_roi();
