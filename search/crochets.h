#pragma once
// The few places where the search must reach up into the front end: serving a
// command that arrives while it runs, and printing its progress. The front end
// installs its routines at start-up (installe_crochets, uci/go.h); until then
// every hook does nothing, so the search also runs alone in tools and tests.
#include "board/types.h"

struct Fil;

struct LigneMultiple;

struct Crochets {
    // Reads one input word and serves its command ("stop", "ponderhit", "isready"...).
    void (*traite_commande)();
    // A new best root move (marker ':', '+', '-') or the search's last line ('>').
    void (*affiche_ligne_pv)(const Fil& fil, int profondeur, int score, char marque);
    // The root move about to be searched, numbered from 1.
    void (*affiche_coup_courant)(Coup coup, int numero);
    // The statistics block of a finished search (log only).
    void (*affiche_statistiques)(const Fil& fil, int score);
    // Mate, stalemate and draw messages; apres_coup 0 at search start, 1 after the reply.
    int (*annonce_fin_partie)(const Fil& fil, int apres_coup, int score, int camp);
    // MultiPV: the search's best lines, best first (LigneMultiple, search/racine.h).
    void (*affiche_lignes)(const Fil& fil, const LigneMultiple* lignes, int nombre);
};

extern Crochets crochets;

// Puts back the do-nothing hooks.
void efface_crochets();
