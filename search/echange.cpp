#include "search/echange.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "search/recherche.h"

#include <cstdlib>

const int valeur_echange[7] = {0, 100, 300, 300, 500, 900, INFINI};

namespace {

// The piece that `case_ote` (just removed from the exchange) was hiding on the line
// from the target: it joins in when it slides along that line, whatever its colour.
inline void ajoute_rayon_x(const PositionRecherche& pos, int case_ote, int pas, Bitboard& attaquants_case) {
    Bitboard rayon;
    Bitboard glisseurs;
    switch (pas) {
    case 8: rayon = rayon_nord[case_ote]; glisseurs = pos.tours_dames; break;
    case -8: rayon = rayon_sud[case_ote]; glisseurs = pos.tours_dames; break;
    case 1: rayon = rayon_est[case_ote]; glisseurs = pos.tours_dames; break;
    case -1: rayon = rayon_ouest[case_ote]; glisseurs = pos.tours_dames; break;
    // Steps of 9 run along a diagonal of constant file - rank, steps of 7 along one of constant file + rank.
    case 9: rayon = rayon_nord_est[case_ote]; glisseurs = pos.fous_dames; break;
    case -9: rayon = rayon_sud_ouest[case_ote]; glisseurs = pos.fous_dames; break;
    case 7: rayon = rayon_nord_ouest[case_ote]; glisseurs = pos.fous_dames; break;
    case -7: rayon = rayon_sud_est[case_ote]; glisseurs = pos.fous_dames; break;
    default: return;
    }
    // Usually no slider of the kind stands anywhere on the ray: then no lookup.
    if (!(rayon & glisseurs)) return;
    Bitboard vue;
    switch (pas) {
    case 8:
    case -8: vue = vue_colonne(pos, case_ote); break;
    case 1:
    case -1: vue = vue_rangee(pos, case_ote); break;
    case 9:
    case -9: vue = vue_a1h8(pos, case_ote); break;
    default: vue = vue_a8h1(pos, case_ote); break;
    }
    // The view along a ray stops at its first piece, so this is that piece or nothing.
    attaquants_case |= vue & rayon & glisseurs;
}

}  // namespace

int echange_statique(const PositionRecherche& pos, int depart_case, int arrivee_case, int camp) {
    Bitboard a = attaquants(pos, arrivee_case) & ~masque_case[depart_case];
    ajoute_rayon_x(pos, depart_case, direction[arrivee_case][depart_case], a);

    int gain[40];
    int n = 0;
    gain[0] = valeur_echange[std::abs(pos.plateau[arrivee_case])];
    int sur_case = valeur_echange[std::abs(pos.plateau[depart_case])];
    int cote = camp ^ 1;
    int signe = -1;
    while (a && n < 39) {
        // Most exchanges end on a side with nothing left to take back: no need to try its six types.
        const Bitboard siens = a & pos.occupation[cote];
        if (!siens) break;
        int attaquant = AUCUNE_CASE;
        int type = PION;
        for (; type <= ROI; type++) {
            const Bitboard b = siens & pieces_de(pos, cote, type);
            if (b) {
                attaquant = premiere_case(b);
                break;
            }
        }
        if (attaquant == AUCUNE_CASE) break;
        n++;
        gain[n] = gain[n - 1] + signe * sur_case;
        sur_case = valeur_echange[type];
        a &= ~masque_case[attaquant];
        ajoute_rayon_x(pos, attaquant, direction[arrivee_case][attaquant], a);
        signe = -signe;
        cote ^= 1;
    }
    // Each side may stop capturing: the opponent keeps the lower, the side the higher.
    for (int i = n; i > 0; i--) {
        if (i & 1)
            gain[i - 1] = gain[i - 1] < gain[i] ? gain[i - 1] : gain[i];
        else
            gain[i - 1] = gain[i - 1] > gain[i] ? gain[i - 1] : gain[i];
    }
    return gain[0];
}
