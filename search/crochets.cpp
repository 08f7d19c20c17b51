/*
 * Holds the global hook table, which starts with routines that do nothing (the end-of-game one
 * returns 1); efface_crochets puts them all back. The command slot gets a no-op routine, not null.
 */
#include "search/crochets.h"

namespace {
void aucune_commande() {}
void aucune_ligne_pv(const Fil&, int, int, char) {}
void aucun_coup_courant(Coup, int) {}
void aucune_statistique(const Fil&, int) {}
int aucune_annonce(const Fil&, int, int, int) { return 1; }
void aucune_ligne(const Fil&, const LigneMultiple*, int) {}
}  // namespace

Crochets crochets = {aucune_commande, aucune_ligne_pv, aucun_coup_courant, aucune_statistique, aucune_annonce,
                     aucune_ligne};

void efface_crochets() {
    crochets = {aucune_commande, aucune_ligne_pv, aucun_coup_courant, aucune_statistique, aucune_annonce,
                aucune_ligne};
}
