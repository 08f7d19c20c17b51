#pragma once
// Endgame knowledge: dead draws without pawns, the "may not win" and
// same-coloured-bishops flags, and the lighter endgame piece score.

#include "board/cles.h"
#include "board/echiquier.h"

struct FilEvaluation;

// Neither side can mate: no pawns, and bare kings or a single knight or bishop.
inline bool materiel_insuffisant(const PositionRecherche& pos) {
    if (pos.nb_pions_blancs != 0 || pos.nb_pions_noirs != 0) return false;
    // A side with 3 units has exactly one knight or one bishop.
    return (pos.unites_blanc == 0 && (pos.unites_noir == 0 || pos.unites_noir == 3)) ||
           (pos.unites_blanc == 3 && pos.unites_noir == 0);
}

// The three flags of one evaluation; call with true, true, false.
struct DrapeauxFinale {
    bool blanc_peut_gagner = true;
    bool noir_peut_gagner = true;
    bool fous_meme_couleur = false;
};
// Applied in FINALE when no rook or queen is left and at most two minor pieces.
void drapeaux_finale(FilEvaluation& fil, DrapeauxFinale& d);

// Endgame piece score (White's view); recounts the pieces of both sides.
int evaluation_finale(FilEvaluation& fil);
