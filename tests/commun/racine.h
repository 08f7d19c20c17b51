#pragma once
// Shared fixtures of the root tests: one start-up per test program, positions
// from FEN text, and a fake clock that makes a search look older than it is.
#include "tests/commun/position.h"
#include "board/echiquier.h"
#include "platform/plateforme.h"
#include "search/crochets.h"
#include "search/temps.h"
#include "uci/fin_partie.h"
#include "uci/journal.h"
#include "uci/sortie.h"
#include "uci/demarrage.h"

#include <gtest/gtest.h>

inline void demarre_une_fois() {
    static bool fait = false;
    if (!fait) {
        initialise_programme();
        // The printing hooks only: a test must never read its own standard input.
        recherche_moteur.crochets = Crochets{};
        recherche_moteur.crochets.affiche_ligne_pv = affiche_ligne_pv;
        recherche_moteur.crochets.affiche_coup_courant = affiche_coup_courant;
        recherche_moteur.crochets.affiche_statistiques = affiche_statistiques;
        recherche_moteur.crochets.annonce_fin_partie = annonce_fin_partie;
        fait = true;
    }
}

// Game record and search position from a FEN; the engine plays the side to move.
inline void place_position(const char* fen) {
    demarre_une_fois();
    pose_fen(fen);
}

// The search started `ms` milliseconds ago, and has used no processor time yet (what the
// earlier tests of the process used is not this search's load).
inline void recule_horloge(std::int64_t ms) {
    demarre_horloge(recherche_moteur);
    recherche_moteur.debut_horloge_ms = millisecondes_horloge() - ms;
}
