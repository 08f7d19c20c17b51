#pragma once
// The few places where the search must reach up into the front end: serving a
// command that arrives while it runs, and printing its progress. Each search has its
// own (Recherche::crochets): the front end installs its routines in the game's search
// at start-up (installe_crochets, uci/go.h); a search made elsewhere does nothing there,
// so that it also runs alone in tools and tests.
#include "board/types.h"

struct Fil;

struct LigneMultiple;

namespace sans_crochet {
inline void ligne_pv(const Fil&, int, int, char) {}
inline void coup_courant(Coup, int) {}
inline void statistiques(const Fil&, int) {}
inline int annonce(const Fil&, int, int, int) { return 1; }
inline void lignes(const Fil&, const LigneMultiple*, int) {}
}  // namespace sans_crochet

struct Crochets {
    // Reads one input word and serves its command ("stop", "ponderhit", "isready"...).
    // Null: the search reads no input.
    void (*traite_commande)() = nullptr;
    // A new best root move (marker ':', '+', '-') or the search's last line ('>').
    void (*affiche_ligne_pv)(const Fil& fil, int profondeur, int score, char marque) = sans_crochet::ligne_pv;
    // The root move about to be searched, numbered from 1.
    void (*affiche_coup_courant)(Coup coup, int numero) = sans_crochet::coup_courant;
    // The statistics block of a finished search (log only).
    void (*affiche_statistiques)(const Fil& fil, int score) = sans_crochet::statistiques;
    // Mate, stalemate and draw messages; apres_coup 0 at search start, 1 after the reply.
    int (*annonce_fin_partie)(const Fil& fil, int apres_coup, int score, int camp) = sans_crochet::annonce;
    // MultiPV: the search's best lines, best first (LigneMultiple, search/racine.h).
    void (*affiche_lignes)(const Fil& fil, const LigneMultiple* lignes, int nombre) = sans_crochet::lignes;
};

