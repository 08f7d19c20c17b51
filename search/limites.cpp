#include "search/limites.h"

#include <cstring>

#include "board/texte_coup.h"
#include "search/fil.h"
#include "search/fils.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"

void arme_budget_noeuds(Fil& fil, std::int64_t budget) {
    fil.recherche_principale->budget_noeuds = budget > 0 ? budget : 0;
    scrute_budget_noeuds(fil);
}

void scrute_budget_noeuds(Fil& fil) {
    const Recherche& r = fil.recherche;
    if (r.budget_noeuds == 0) return;
    const std::int64_t reste = r.budget_noeuds - noeuds_total(fil);
    if (reste <= 0) {
        if (!r.mode_ponder) arret_recherche = 1;
        return;
    }
    // The poll comes when the countdown goes below 0: after `reste` more nodes.
    if (reste <= fil.rech.compte_scrutation) fil.rech.compte_scrutation = static_cast<int>(reste - 1);
}

bool budget_noeuds_epuise(Fil& fil) {
    // The budget is the main thread's: a helper must not even read it, as the main thread
    // disarms it when its search ends while the helpers may still be finishing a node.
    if (!fil_principal(fil)) return false;
    const Recherche& r = fil.recherche;
    if (r.budget_noeuds == 0 || noeuds_total(fil) < r.budget_noeuds || r.mode_ponder) return false;
    arret_recherche = 1;
    return true;
}

bool mat_demande_trouve(const LimitesGo& go, int score) {
    // A mate in n moves scores MAT - (2n - 1) at most.
    return go.mat > 0 && score >= MAT - (2 * go.mat - 1);
}

bool coup_choisi(const LimitesGo& go, Coup coup) {
    char texte[8];
    texte_coup(coup, texte);
    for (int i = 0; i < go.nb_coups_choisis; i++)
        if (!std::strcmp(go.coups_choisis[i], texte)) return true;
    return false;
}
