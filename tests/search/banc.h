#pragma once
// A small bench for the search tests: tables built once, positions set up from
// FEN text, and a fixed-depth root driver (full window, no clock) so the node
// searches can be run without the engine's time management.
#include "tests/commun/position.h"
#include "tests/commun/tables.h"
#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "search/crochets.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace banc {

inline void initialise() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    construit_tables();
    alloue_hash(1 << 20);
    recherche_moteur.crochets = Crochets{};
}

// Clean search state: nothing remembered from an earlier test.
inline void efface_etat() {
    efface_hash();
    efface_hash_pions(fil);
    efface_tueurs(fil);
    efface_historique(fil);
    efface_compteurs_recherche(fil);
    std::memset(fil.rech.coup_hash, 0, sizeof fil.rech.coup_hash);
    std::memset(fil.rech.coup_courant, 0, sizeof fil.rech.coup_courant);
    std::memset(fil.rech.valeur_capture, 0, sizeof fil.rech.valeur_capture);
    std::memset(fil.selectif.coup_nul_joue, 0, sizeof fil.selectif.coup_nul_joue);
    std::memset(fil.selectif.drapeaux_extension, 0, sizeof fil.selectif.drapeaux_extension);
    std::memset(fil.racine.pv_precedente, 0, sizeof fil.racine.pv_precedente);
    arret_recherche = 0;
    fil.rech.suivi_pv = 0;
    fil.racine.fenetre_ouverte = 1;
    fil.racine.premier_coup_racine = 0;
    // A ponder search never stops on the clock: the tests run without one.
    recherche_moteur.mode_ponder = 1;
    fil.rech.compte_scrutation = fil.rech.periode_scrutation = 50000;
    option_iid = 1;
    option_extension_singuliere = 0;
    option_extension_roi = 0;
    option_quiescence_limitee = 0;
    for (auto& c : fil.selectif.danger_roi_ply)
        for (auto& d : c) d = INFINI;
}

// Sets the game record and the search position from a FEN line; side to move plays.
inline void pose(const char* fen) {
    initialise();
    pose_fen(fen);
    fil.eval.marge_paresseuse = 200;
    prepare_evaluation(fil);
    efface_etat();
    fil.pos.debut_coups[0] = 0;
}

inline int trait() { return partie.courante.trait; }

// Makes a node at `ply` look like the root as far as the per-ply state goes.
inline void prepare_ply(int ply) {
    for (int p = 1; p <= ply; p++) fil.pos.etat_ply[p] = fil.pos.etat_ply[0];
    for (int p = 0; p <= ply + 1; p++) fil.pos.debut_coups[p] = 0;
    fil.racine.iteration = ply + 1;
}

inline std::string texte(Coup m) {
    char t[16];
    return texte_coup(m, t);
}

// The move of the position with this coordinate text, 0 if there is none.
inline Coup coup_de(const std::string& t) {
    const int camp = trait();
    fil.pos.debut_coups[0] = 0;
    const int fin = genere_coups(fil.pos, camp, 0);
    for (int i = 0; i < fin; i++)
        if (texte(fil.pos.pile_coups[i]) == t) return fil.pos.pile_coups[i];
    return 0;
}

// Legal moves at ply 0 into the root list and its records.
inline int prepare_liste_racine() {
    const int camp = trait();
    fil.pos.debut_coups[0] = 0;
    const int fin = genere_coups(fil.pos, camp, 0);
    int n = 0;
    for (int i = 0; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        joue_coup(fil.pos, camp, 0, m);
        const bool legal = !case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
        dejoue_coup(fil.pos, camp, 0, m);
        if (legal) fil.pos.pile_coups[n++] = m;
    }
    fil.pos.debut_coups[1] = n;
    fil.racine.nombre_coups_racine = n;
    for (int i = 0; i < n; i++)
        fil.racine.enregistrements_racine[i] = EnregistrementRacine{fil.pos.pile_coups[i], 0, 0, 0, 0};
    return n;
}

// Iterations 1..profondeur with the full window; returns the last root score.
inline int cherche_fixe(int profondeur) {
    const int camp = trait();
    prepare_liste_racine();
    for (int d = 1; d <= profondeur; d++) {
        fil.racine.iteration = d;
        for (int i = 0; i < fil.racine.nombre_coups_racine; i++) fil.racine.enregistrements_racine[i].fait = 0;
        fil.selectif.coup_nul_joue[0] = 0;
        fil.selectif.drapeaux_extension[0] = 0;
        fil.rech.suivi_pv = 1;
        fil.racine.premier_coup_racine = 1;
        fil.racine.fenetre_ouverte = 0;
        recherche(fil, camp, 8 * d - 2, 0, -INFINI, INFINI, 0);
        for (int i = 0; i < 64; i++)
            fil.racine.pv_precedente[i] = (i < d && i < fil.rech.longueur_pv[0]) ? fil.rech.pv[0][i] : 0;
    }
    return fil.rech.score_racine;
}

}  // namespace banc
