/*
 * Builds the per-side, per-piece square tables that the pawn and position terms read, and sums
 * them over the board. construit_tables_travail first copies the base diagrams into
 * tables_travail, flipping pawns by rank only and mapping the other pieces through 63 - s for
 * Black. It then applies its adjustments: pawn storms, outposts near the enemy king, seventh-rank
 * bonuses and, outside the endgame, home-square penalties for minor pieces. The copies overwrite
 * and the later adjustments add, so the adjustments must follow the copies. somme_position adds
 * White's pieces and subtracts Black's through valeur_position.
 */
#include "eval/tables_position.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "eval/evaluation.h"

#include "eval/geometrie.h"

#include <algorithm>

namespace {
// The tables below are written as White sees the board, rank 8 on the first line;
// this turns such a diagram into square order (a1 = 0).
constexpr TableCases diagramme(const TableCases& d) {
    TableCases t{};
    // Square s reads diagram row 7 - rank, so a1 (s = 0) takes d[56], the first entry of the last
    // line.
    for (int s = 0; s < 64; s++) t[s] = d[(7 - (s >> 3)) * 8 + (s & 7)];
    return t;
}
}  // namespace

// clang-format off
const TableCases table_pions = diagramme({
     0,  0,  0,  0,  0,  0,  0,  0,
    25, 28, 31, 34, 34, 31, 28, 25,
    22, 25, 28, 31, 31, 28, 25, 22,
     9, 12, 15, 18, 18, 15, 12,  9,
     6,  9, 12, 15, 15, 12,  9,  6,
     3,  6,  9, 12, 12,  9,  6,  3,
     0,  3,  6, -7, -7,  6,  3,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
});

const TableCases table_cavaliers = diagramme({
   -25, -4,  0,  0,  0,  0, -4,-25,
    -4, -3,  5,  5,  5,  5, -3, -4,
     0,  5, 16, 16, 16, 16,  5,  0,
     0,  5, 16, 16, 16, 16,  5,  0,
     0,  5, 10, 12, 12, 10,  5,  0,
     0,  5, 10, 10, 10, 10,  5,  0,
    -4, -3,  5,  5,  5,  5, -3, -4,
    -5, -4,  0,  0,  0,  0, -4, -5,
});

// Squares where a knight that no enemy pawn can chase is worth 9 per unit.
const TableCases table_avant_postes = diagramme({
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  1,  1,  1,  1,  1,  1,  0,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  0,  0,  1,  1,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
});

const TableCases table_fous = diagramme({
     5,  5,  5,  5,  5,  5,  5,  5,
     5,  5,  5,  5,  5,  5,  5,  5,
     5,  5,  7,  7,  7,  7,  5,  5,
     5,  5,  7, 10, 10,  7,  5,  5,
     3,  5,  7, 10, 10,  7,  5,  3,
     3,  5,  7,  7,  7,  7,  5,  3,
     0,  5,  5,  5,  5,  5,  5,  0,
    -5,  0,  0,  0,  0,  0,  0, -5,
});

const TableCases table_tours = diagramme({
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
     0,  0,  0,  5,  5,  0,  0,  0,
    -3, -3, -1,  5,  5, -1, -3, -3,
});

const TableCases table_dames = diagramme({
    -3, -3, -3, -3, -3, -3, -3, -3,
    -3,  0,  0,  0,  0,  0,  0, -3,
    -3,  0,  3,  3,  3,  3,  0, -3,
    -3,  0,  3,  6,  6,  3,  0, -3,
    -3,  0,  3,  6,  6,  3,  0, -3,
    -3,  0,  3,  3,  3,  3,  0, -3,
    -3,  0,  0,  0,  0,  0,  0, -3,
    -3, -3, -3, -3, -3, -3, -3, -3,
});

// Not symmetric on purpose: a7 is -5 and h7 is 0.
const TableCases table_roi_finale = diagramme({
   -15,-10,-10,-10,-10,-10,-10,-15,
    -5, 10, 15, 15, 15, 15, 10,  0,
     0, 10, 20, 20, 20, 20, 10,  0,
    -4, 10, 15, 15, 15, 15, 10, -4,
    -6,  0, 10, 15, 15, 10,  0, -6,
    -8,  0,  0, 10, 10,  0,  0, -8,
   -10,-10,  0,  0,  0,  0,-10,-10,
   -15,-10,-10,-10,-10,-10,-10,-15,
});
// clang-format on

int option_charge_pions = CHARGE_PIONS_DEFAUT;

namespace {
// A side that can no longer castle may storm the other wing with its pawns; the
// storm is stronger when the enemy king has no castling right left either.
int charge_pions(FilEvaluation& fil, int camp) {
    // Only the two low bits of the castling rights at etat_ply[0] are tested. If the side still
    // holds either bit, or the option is 0, there is no storm. Otherwise the storm weight is 2
    // while the opponent keeps a right and 5 once it has none.
    int propre = camp == BLANC ? fil.pos.etat_ply[0].roque_blanc : fil.pos.etat_ply[0].roque_noir;
    int adverse = camp == BLANC ? fil.pos.etat_ply[0].roque_noir : fil.pos.etat_ply[0].roque_blanc;
    if (!option_charge_pions || (propre & 3)) return 0;
    return (adverse & 3) ? 2 : 5;
}

// The three storm files lie on the wing away from the own king.
void charge_sur_aile(FilEvaluation& fil, int camp, int charge) {
    // A king on files a-d sends the storm to files f-h; any other king file sends it to a-c.
    int premiere = colonne(fil.pos.case_roi[camp]) <= 3 ? 5 : 0;
    for (int f = premiere; f < premiere + 3; f++)
        for (int r = 0; r < 8; r++) {
            // rangs counts ranks advanced from the pawn's starting rank. The value replaces the
            // table_pions entry: a White pawn on g5 with weight 5 gets 3 * 5 = 15, and one on its
            // starting rank or behind gets 0.
            int rangs = camp == BLANC ? r - 1 : 6 - r;
            fil.racine_eval.tables_travail[camp][PION][8 * r + f] = std::max(rangs, 0) * charge;
        }
}

void copie_et_miroir(RacineEvaluation& r, int type, const TableCases& base) {
    for (int s = 0; s < 64; s++) {
        r.tables_travail[BLANC][type][s] = base[s];
        // Black reads the rotated square 63 - s, which flips files as well as ranks, unlike the s
        // ^ 56 used for pawns; this matters for the asymmetric king table.
        r.tables_travail[NOIR][type][s] = base[63 - s];
    }
}

// A knight post next to the enemy king is worth more.
void avant_postes_pres_du_roi(FilEvaluation& fil, int camp) {
    int roi = fil.pos.case_roi[camp ^ 1];
    for (int s = 0; s < 64; s++) {
        // Only squares that are already outposts are raised: by 2 at king distance 1 and by 1 at
        // distance 2. This must run after the AVANT_POSTES copy, which would otherwise overwrite
        // it.
        int& o = fil.racine_eval.tables_travail[camp][AVANT_POSTES][s];
        if (!o) continue;
        int d = distance_roi(s, roi);
        if (d == 1) o += 2;
        else if (d == 2) o += 1;
    }
}

// Rooks and queens that reach the seventh rank attack pawns still at home there.
void septieme_rangee(FilEvaluation& fil) {
    // The bonus is added to every seventh-rank square as soon as the opponent has at least one
    // pawn still on its second rank.
    if (fil.pos.pieces[NOIR][PION] & masque_rangee[6])
        for (int s = A7; s <= H7; s++) {
            fil.racine_eval.tables_travail[BLANC][TOUR][s] += 23;
            fil.racine_eval.tables_travail[BLANC][DAME][s] += 10;
        }
    if (fil.pos.pieces[BLANC][PION] & masque_rangee[1])
        for (int s = A2; s <= H2; s++) {
            fil.racine_eval.tables_travail[NOIR][TOUR][s] += 23;
            fil.racine_eval.tables_travail[NOIR][DAME][s] += 10;
        }
}

void developpement(RacineEvaluation& r) {
    r.tables_travail[BLANC][CAVALIER][B1] -= 10;
    r.tables_travail[BLANC][CAVALIER][G1] -= 10;
    r.tables_travail[BLANC][FOU][C1] -= 10;
    r.tables_travail[BLANC][FOU][F1] -= 10;
    r.tables_travail[NOIR][CAVALIER][B8] -= 10;
    r.tables_travail[NOIR][CAVALIER][G8] -= 10;
    r.tables_travail[NOIR][FOU][C8] -= 10;
    r.tables_travail[NOIR][FOU][F8] -= 10;
}
}  // namespace

void construit_tables_travail(FilEvaluation& fil) {
    RacineEvaluation& r = fil.racine_eval;
    for (int s = 0; s < 64; s++) {
        r.tables_travail[BLANC][PION][s] = table_pions[s];
        // s ^ 56 flips only the rank, so a Black pawn keeps its file.
        r.tables_travail[NOIR][PION][s] = table_pions[s ^ 56];
    }
    int charge_blanc = charge_pions(fil, BLANC), charge_noir = charge_pions(fil, NOIR);
    // Storms are applied only to the pawn tables, which were just filled; outside the endgame they
    // overwrite the storm files.
    if (r.phase_jeu != FINALE) {
        if (charge_blanc) charge_sur_aile(fil, BLANC, charge_blanc);
        if (charge_noir) charge_sur_aile(fil, NOIR, charge_noir);
    }
    copie_et_miroir(r, CAVALIER, table_cavaliers);
    copie_et_miroir(r, AVANT_POSTES, table_avant_postes);
    copie_et_miroir(r, FOU, table_fous);
    copie_et_miroir(r, TOUR, table_tours);
    copie_et_miroir(r, DAME, table_dames);
    copie_et_miroir(r, ROI, table_roi_finale);
    avant_postes_pres_du_roi(fil, BLANC);
    avant_postes_pres_du_roi(fil, NOIR);
    septieme_rangee(fil);
    if (r.phase_jeu != FINALE) developpement(r);
}

int somme_position(FilEvaluation& fil) {
    int somme = 0;
    // Empty squares are skipped. White pieces are positive on plateau and add their value; Black
    // pieces subtract theirs, so the sum is White minus Black.
    for (int s = 0; s < 64; s++)
        if (fil.pos.plateau[s])
            somme += fil.pos.plateau[s] > 0 ? valeur_position(fil.racine_eval, fil.pos.plateau[s], s)
                                            : -valeur_position(fil.racine_eval, fil.pos.plateau[s], s);
    return somme;
}
