/*
 * Supplies the ending parts of the evaluation. drapeaux_finale sets flags that let evaluation zero
 * or halve the score in minor-piece endings. evaluation_finale scores every non-pawn piece and the
 * king of both sides from the working tables, the pawn cache's weak and passed files and the enemy
 * king's square. It zeroes the per-side piece counts before pieces_finale walks each side, so the
 * bishop term reads the counts of this very walk.
 */
#include "eval/finale.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "eval/evaluation.h"
#include "eval/geometrie.h"
#include "eval/pieces.h"
#include "eval/pions.h"
#include "eval/tables_position.h"

void drapeaux_finale(FilEvaluation& fil, DrapeauxFinale& d) {
    // With no rooks or queens and at most two minors, both sides holding a bishop means one bishop
    // each; the two tests agree when both bishops stand on light squares or both on dark ones.
    if (fil.pos.pieces[BLANC][FOU] && fil.pos.pieces[NOIR][FOU]) {
        // One bishop each and nothing else: same-coloured bishops draw easily.
        d.fous_meme_couleur =
            !(cases_claires & fil.pos.pieces[BLANC][FOU]) == !(cases_claires & fil.pos.pieces[NOIR][FOU]);
    } else if (compte_bits(fil.pos.pieces[BLANC][CAVALIER] | fil.pos.pieces[BLANC][FOU]) == 1 &&
               !fil.pos.pieces[BLANC][PION]) {
        // White is tested first and the chain stops there, so Black's lone-minor case is looked at
        // only when White's is not met.
        d.blanc_peut_gagner = false;
    } else if (compte_bits(fil.pos.pieces[NOIR][CAVALIER] | fil.pos.pieces[NOIR][FOU]) == 1 &&
               !fil.pos.pieces[NOIR][PION]) {
        d.noir_peut_gagner = false;
    }
}

namespace {
// The terms of one side's pieces, as a merit for that side.
int pieces_finale(FilEvaluation& fil, int couleur) {
    int ennemi = couleur ^ 1, k = fil.pos.case_roi[ennemi], v = 0;
    const auto& t = fil.racine_eval.tables_travail[couleur];
    Bitboard cavaliers = fil.pos.pieces[couleur][CAVALIER];
    Bitboard fous = fil.pos.pieces[couleur][FOU];
    Bitboard tours = fil.pos.pieces[couleur][TOUR];
    Bitboard dames = fil.pos.pieces[couleur][DAME];
    // These are enemy pawns on the files marked in the enemy's weak-pawn byte of the pawn cache; a
    // knight attacking one earns 10.
    Bitboard cibles = (couleur == BLANC ? fil.pos.pieces[NOIR][PION] : fil.pos.pieces[BLANC][PION]) &
                      colonnes_de_octet[couleur == BLANC ? fil.cache_pions.info_pions.faibles_noirs
                                                         : fil.cache_pions.info_pions.faibles_blancs];
    for (Bitboard b = cavaliers; b; b &= b - 1) {
        int s = derniere_case(b);
        // The counts rise from the zero that evaluation_finale set before this walk.
        fil.eval.nb_cavaliers[couleur]++;
        v += t[CAVALIER][s] + proximite_cavalier[distance_roi(s, k)] + bonus_blocage(fil, s, couleur);
        if (attaques_cavalier[s] & cibles) v += 10;
    }
    for (Bitboard b = fous; b; b &= b - 1) {
        int s = derniere_case(b);
        fil.eval.nb_fous[couleur]++;
        // Diagonal closeness to the enemy king: sharing a diagonal adds 8, and six diagonals away
        // subtracts 4.
        v += t[FOU][s] + 2 * (4 - ecart_diagonal(s, k)) + proximite_fou[distance_roi(s, k)] +
             bonus_blocage(fil, s, couleur);
    }
    for (Bitboard b = tours; b; b &= b - 1) {
        fil.eval.nb_tours[couleur]++;
        // Uses the same rook term as the middle game, which in FINALE also rewards standing behind
        // passed pawns.
        v += evaluation_tour(fil, derniere_case(b), couleur);
    }
    for (Bitboard b = dames; b; b &= b - 1) {
        int s = derniere_case(b);
        fil.eval.nb_dames[couleur]++;
        v += t[DAME][s] + bonus_blocage(fil, s, couleur);
    }
    int roi = fil.pos.case_roi[couleur];
    v += t[ROI][roi] + bonus_blocage(fil, roi, couleur);
    // Pawns fixed on the bishop's colour hamper it, more so in the ending.
    Bitboard pions = fil.pos.pieces[couleur][PION];
    // A single bishop loses 4 for each own pawn on its colour, so three such pawns cost 12; a pair
    // gains 20.
    if (fil.eval.nb_fous[couleur] == 1) v -= 4 * compte_bits(pions & meme_couleur(premiere_case(fous)));
    else if (fil.eval.nb_fous[couleur] == 2) v += 20;
    return v;
}
}  // namespace

int evaluation_finale(FilEvaluation& fil) {
    for (int c = 0; c < 2; c++)
        fil.eval.nb_cavaliers[c] = fil.eval.nb_fous[c] = fil.eval.nb_tours[c] = fil.eval.nb_dames[c] = 0;
    // The counts must be zeroed first, because pieces_finale only increments them.
    return pieces_finale(fil, BLANC) - pieces_finale(fil, NOIR);
}
