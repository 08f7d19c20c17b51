#pragma once
// Endgame knowledge: dead draws without pawns, the "may not win" and
// same-coloured-bishops flags, and the lighter endgame piece score.

// Neither side has a pawn: bare kings, or a single knight or bishop.
bool materiel_insuffisant();

// The three flags of one evaluation; call with true, true, false.
struct DrapeauxFinale {
    bool blanc_peut_gagner = true;
    bool noir_peut_gagner = true;
    bool fous_meme_couleur = false;
};
// Applied in FINALE when no rook or queen is left and at most two minor pieces.
void drapeaux_finale(DrapeauxFinale& d);

// Endgame piece score (White's view); recounts the pieces of both sides.
int evaluation_finale();
