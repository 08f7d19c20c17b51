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

// What the evaluation fixes at the root for a whole search: the game phase, the
// material and piece-square sums and the working tables. Each search thread keeps its
// own (FilEvaluation::racine_eval): the main thread's prepare_evaluation builds it, a
// helper copies the main thread's; read at every evaluation, so kept beside the thread's
// position rather than behind a pointer.
struct RacineEvaluation {
    int phase_jeu = 0;         // OUVERTURE, MILIEU or FINALE (eval/evaluation.h)
    int materiel_racine = 0;   // (units + pawns) x 100, White minus Black, at the root
    int position_racine = 0;   // piece-square sum of the root, White minus Black
    // tables_travail[colour][type or AVANT_POSTES][square].
    int tables_travail[2][8][64] = {};
    // The pawn working tables the thread's pawn table's scores were computed with.
    int tables_pions_memorisees[2][64] = {};
};

// Value of a piece code (+-1..+-6) standing on s, from its owner's side.
inline int valeur_position(const RacineEvaluation& r, int piece, int s) {
    return piece > 0 ? r.tables_travail[0][piece][s] : r.tables_travail[1][-piece][s];
}

extern int option_charge_pions;  // UCI option PawnStorming
constexpr int CHARGE_PIONS_DEFAUT = 0;

// Rebuilds the working tables for the search position (racine_eval.phase_jeu already set).
void construit_tables_travail(FilEvaluation& fil);
// Piece-square sum of the search position with the working tables.
int somme_position(FilEvaluation& fil);
