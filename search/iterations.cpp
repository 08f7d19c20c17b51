#include "search/racine_interne.h"

#include "board/bitboards.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "eval/tables_position.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/fil.h"
#include "search/fils.h"
#include "search/force.h"
#include "search/hash.h"
#include "search/limites.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"
#include "search/temps.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>

// ---------------------------------------------------------------------------
// The principal variation

void complete_pv(Fil& fil, int i, int camp) {
    if (i >= 32 || fil.rech.type_noeud[i] == NOEUD_REPETITION) return;
    if (i >= fil.rech.longueur_pv[0]) {
        int note = 0, menace = 0;
        std::uint32_t coup = 0;
        if (sonde_hash(fil.pos, camp, 0, 0, 0, note, coup, menace) != HASH_EXACT || coup == 0) return;
        const Coup m = coup & MASQUE_SANS_ECHEC;
        if (!coup_possible(fil.pos, i, camp, m)) return;
        // The table may hold a move that leaves the king attacked; never show it,
        // it could become the ponder move.
        joue_coup(fil.pos, camp, i, m);
        const bool legal = !case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
        dejoue_coup(fil.pos, camp, i, m);
        if (!legal) return;
        fil.rech.pv[0][i] = m;
        fil.rech.longueur_pv[0] = i + 1;
        fil.rech.type_noeud[i + 1] = NOEUD_TABLE;
        fil.rech.pv[0][i + 1] = 0;
    }
    const Coup m = fil.rech.pv[0][i] & MASQUE_SANS_ECHEC;
    if (fil.rech.pv[0][i] == 0 || fil.rech.pv[0][i] == COUP_VIDE) return;
    joue_coup(fil.pos, camp, i, m);
    complete_pv(fil, i + 1, camp ^ 1);
    dejoue_coup(fil.pos, camp, i, m);
}

// ---------------------------------------------------------------------------
// The aspiration windows

// The aspiration window of the iteration and its re-search pass (0, 1 or 2): each
// iteration starts FENETRE_ASPIRATION around the last score; a first fail widens the
// failed side to FENETRE_REPRISE beyond the result, a second opens the window.
constexpr int FENETRE_ASPIRATION = 40;
constexpr int FENETRE_REPRISE = 200;

struct Fenetre {
    int alpha, beta, passe;
};

static void annonce_profondeur(Fil& fil, int d) {
    if (fil_principal(fil)) ecrit_interface("info depth %d nodes %" PRId64 "\n", d, noeuds_total(fil));
}

// Fail high: the same depth again, higher. Only the fail-high move (the search has
// put it first) and the moves not yet searched in this pass are searched again.
static void reprend_au_dessus(Fil& fil, Fenetre& f, int resultat, int d) {
    annonce_profondeur(fil, d);
    fil.rech.suivi_pv = true;
    fil.selectif.coup_nul_joue[0] = false;
    fil.racine.fenetre_ouverte = true;
    fil.racine.enregistrements_racine[fil.racine.premiere_ligne].fait = false;
    if (f.passe == 0) {
        f.alpha = f.beta - 1;
        f.beta = std::min(resultat + FENETRE_REPRISE, INFINI);
    } else {
        f.alpha = -INFINI;
        f.beta = INFINI;
    }
    f.passe++;
}

// Fail low: every move again, lower, and more time for it (the clock knows).
static void reprend_en_dessous(Fil& fil, Fenetre& f, int resultat, int d) {
    fil.racine.premier_coup_racine = true;
    fil.rech.suivi_pv = true;
    fil.racine.echec_bas_racine = true;
    fil.selectif.coup_nul_joue[0] = false;
    for (int i = 0; i < fil.racine.nombre_coups_racine; i++) fil.racine.enregistrements_racine[i].fait = false;
    annonce_profondeur(fil, d);
    if (f.passe == 0) {
        f.beta = f.alpha + 1;
        f.alpha = std::max(resultat - FENETRE_REPRISE, -INFINI);
    } else {
        f.alpha = -INFINI;
        f.beta = INFINI;
    }
    f.passe++;
}

// The window of the next iteration, around the score just accepted.
static void centre_fenetre(Fenetre& f, int resultat) {
    f.alpha = std::max(resultat - FENETRE_ASPIRATION, -INFINI);
    f.beta = std::min(resultat + FENETRE_ASPIRATION, INFINI);
    f.passe = 0;
}

// ---------------------------------------------------------------------------
// The iterations

// Polls often enough that a short limit is kept to within a millisecond or two.
// And never less often than every 10000 nodes (a hundredth of a second or so): "stop"
// and "isready" are served at the poll, and a busy machine slows the search tenfold.
static int periode_pour_limites(const LimitesTemps& t) {
    const std::int64_t plus_long = std::max(t.limite_ms, t.limite_absolue_ms);
    return plus_long < 1000 ? 1000 : plus_long < 5000 ? 5000 : 10000;
}

static void nouvelle_passe(Fil& fil) {
    for (int i = 0; i < fil.racine.nombre_coups_racine; i++) fil.racine.enregistrements_racine[i].fait = false;
    fil.selectif.coup_nul_joue[0] = false;
    fil.rech.suivi_pv = true;
    fil.racine.premier_coup_racine = true;
    fil.racine.fenetre_ouverte = false;
    fil.racine.echec_bas_racine = false;
}

// Depth d is complete with the root line in pv[0] and its score: the line is what the
// next iteration follows first, and the next iteration is one ply deeper.
void iteration_terminee(Fil& fil, int d, int score) {
    for (int i = 0; i < 64; i++)
        fil.racine.pv_precedente[i] = (i < d && i < fil.rech.longueur_pv[0]) ? fil.rech.pv[0][i] : 0;
    if (Recherche* r = fil.recherche_principale) {
        r->profondeur_terminee = d;
        if (r->budget_apres_premiere > 0) {
            arme_budget_noeuds(fil, r->budget_apres_premiere);
            r->budget_apres_premiere = 0;
        }
    }
    fil.racine.profondeur_pv = d;
    fil.racine.iteration = d + 1;
    fil.racine.score_reference = score;
}

static void iteration_acceptee(Fil& fil, Fenetre& f, int resultat, int d, int camp) {
    if (fil_principal(fil)) complete_pv(fil, 0, camp);
    centre_fenetre(f, resultat);
    fil.rech.score_racine = resultat;
    iteration_terminee(fil, d, resultat);
}

// A better mate than known ends the search; but at depth 1 only the checking root moves
// reach a node that probes the tablebases (the quiet ones go to the quiescence search),
// so a tablebase mate found there may not be the shortest: wait for depth 2. "go mate"
// asks for a mate as short as it says; a longer one does not end it. With several lines
// the others go on deepening until each is a mate too. An analysis goes on deepening:
// the first mate found is seldom the shortest, and a person at the board wants that one.
static bool mat_suffisant(const Fil& fil, int d) {
    const Recherche& r = fil.recherche;
    if (r.recherche_infinie && r.limites_go.mat == 0) return false;
    const int meilleur = fil.rech.score_racine;
    const bool assez = r.limites_go.mat > 0
                           ? mat_demande_trouve(r.limites_go, meilleur)
                           : meilleur > SEUIL_MAT && meilleur > r.score_precedent && lignes_resolues(r);
    return assez && (d >= 2 || fil.compteurs.succes_tb == 0);
}

// A helper's completed iteration is offered to the main thread, which answers with the
// deepest line any thread completed. Reaching the depth asked, it ends the search as
// the main thread's would: the threads run at the same pace, and whichever finishes
// first has the answer. Several lines are the main thread's alone, as is a search that
// waits for "stop" or "ponderhit".
static void aide_iteration_terminee(const Fil& fil, int d) {
    const Recherche& r = fil.recherche;
    r.aides.note_iteration(d, fil.rech.score_racine, fil.rech.pv[0], std::min(d, fil.rech.longueur_pv[0]));
    if (d >= r.limites_go.profondeur && r.nombre_lignes == 1 && !option_force_limitee && !r.mode_ponder &&
        !r.recherche_infinie)
        arret_recherche = 1;
}

// Iterative deepening of one thread from depth `premiere` to `limite`, each iteration
// in an aspiration window re-searched when it fails. The main thread also completes and
// shows its lines, searches the MultiPV lines one after the other and stops on a mate;
// a helper's iterations are silent. Returns how many lines of an unfinished iteration
// were searched (MultiPV).
int approfondit(Fil& fil, int camp, int premiere, int limite) {
    const bool principal = fil_principal(fil);
    const int lignes = principal ? fil.recherche.nombre_lignes : 1;
    Fenetre fenetres[MULTIPV_MAX];
    for (Fenetre& f : fenetres) f = {-INFINI, INFINI, 0};
    int ligne = 0;
    fil.racine.iteration = premiere;
    while (!arret_recherche && fil.racine.iteration <= limite) {
        const int d = fil.racine.iteration;
        Fenetre& f = fenetres[ligne];
        fil.racine.premiere_ligne = ligne;
        if (f.passe == 0) nouvelle_passe(fil);
        // One line announces each pass; several lines a new depth only, as their re-searches
        // are announced when they fail.
        if (lignes == 1 || (ligne == 0 && f.passe == 0)) annonce_profondeur(fil, d);
        recherche(fil, camp, d * UN_PLY - 2, 0, f.alpha, f.beta, 0);
        const int resultat = fil.rech.score_racine;  // the best root move's, not the returned bound
        trie_racine(fil);
        if (principal) complete_pv(fil, 0, camp);
        if (arret_recherche) break;  // an unfinished iteration is not accepted
        if (resultat >= f.beta && f.passe < 2) {
            reprend_au_dessus(fil, f, resultat, d);
        } else if (resultat <= f.alpha && f.passe < 2) {
            reprend_en_dessous(fil, f, resultat, d);
        } else {
            if (lignes == 1) {
                iteration_acceptee(fil, f, resultat, d, camp);
                if (!principal) aide_iteration_terminee(fil, d);
            } else {
                // One more line of this depth, or the iteration is complete.
                note_ligne(fil, ligne, resultat, d);
                centre_fenetre(f, resultat);
                if (++ligne < lignes) {
                    affiche_lignes_partielles(fil, ligne);
                    continue;
                }
                ligne = 0;
                lignes_terminees(fil, d);
            }
            if (principal && mat_suffisant(fil, d)) break;
        }
    }
    return ligne;
}

// A helper that completed a deeper iteration than the main thread (or the one the main
// thread left unfinished) has the better line: the answer is its move, score and line.
// A mate the main thread found is kept: it ends the search, and no line beats it.
static void prend_iteration_aide(Fil& fil, int camp) {
    Recherche& r = *fil.recherche_principale;
    const IterationAide it = r.aides.iteration_la_plus_profonde();
    if (fil.rech.score_racine > SEUIL_MAT) return;
    if (it.longueur == 0 || it.profondeur <= r.profondeur_terminee || it.profondeur < fil.racine.profondeur_pv) return;
    for (int i = 0; i < it.longueur; i++) {
        fil.rech.pv[0][i] = it.pv[i];
        fil.rech.type_noeud[i] = NOEUD_NORMAL;
    }
    fil.rech.pv[0][it.longueur] = 0;
    fil.rech.longueur_pv[0] = it.longueur;
    fil.rech.type_noeud[it.longueur] = NOEUD_NORMAL;
    fil.rech.score_racine = it.score;
    r.profondeur_terminee = fil.racine.profondeur_pv = it.profondeur;
    complete_pv(fil, 0, camp);
}

// Iterative deepening up to `limite` plies, then the search's last line.
int iterations(Fil& fil, int camp, int limite) {
    Recherche& r = *fil.recherche_principale;
    r.nombre_lignes = std::clamp(lignes_voulues(), 1, std::min(fil.racine.nombre_coups_racine, MULTIPV_MAX));
    const int nombre_lignes = r.nombre_lignes;
    efface_lignes(r);
    fil.racine.profondeur_pv = 0;
    fil.racine.premiere_ligne = 0;
    fil.rech.score_racine = fil.racine.score_reference =
        fil.racine_eval.materiel_racine + fil.racine_eval.position_racine;
    fil.rech.periode_scrutation = fil.rech.compte_scrutation = periode_pour_limites(r.limites_temps);
    arme_budgets(fil);
    fil.selectif.drapeaux_extension[0] = 0;
    // Whatever happens, the answer is a legal move.
    fil.rech.pv[0][0] = fil.pos.pile_coups[fil.pos.debut_coups[0]];
    fil.rech.longueur_pv[0] = 1;
    fil.rech.type_noeud[0] = NOEUD_NORMAL;

    if (r.score_precedent > SEUIL_MAT)
        ecrit_interface("info string Recherche de MAT : %d MAT%02d\n", r.score_precedent,
                        std::abs(coups_avant_mat(r.score_precedent)));

    r.aides.lance(fil);
    const int ligne = approfondit(fil, camp, 1, std::min(limite, PLY_MAX - 1));
    r.aides.arrete();
    // A search that waits for "stop" or "ponderhit" may wait for its helpers too.
    if (r.mode_ponder || r.recherche_infinie) r.aides.attend();
    if (nombre_lignes == 1 && !option_force_limitee) prend_iteration_aide(fil, camp);
    // Several lines: the answer is the first line shown, whole lines of the deepest search.
    if (nombre_lignes > 1) {
        fil.racine.premiere_ligne = 0;
        if (ligne > 0) fusionne_lignes(r, ligne, r.lignes_multiples);
        if (r.lignes_multiples[0].longueur > 0) reprend_premiere_ligne(fil);
    }
    const int profondeur_jouee = option_force_limitee ? tire_ligne_jouee(fil) : r.profondeur_terminee;

    arme_budget_noeuds(fil, 0);
    r.budget_apres_premiere = 0;
    if (fil.rech.score_racine > SEUIL_MAT) {
        r.score_precedent = fil.rech.score_racine;
        // The distance of the mate shown, not that of the last completed iteration,
        // which may be no mate at all when the search was cut short.
        ecrit_interface("info string Detection de MAT : %d MAT%02d\n", fil.rech.score_racine,
                        std::abs(coups_avant_mat(fil.rech.score_racine)));
    }
    // Several lines: those of a completed iteration have been shown as it ended. One line:
    // the depth it was found at, which is the unfinished iteration's when it changed
    // the line, so that the depth a GUI records never goes down at the end.
    if (nombre_lignes == 1)
        r.crochets.affiche_ligne_pv(fil, std::max(r.profondeur_terminee, fil.racine.profondeur_pv),
                                    fil.rech.score_racine, '>');
    else if (ligne > 0)
        affiche_lignes(fil, r.lignes_multiples);
    // The line drawn is shown last, as the line of the answer.
    if (option_force_limitee && nombre_lignes > 1)
        r.crochets.affiche_ligne_pv(fil, profondeur_jouee, fil.rech.score_racine, '>');
    attend_fin_ponder(r);
    r.crochets.affiche_statistiques(fil, fil.rech.score_racine);
    return fil.rech.score_racine;
}
