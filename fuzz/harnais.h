#pragma once
// What every fuzz target shares: the engine started once, put back into the state of a
// fresh process before each input, and files or standard input made of the input bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/echiquier.h"
#include "board/cles.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/limites.h"
#include "book/bibliotheque.h"
#include "book/classification.h"
#include "eval/tables_position.h"
#include "learning/apprentissage.h"
#include "platform/plateforme.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"
#include "uci/commandes.h"
#include "uci/demarrage.h"
#include "uci/go.h"
#include "uci/options.h"
#include "uci/journal.h"
#include "uci/etat_moteur.h"

namespace harnais {

// "quit" and the end of the input end the process; here they end the input instead.
struct FinProgramme {};
[[noreturn]] inline void sortie(int) { throw FinProgramme{}; }

// Each target works in a directory of its own, where "debug on", the book and the
// classification find and leave their files.
inline const std::string& repertoire() {
    static std::string r = [] {
        char modele[] = "/tmp/talvor-fuzz-XXXXXX";
        const char* d = mkdtemp(modele);
        return std::string(d ? d : "/tmp");
    }();
    return r;
}

inline void demarre_une_fois() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    if (chdir(repertoire().c_str()) != 0) std::abort();
    // Output would only slow the fuzzer down.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    initialise_programme();
    sortie_programme = sortie;
}

// The state of a process just started: tables, game record, options and clock.
inline void etat_initial() {
    Recherche& r = etat_moteur().recherche;
    Fil& fil = etat_moteur().fil;
    demarre_une_fois();
    ferme_journal();
    ferme_bibliotheque();
    option_bibliotheque = 0;
    reinitialise_interpreteur();
    // What start-up sets, less the constant tables (keys, attacks), drawn once for all.
    std::snprintf(repertoire_bibliotheque, sizeof repertoire_bibliotheque, "%s", repertoire().c_str());
    option_apprentissage = APPRENTISSAGE_DEFAUT;
    r.aides.fixe_nombre(1);
    option_multipv = MULTIPV_DEFAUT;
    // The smallest tables, not start-up's megabyte: the same code, many more runs.
    alloue_hash(OCTETS_HASH_MIN);
    // A fresh search state, as a process just started has.
    renouvelle_moteur();
    met_position_depart(fil.pos);
    init_echiquier(&partie, position_depart, BLANC);
    recherches_depuis_livre = 0;
    ouvre_livre_par_defaut();
    initialise_alea16(0);
    option_ponder = PONDER_DEFAUT;
    option_iid = IID_DEFAUT;
    option_extension_singuliere = EXTENSION_SINGULIERE_DEFAUT;
    option_extension_roi = EXTENSION_ROI_DEFAUT;
    option_tournoi = TOURNOI_DEFAUT;
    option_charge_pions = CHARGE_PIONS_DEFAUT;
    option_quiescence_limitee = QUIESCENCE_LIMITEE_DEFAUT;
    tb_pieces_max = 0;
    if (syzygy_pieces_max) init_syzygy("");
    syzygy_profondeur_sonde = SYZYGY_PROFONDEUR_SONDE_DEFAUT;
    syzygy_regle_50 = SYZYGY_REGLE_50_DEFAUT;
    fixe_limite_sonde_syzygy(SYZYGY_LIMITE_SONDE_DEFAUT);
    recherche_en_cours = 0;
    arret_recherche = 0;
    r.mode_ponder = 0;
    r.limites_temps = LimitesTemps{};
    etat_horloge = EtatHorloge{};
    option_surcout_coup = SURCOUT_COUP_DEFAUT;
    r.score_precedent = 0;
    r.recherche_infinie = 0;
    score_apprentissage = SANS_REFERENCE;
    r.limites_go = LimitesGo{};
}

inline void ecrit_fichier(const char* nom, const std::uint8_t* donnees, std::size_t taille) {
    std::FILE* f = std::fopen(nom, "wb");
    if (!f) std::abort();
    if (taille) std::fwrite(donnees, 1, taille, f);
    std::fclose(f);
}

// The bytes become standard input (a file, as a GUI's pipe would be: reads never block).
inline void entree_standard(const std::uint8_t* donnees, std::size_t taille) {
    ecrit_fichier("entree.txt", donnees, taille);
    if (!std::freopen("entree.txt", "rb", stdin)) std::abort();
}

// Runs the interpreter until the input is used up ("quit" or its end).
inline void interprete() {
    try {
        for (;;) traite_commande();
    } catch (const FinProgramme&) {
    }
    recherche_en_cours = 0;
}

}  // namespace harnais
