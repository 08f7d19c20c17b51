#include "eval/evaluation.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "eval/finale.h"
#include "eval/pieces.h"
#include "eval/pions.h"
#include "eval/tables_position.h"

#include <cstdint>
#include <cstring>

int phase_jeu = OUVERTURE;
int materiel_racine = 0;
constinit PAR_FIL EtatEvaluation eval{};

// A minor piece is worth more than the pawns that make up its value, unless the
// heavier pieces are unbalanced too.
int desequilibre(int min_blanc, int min_noir, int lourds_blanc, int lourds_noir) {
    if (min_blanc == min_noir) return 0;
    int ecart = lourds_blanc - lourds_noir;
    if (ecart < 0) ecart = -ecart;
    if (ecart > 2) return 0;
    if (ecart == 0) return min_blanc > min_noir ? 100 : -100;
    if (min_blanc > min_noir + ecart) return 100;
    if (min_noir > min_blanc + ecart) return -100;
    return 0;
}

// The board walk of the middle game: every piece but the pawns, recounting them.
int termes_pieces(int ply) {
    for (int c = 0; c < 2; c++) eval.nb_cavaliers[c] = eval.nb_fous[c] = eval.nb_tours[c] = eval.nb_dames[c] = 0;
    int p = 0;
    for (Bitboard b = pos.cavaliers_blancs; b; b &= b - 1, eval.nb_cavaliers[BLANC]++)
        p += evaluation_cavalier(derniere_case(b), BLANC);
    for (Bitboard b = pos.cavaliers_noirs; b; b &= b - 1, eval.nb_cavaliers[NOIR]++)
        p -= evaluation_cavalier(derniere_case(b), NOIR);
    for (Bitboard b = pos.fous_blancs; b; b &= b - 1, eval.nb_fous[BLANC]++)
        p += evaluation_fou(derniere_case(b), BLANC);
    for (Bitboard b = pos.fous_noirs; b; b &= b - 1, eval.nb_fous[NOIR]++)
        p -= evaluation_fou(derniere_case(b), NOIR);
    for (Bitboard b = pos.tours_blanches; b; b &= b - 1, eval.nb_tours[BLANC]++)
        p += evaluation_tour(derniere_case(b), BLANC);
    for (Bitboard b = pos.tours_noires; b; b &= b - 1, eval.nb_tours[NOIR]++)
        p -= evaluation_tour(derniere_case(b), NOIR);
    for (Bitboard b = pos.dames_blanches; b; b &= b - 1, eval.nb_dames[BLANC]++)
        p += evaluation_dame(derniere_case(b), BLANC);
    for (Bitboard b = pos.dames_noires; b; b &= b - 1, eval.nb_dames[NOIR]++)
        p -= evaluation_dame(derniere_case(b), NOIR);
    p += evaluation_roi(pos.case_roi[BLANC], BLANC, ply);
    p -= evaluation_roi(pos.case_roi[NOIR], NOIR, ply);
    return p;
}

int evaluation(int camp, int alpha, int beta, int ply) {
    int m = pos.materiel_blanc - pos.materiel_noir;
    DrapeauxFinale drapeaux;
    if (materiel_insuffisant()) return 0;

    int min_blanc = compte_bits(pos.cavaliers_blancs | pos.fous_blancs),
        min_noir = compte_bits(pos.cavaliers_noirs | pos.fous_noirs);
    int lourds_blanc = compte_bits(pos.tours_blanches) + 2 * compte_bits(pos.dames_blanches);
    int lourds_noir = compte_bits(pos.tours_noires) + 2 * compte_bits(pos.dames_noires);
    m += desequilibre(min_blanc, min_noir, lourds_blanc, lourds_noir);
    if (phase_jeu == FINALE && lourds_blanc == 0 && lourds_noir == 0 && min_blanc + min_noir <= 2)
        drapeaux_finale(drapeaux);

    // First lazy exit: material alone is far outside the window.
    int s = camp ? -m : m;
    if (s - eval.marge_paresseuse >= beta) return s - eval.marge_paresseuse;
    if (s + eval.marge_paresseuse <= alpha) return s + eval.marge_paresseuse;
    eval.compteur_evaluations++;

    int p = score_pions();
    if (cache_pions.info_pions.passes_blancs | cache_pions.info_pions.passes_noirs) p += evaluation_pions_passes();
    p += bonus_pions_exterieurs();
    if (phase_jeu != FINALE) p += termes_roque(ply);
    if (pos.unites_blanc > 12 && pos.unites_noir > 12) {
        p += 2 * evaluation_danger_roi() + securite_roi();
    } else {
        eval.danger_roi_blanc = eval.danger_roi_noir = 0;
    }

    if (phase_jeu == FINALE) {
        p += evaluation_finale();
        int r = m + p;
        if ((!drapeaux.blanc_peut_gagner && m > 0) || (!drapeaux.noir_peut_gagner && m < 0)) r = 0;
        if (drapeaux.fous_meme_couleur) r >>= 1;
        int absolu = p < 0 ? -p : p;
        if (absolu >= eval.marge_paresseuse) eval.marge_paresseuse = absolu;
        return camp ? -r : r;
    }

    // Second lazy exit, before the board walk, which costs the most.
    s = camp ? -(m + p) : m + p;
    if (s + 200 < alpha || s - 200 > beta) {
        eval.sorties_rapides++;
        return s;
    }

    p += termes_pieces(ply);
    p += termes_fous();
    p += camp == BLANC ? 5 : -5;  // tempo
    int r = m + p;
    int absolu = p < 0 ? -p : p;
    if (absolu >= eval.marge_paresseuse) eval.marge_paresseuse = absolu;
    return camp ? -r : r;
}

namespace {
int phase_racine() {
    if (pos.unites_blanc < 15 || pos.unites_noir < 15) return FINALE;
    int roque = pos.camp_programme == BLANC ? pos.etat_ply[0].roque_blanc : pos.etat_ply[0].roque_noir;
    if (pos.indice_historique < 20 || (pos.indice_historique < 40 && (roque & 3))) return OUVERTURE;
    return MILIEU;
}

// The pawn working tables the pawn table's scores were computed with.
int tables_pions_memorisees[2][64];
}  // namespace

namespace {
void compte_pieces() {
    pos.nb_pions_blancs = compte_bits(pos.pions_blancs);
    pos.nb_pions_noirs = compte_bits(pos.pions_noirs);
    eval.nb_cavaliers[BLANC] = compte_bits(pos.cavaliers_blancs);
    eval.nb_cavaliers[NOIR] = compte_bits(pos.cavaliers_noirs);
    eval.nb_fous[BLANC] = compte_bits(pos.fous_blancs);
    eval.nb_fous[NOIR] = compte_bits(pos.fous_noirs);
    eval.nb_tours[BLANC] = compte_bits(pos.tours_blanches);
    eval.nb_tours[NOIR] = compte_bits(pos.tours_noires);
    eval.nb_dames[BLANC] = compte_bits(pos.dames_blanches);
    eval.nb_dames[NOIR] = compte_bits(pos.dames_noires);
    for (int c = 0; c < 2; c++) {
        int unites = 5 * (eval.nb_tours[c] + 2 * eval.nb_dames[c]) + 3 * (eval.nb_cavaliers[c] + eval.nb_fous[c]);
        (c == BLANC ? pos.unites_blanc : pos.unites_noir) = unites;
    }
}
}  // namespace

void prepare_evaluation() {
    compte_pieces();
    materiel_racine = (pos.unites_blanc - pos.unites_noir + pos.nb_pions_blancs - pos.nb_pions_noirs) * 100;

    int phase = phase_racine();
    bool efface = false;
    if (phase != phase_jeu) {
        efface_hash_pions();
        efface = true;
        phase_jeu = phase;
    }
    construit_tables_travail();
    // Pawn scores carry the pawn working tables (the storm overlay moves with the
    // castling rights and the king's wing): results made with other tables go.
    bool memes_tables = true;
    for (int c = 0; c < 2; c++)
        if (std::memcmp(tables_pions_memorisees[c], tables_travail[c][PION], sizeof tables_pions_memorisees[c]))
            memes_tables = false;
    if (!memes_tables) {
        if (!efface) efface_hash_pions();
        for (int c = 0; c < 2; c++)
            std::memcpy(tables_pions_memorisees[c], tables_travail[c][PION], sizeof tables_pions_memorisees[c]);
    }
    position_racine = somme_position();
    if (pos.nb_pions_blancs || pos.nb_pions_noirs) evaluation_pions();
    else score_pions();
}

void prepare_evaluation_aide() {
    compte_pieces();
    eval.marge_paresseuse = 200;
    efface_hash_pions();
    if (pos.nb_pions_blancs || pos.nb_pions_noirs) evaluation_pions();
    else score_pions();
}
