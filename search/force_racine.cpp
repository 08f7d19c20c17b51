#include "search/racine_interne.h"

#include "search/fil.h"
#include "search/force.h"
#include "search/limites.h"
#include "search/recherche_partagee.h"
#include "search/temps.h"

#include <algorithm>
#include <cstdint>

// The lines the search needs: those shown, and at least the level's to draw from.
int lignes_voulues() {
    return option_force_limitee ? std::max(option_multipv, niveau_en_vigueur().lignes) : option_multipv;
}

// The node budget: the "go" line's, and at a chosen strength the level's. The level's
// lets the first iteration complete, as the clock does: its lines are what the move is
// drawn from, and the search stops at the first poll after it when the budget is spent.
void arme_budgets(Fil& fil) {
    Recherche& r = *fil.recherche_principale;
    r.budget_apres_premiere = option_force_limitee ? niveau_en_vigueur().noeuds : 0;
    if (r.limites_go.noeuds > 0 && r.limites_go.noeuds <= r.budget_apres_premiere) r.budget_apres_premiere = 0;
    arme_budget_noeuds(fil, r.limites_go.noeuds);
}

// The move played is drawn among the level's best lines; the drawn line becomes the
// search's line, so that the answer, its ponder move and the last line shown agree.
// Returns the depth of that line (the last completed iteration's without lines).
int tire_ligne_jouee(Fil& fil) {
    Recherche& r = *fil.recherche_principale;
    int scores[MULTIPV_MAX];
    int n = 0;
    const int lignes = std::min(niveau_en_vigueur().lignes, r.nombre_lignes);
    while (n < lignes && r.lignes_multiples[n].longueur > 0) {
        scores[n] = r.lignes_multiples[n].score;
        n++;
    }
    if (n == 0) return r.profondeur_terminee;
    const int i = tire_ligne(r.alea, scores, n, niveau_en_vigueur().bruit);
    reprend_ligne(fil, i);
    return r.lignes_multiples[i].profondeur;
}
