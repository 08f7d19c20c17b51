#pragma once
// Piece terms (walked square by square), bishop terms, castling and development,
// and king safety (king danger, shelter and attacks). A piece function returns
// the merit for its own colour; the last four return White-minus-Black values.
#include "board/types.h"
#include "eval/tables_position.h"

struct FilEvaluation;
struct PositionRecherche;

extern const int proximite_cavalier[8];  // by king distance to the enemy king
extern const int proximite_fou[8];
extern const int proximite_tour[8];
extern const TableCases table_danger_roi;  // White king by square; Black reads 63 - square

// The king danger of each king in the current evaluation is kept in eval (EtatEvaluation).

// +6 (d/e-file) or +3 for a piece standing right in front of an enemy passed pawn.
int bonus_blocage(FilEvaluation& fil, int s, int couleur);

// Distance counted across the diagonals: 0 when s and k share one.
int ecart_diagonal(int s, int k);

int evaluation_cavalier(FilEvaluation& fil, int s, int couleur);
int evaluation_fou(FilEvaluation& fil, int s, int couleur);
int evaluation_tour(FilEvaluation& fil, int s, int couleur);
int evaluation_dame(FilEvaluation& fil, int s, int couleur);
int evaluation_roi(FilEvaluation& fil, int s, int couleur, int ply);

int termes_fous(FilEvaluation& fil);
int termes_roque(FilEvaluation& fil, int ply);
int evaluation_danger_roi(FilEvaluation& fil);
// The danger to the king of `couleur` from its shelter and the attacks around it: the
// attacks a, and the square of what they exceed a third of the shelter s by,
// 2a + (a - s/3)^2. The evaluation weighs both kings' (securite_roi, Black's minus
// White's), the king-safety extension a rise of either.
int danger_abri_attaques(const PositionRecherche& pos, int couleur);
int securite_roi(FilEvaluation& fil);
