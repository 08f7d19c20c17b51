#include "search/racine.h"

#include "board/cles.h"
#include "board/echiquier.h"
#include "book/bibliotheque.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "eval/tables_position.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/fil.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/limites.h"
#include "search/racine_interne.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"
#include "search/temps.h"

#include <cassert>
#include <chrono>
#include <cstring>
#include <thread>

int option_ponder = PONDER_DEFAUT;

// ---------------------------------------------------------------------------
// The driver

// A ponder search answers only after "ponderhit" or "stop", and a "go infinite" only after
// "stop": an interface takes an early "bestmove" as the end of its analysis.
void attend_fin_ponder(const Recherche& r) {
    while ((r.mode_ponder || r.recherche_infinie) && !arret_recherche) {
        if (r.crochets.traite_commande && entree_en_attente())
            r.crochets.traite_commande();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void prepare_profondeur_fixe(Recherche& r, Fil& fil, int profondeur) {
    efface_hash_pions(fil);
    efface_hash();
    efface_historique(fil);
    r.score_precedent = 0;
    if (r.avec_livre) recherches_depuis_livre = 0;
    r.recherche_infinie = 0;
    r.mode_ponder = 0;
    sans_limite_de_temps(r);
    r.limites_go = LimitesGo{};
    r.limites_go.profondeur = profondeur;
}

static void prepare_tables(Recherche& r, Fil& fil) {
    fil.eval.marge_paresseuse = MARGE_PARESSEUSE_INITIALE;
    prepare_evaluation(fil);
    if (fil.racine_eval.phase_jeu != r.phase_precedente) efface_hash();
    r.phase_precedente = fil.racine_eval.phase_jeu;
    vieillit_hash();
    efface_hash_pions(fil);
    efface_tueurs(fil);
    for (Coup& c : fil.racine.pv_precedente) c = 0;
    vieillit_historique(fil);
}

static void efface_compteurs(Fil& fil) {
    arret_recherche = 0;
    efface_compteurs_recherche(fil);
    fil.eval.compteur_evaluations = 0;
    fil.cache_pions.appels_pions = 0;
    fil.cache_pions.reprises_pions = 0;
    fil.cache_pions.succes_table_pions = 0;
}

// Book move: the line is that move alone.
static int reponse_immediate(Fil& fil, Coup m) {
    fil.rech.pv[0][0] = m;
    fil.rech.pv[0][1] = 0;
    fil.rech.longueur_pv[0] = 1;
    attend_fin_ponder(fil.recherche);
    return 0;
}

// ---------------------------------------------------------------------------
// Helper threads

void prepare_depart_aide(Fil& fil, DepartAide& d) {
    d.partie = *fil.recherche.partie;
    d.camp = d.partie.courante.trait;
    d.racine_eval = fil.racine_eval;
    d.nombre = fil.racine.nombre_coups_racine;
    for (int i = 0; i < fil.racine.nombre_coups_racine; i++) {
        d.coups[i] = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
        d.enregistrements[i] = fil.racine.enregistrements_racine[i];
    }
    std::memcpy(d.historique, fil.rech.historique, sizeof fil.rech.historique);
}

void recherche_aide(Fil& fil, const DepartAide& d) {
    copie_position(fil.pos, &d.partie);
    for (int i = 0; i <= d.partie.nb_coups && i < TAILLE_PARTIE; i++) fil.racine.cles_partie[i] = d.partie.cles[i];
    fil.pos.cles_historique = fil.racine.cles_partie;
    fil.racine_eval = d.racine_eval;
    prepare_evaluation_aide(fil);
    efface_tueurs(fil);
    for (Coup& c : fil.racine.pv_precedente) c = 0;
    std::memcpy(fil.rech.historique, d.historique, sizeof fil.rech.historique);
    efface_compteurs_recherche(fil);
    fil.racine.premiere_ligne = 0;
    fil.pos.debut_coups[0] = 0;
    for (int i = 0; i < d.nombre; i++) {
        fil.pos.pile_coups[i] = d.coups[i];
        fil.racine.enregistrements_racine[i] = d.enregistrements[i];
    }
    fil.racine.nombre_coups_racine = d.nombre;
    fil.pos.debut_coups[1] = d.nombre;
    fil.rech.periode_scrutation = fil.rech.compte_scrutation = 10000;
    fil.selectif.drapeaux_extension[0] = 0;
    fil.rech.pv[0][0] = d.coups[0];
    fil.rech.longueur_pv[0] = 1;
    fil.rech.type_noeud[0] = NOEUD_NORMAL;
    fil.rech.score_racine = fil.racine.score_reference =
        fil.racine_eval.materiel_racine + fil.racine_eval.position_racine;
    // Lazy SMP: the main thread's iterations, half of the helpers one ply ahead so that
    // the threads do not all search the same tree.
    approfondit(fil, d.camp, 1 + (fil.numero & 1), PLY_MAX - 1);
    publie_noeuds(fil);
}

// ---------------------------------------------------------------------------
// The entry point

// One legal move: timed play answers after one ply, which costs next to nothing and
// gives the GUI the move's score and the expected reply. An analysis or a ponder search
// shows the move's score and line as any search does until "stop", or until "ponderhit",
// after which there is nothing left to think about.
static int coup_force(Recherche& r, Fil& fil, int camp) {
    if (!r.mode_ponder && !r.recherche_infinie) return iterations(fil, camp, 1);
    if (r.mode_ponder) r.limites_temps.limite_ms = r.limites_temps.limite_absolue_ms = 0;
    return iterations(fil, camp, r.limites_go.profondeur);
}

// The main thread searches on its own copy of the game's keys, as the helpers do: the
// game record is only read, and two searches of one game may run at once.
static void prend_cles_partie(Fil& fil, const Echiquier& partie) {
    for (int i = 0; i <= partie.nb_coups && i < TAILLE_PARTIE; i++) fil.racine.cles_partie[i] = partie.cles[i];
    fil.pos.cles_historique = fil.racine.cles_partie;
}

int cherche_meilleur_coup(Recherche& r, Fil& fil, const Echiquier& partie) {
    assert(fil.recherche_principale == &r);
    r.aides.attend();
    r.partie = &partie;
    prend_cles_partie(fil, partie);
    const int camp = partie.courante.trait;
    r.profondeur_terminee = 0;
    demarre_horloge(r);
    annonce_limites_temps(r);
    prepare_tables(r, fil);
    recalcule_cles(fil.pos);
    // The previous search may have ended on the clock or on "stop": the root quiescence
    // that orders the moves must not see that flag.
    arret_recherche = 0;
    prepare_racine(fil, partie);
    efface_compteurs(fil);
    if (!option_ponder) r.crochets.annonce_fin_partie(fil, 0, 0, camp);
    if (fil.racine.nombre_coups_racine == 0) return -MAT;
    classe_racine_tables(fil);

    Coup livre = 0;
    // An analysis, a mate to find or a choice of root moves is the search's work.
    const bool livre_permis = !r.recherche_infinie && r.limites_go.mat == 0 && r.limites_go.nb_coups_choisis == 0;
    if (r.avec_livre) {
        if (livre_consultable() && livre_permis) livre = coup_bibliotheque(fil.pos, camp);
        // The counter also runs without a book: learning counts the searches out of book
        // with it. (OwnBook therefore looks at the mapping, not at the counter.)
        if (livre)
            recherches_depuis_livre = 1;
        else
            recherches_depuis_livre++;
    }
    if (livre) return reponse_immediate(fil, livre);
    // Forced only when the position allows one move, not when "searchmoves" names one.
    if (r.coups_legaux_racine == 1) return coup_force(r, fil, camp);
    return iterations(fil, camp, r.limites_go.profondeur);
}
