#include "search/racine_interne.h"

#include "search/fil.h"
#include "search/force.h"
#include "search/limites.h"
#include "search/temps.h"

#include <algorithm>
#include <cstdint>

// A level's node budget, armed once the first iteration is complete (search/force.h).
std::int64_t budget_apres_premiere = 0;

// The lines the search needs: those shown, and at least the level's to draw from.
int lignes_voulues() {
    return option_force_limitee ? std::max(option_multipv, niveau_en_vigueur().lignes) : option_multipv;
}

// The node budget: the "go" line's, and at a chosen strength the level's. The level's
// lets the first iteration complete, as the clock does: its lines are what the move is
// drawn from, and the search stops at the first poll after it when the budget is spent.
void arme_budgets(Fil& fil) {
    budget_apres_premiere = option_force_limitee ? niveau_en_vigueur().noeuds : 0;
    if (limites_go.noeuds > 0 && limites_go.noeuds <= budget_apres_premiere) budget_apres_premiere = 0;
    arme_budget_noeuds(fil, limites_go.noeuds);
}

// The move played is drawn among the level's best lines; the drawn line becomes the
// search's line, so that the answer, its ponder move and the last line shown agree.
// Returns the depth of that line (the last completed iteration's without lines).
int tire_ligne_jouee(Fil& fil) {
    int scores[MULTIPV_MAX];
    int n = 0;
    const int lignes = std::min(niveau_en_vigueur().lignes, nombre_lignes);
    while (n < lignes && lignes_multiples[n].longueur > 0) {
        scores[n] = lignes_multiples[n].score;
        n++;
    }
    if (n == 0) return profondeur_terminee;
    const int i = tire_ligne(scores, n, niveau_en_vigueur().bruit);
    reprend_ligne(fil, i);
    return lignes_multiples[i].profondeur;
}
