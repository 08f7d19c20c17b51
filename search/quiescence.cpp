/*
 * Capture-only search below the horizon: the side to move may stand pat on its static evaluation,
 * then tries the captures from selection_coup_quiescence, each searched recursively with the
 * window negated, until one reaches beta. Each entry counts a node and may poll the node budget;
 * the limited option stops six plies below the horizon.
 */
#include "search/quiescence.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "search/fil.h"
#include "search/limites.h"
#include "search/selection.h"

int option_quiescence_limitee = QUIESCENCE_LIMITEE_DEFAUT;

int quiescence(Fil& fil, int camp, int ply, int alpha, int beta) {
    fil.compteurs.noeuds++;
    fil.compteurs.noeuds_quiescence++;
    if (ply > fil.compteurs.ply_atteint) fil.compteurs.ply_atteint = ply;
    // Past the poll's count a node budget may run out inside a long capture sequence.
    if (--fil.rech.compte_scrutation < 0 && budget_noeuds_epuise(fil)) return 0;
    fil.rech.type_noeud[ply] = NOEUD_NORMAL;
    fil.rech.longueur_pv[ply] = ply;
    if (ply + 1 >= PLY_MAX) return beta;

    const int e = evaluation(fil, camp, alpha, beta, ply);
    int meilleur = e;
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    if (option_quiescence_limitee && ply >= fil.rech.ply_horizon + 6) return meilleur;

    const int bilan =
        camp == BLANC ? fil.pos.materiel_blanc - fil.pos.materiel_noir : fil.pos.materiel_noir - fil.pos.materiel_blanc;
    // Material gain a capture must bring to lift alpha, less 100 of slack: alpha 50 while 200
    // ahead gives 50 - 200 - 100 = -250.
    const int seuil = alpha - bilan - 100;
    demarre_selection(fil, ply, PHASE_CAPTURES);
    Coup m;
    while ((m = selection_coup_quiescence(fil, camp, ply, seuil)) != 0) {
        joue_coup(fil.pos, camp, ply, m);
        // A capture that leaves the own king attacked is illegal: undone and skipped.
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
            dejoue_coup(fil.pos, camp, ply, m);
            continue;
        }
        fil.rech.coup_courant[ply] = m;
        const int v = -quiescence(fil, camp ^ 1, ply + 1, -beta, -alpha);
        dejoue_coup(fil.pos, camp, ply, m);
        // The move is already undone, so the position stays consistent when the stop cuts the
        // search.
        if (arret_recherche) return 0;
        if (v > meilleur) {
            meilleur = v;
            if (meilleur > alpha) alpha = meilleur;
            if (meilleur >= beta) return meilleur;
        }
    }
    return meilleur;
}
