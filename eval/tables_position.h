#pragma once
// Piece-square tables: the base tables (White's view, a1 = index 0) and the
// working tables rebuilt for each root (mirrors for Black, pawn storm,
// outposts near the enemy king, seventh rank, development).

#include <array>

struct FilEvaluation;

using TableCases = std::array<int, 64>;

extern const TableCases table_pions;
extern const TableCases table_cavaliers;
extern const TableCases table_avant_postes;
extern const TableCases table_fous;
extern const TableCases table_tours;
extern const TableCases table_dames;
extern const TableCases table_roi_finale;

// Index of the outpost table among the working tables; types 1-6 use their own
// index (the king's is the endgame king table).
constexpr int AVANT_POSTES = 7;

// tables_travail[colour][type or AVANT_POSTES][square].
extern int tables_travail[2][8][64];

// Value of a piece code (+-1..+-6) standing on s, from its owner's side.
inline int valeur_position(int piece, int s) {
    return piece > 0 ? tables_travail[0][piece][s] : tables_travail[1][-piece][s];
}

extern int option_charge_pions;  // UCI option PawnStorming
constexpr int CHARGE_PIONS_DEFAUT = 0;
extern int position_racine;      // piece-square sum of the root, White minus Black

// Rebuilds the working tables for the search position (phase_jeu already set).
void construit_tables_travail(FilEvaluation& fil);
// Piece-square sum of the search position with the working tables.
int somme_position(FilEvaluation& fil);
