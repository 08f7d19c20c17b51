#pragma once
// The static exchange evaluator: the material outcome of the captures on one square.

struct PositionRecherche;

// Piece values for ordering and exchange, by absolute type (the king is "infinite").
extern const int valeur_echange[7];

// Material outcome for camp of the capture sequence on `arrivee` that begins with
// the piece on `depart`, sliders behind each capturer joining in.
int echange_statique(const PositionRecherche& pos, int depart, int arrivee, int camp);
