#include "eval/finale.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "eval/evaluation.h"
#include "eval/geometrie.h"
#include "eval/pieces.h"
#include "eval/pions.h"
#include "eval/tables_position.h"

void drapeaux_finale(DrapeauxFinale& d) {
    if (pos.fous_blancs && pos.fous_noirs) {
        // One bishop each and nothing else: same-coloured bishops draw easily.
        d.fous_meme_couleur = !(cases_claires & pos.fous_blancs) == !(cases_claires & pos.fous_noirs);
    } else if (compte_bits(pos.cavaliers_blancs | pos.fous_blancs) == 1 && !pos.pions_blancs) {
        d.blanc_peut_gagner = false;
    } else if (compte_bits(pos.cavaliers_noirs | pos.fous_noirs) == 1 && !pos.pions_noirs) {
        d.noir_peut_gagner = false;
    }
}

namespace {
// The terms of one side's pieces, as a merit for that side.
int pieces_finale(int couleur) {
    int ennemi = couleur ^ 1, k = pos.case_roi[ennemi], v = 0;
    const auto& t = tables_travail[couleur];
    Bitboard cavaliers = couleur == BLANC ? pos.cavaliers_blancs : pos.cavaliers_noirs;
    Bitboard fous = couleur == BLANC ? pos.fous_blancs : pos.fous_noirs;
    Bitboard tours = couleur == BLANC ? pos.tours_blanches : pos.tours_noires;
    Bitboard dames = couleur == BLANC ? pos.dames_blanches : pos.dames_noires;
    Bitboard cibles = (couleur == BLANC ? pos.pions_noirs : pos.pions_blancs) &
                      colonnes_de_octet[couleur == BLANC ? cache_pions.info_pions.faibles_noirs
                                                         : cache_pions.info_pions.faibles_blancs];
    for (Bitboard b = cavaliers; b; b &= b - 1) {
        int s = derniere_case(b);
        eval.nb_cavaliers[couleur]++;
        v += t[CAVALIER][s] + proximite_cavalier[distance_roi(s, k)] + bonus_blocage(s, couleur);
        if (attaques_cavalier[s] & cibles) v += 10;
    }
    for (Bitboard b = fous; b; b &= b - 1) {
        int s = derniere_case(b);
        eval.nb_fous[couleur]++;
        v += t[FOU][s] + 2 * (4 - ecart_diagonal(s, k)) + proximite_fou[distance_roi(s, k)] + bonus_blocage(s, couleur);
    }
    for (Bitboard b = tours; b; b &= b - 1) {
        eval.nb_tours[couleur]++;
        v += evaluation_tour(derniere_case(b), couleur);
    }
    for (Bitboard b = dames; b; b &= b - 1) {
        int s = derniere_case(b);
        eval.nb_dames[couleur]++;
        v += t[DAME][s] + bonus_blocage(s, couleur);
    }
    int roi = pos.case_roi[couleur];
    v += t[ROI][roi] + bonus_blocage(roi, couleur);
    // Pawns fixed on the bishop's colour hamper it, more so in the ending.
    Bitboard pions = couleur == BLANC ? pos.pions_blancs : pos.pions_noirs;
    if (eval.nb_fous[couleur] == 1) v -= 4 * compte_bits(pions & meme_couleur(premiere_case(fous)));
    else if (eval.nb_fous[couleur] == 2) v += 20;
    return v;
}
}  // namespace

int evaluation_finale() {
    for (int c = 0; c < 2; c++) eval.nb_cavaliers[c] = eval.nb_fous[c] = eval.nb_tours[c] = eval.nb_dames[c] = 0;
    return pieces_finale(BLANC) - pieces_finale(NOIR);
}
