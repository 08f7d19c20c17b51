/*
 * Applies the search's selective steps to one node: the null-move try, internal deepening when the
 * table gives no move, the singular-move test and the depth extension of each move. They share a
 * NoeudSelectif: essaie_coup_nul may set its menace_mat, which stops the internal deepening and
 * adds an extension, and teste_singulier sets the coup_singulier that extension rewards. Per-ply
 * state lives in fil.selectif: the null move played at each ply, both kings' danger and the
 * extension flags. Every step that searches deeper saves suivi_pv first and restores it after,
 * since the nested searches change it.
 */
#include "search/selectivite.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "eval/pieces.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/fil.h"

#include <cstdint>
#include <cstdlib>


// Zero turns a step off; the king option's value is also the number of eighths it adds.
int option_iid = IID_DEFAUT;
int option_extension_singuliere = EXTENSION_SINGULIERE_DEFAUT;
int option_extension_roi = EXTENSION_ROI_DEFAUT;

namespace {

// Material without pawns: with little of it, zugzwang makes the null move unsafe deep down.
inline int pieces_sans_pions(Fil& fil, int camp) {
    // Pawns count 100 each here: 1400 of material with 3 pawns leaves 1100.
    return camp == BLANC ? fil.pos.materiel_blanc - 100 * fil.pos.nb_pions_blancs
                         : fil.pos.materiel_noir - 100 * fil.pos.nb_pions_noirs;
}

inline int bilan_materiel(Fil& fil, int camp) {
    return camp == BLANC ? fil.pos.materiel_blanc - fil.pos.materiel_noir
                         : fil.pos.materiel_noir - fil.pos.materiel_blanc;
}

}  // namespace

// True when the node is settled, with its score in *score (the cut-off, or 0 once the search is
// stopped); false lets the node search its moves, possibly now flagged under a mate threat.
bool essaie_coup_nul(Fil& fil, NoeudSelectif& n, int* score) {
    const int ply = n.ply;
    const int camp = n.camp;
    const int p = pieces_sans_pions(fil, camp);
    // The ply == 0 test must come before coup_nul_joue[ply - 1] is read. There are no two passes
    // in a row and no pass in check.
    if (n.resultat_hash == HASH_SANS_NUL || n.menace_mat || ply == 0 || fil.selectif.coup_nul_joue[ply - 1] ||
        n.en_echec)
        return false;
    // With few pieces, zugzwang is a risk: the pass is tried only at shallow depth.
    if (!(p > PIECES_NUL || n.profondeur < PROFONDEUR_NUL_SANS_PIECES)) return false;
    if (bilan_materiel(fil, camp) <= n.beta - MARGE_NUL) return false;

    const int reduction = (n.profondeur > PROFONDEUR_NUL_PROFONDE && p > PIECES_NUL_PROFONDE) ? REDUCTION_NUL_PROFONDE
                                                                                           : REDUCTION_NUL;
    const int nd = n.profondeur - reduction;

    // The pass changes neither king's danger, so this ply keeps the previous ply's values for
    // deeper plies to compare against.
    fil.selectif.danger_roi_ply[BLANC][ply] = fil.selectif.danger_roi_ply[BLANC][ply - 1];
    fil.selectif.danger_roi_ply[NOIR][ply] = fil.selectif.danger_roi_ply[NOIR][ply - 1];
    // The pass generates nothing: the next ply's list starts where this one's would.
    fil.pos.debut_coups[ply + 1] = fil.pos.debut_coups[ply];
    fil.pos.etat_ply[ply + 1] = fil.pos.etat_ply[ply];
    // After a pass no en passant capture is possible.
    fil.pos.etat_ply[ply + 1].en_passant = AUCUNE_CASE;
    const std::uint64_t cle = fil.pos.cle_position;
    const std::uint32_t cle_p = fil.pos.cle_pions;
    // The slot of the position after the pass holds a key no board has: otherwise the
    // nodes below would compare theirs with whatever an earlier line left there.
    fil.pos.indice_historique++;
    // The unsigned cast catches a negative index and one past the end in a single test.
    if (unsigned(fil.pos.indice_historique) < unsigned(TAILLE_PARTIE))
        fil.pos.cles_historique[fil.pos.indice_historique] = CLE_COUP_NUL;
    fil.selectif.coup_nul_joue[ply] = true;
    fil.rech.promotion_jouee[ply] = 0;
    fil.rech.valeur_capture[ply] = 0;
    fil.rech.coup_courant[ply] = COUP_VIDE;
    fil.compteurs.essais_coup_nul++;
    const bool suivi = fil.rech.suivi_pv;

    int v;
    if (nd >= 0) {
        // A null window at beta only asks whether the side still reaches beta after passing. With
        // beta 50 the child searches (-50, -49).
        v = -recherche(fil, camp ^ 1, nd, ply + 1, -n.beta, -n.beta + 1, 0);
    } else {
        // Below zero depth the reply is searched by quiescence, which starts its horizon at the
        // child's ply.
        fil.rech.ply_horizon = ply + 1;
        v = -quiescence(fil, camp ^ 1, ply + 1, -n.beta, -n.beta + 1);
    }

    fil.pos.cle_position = cle;
    fil.pos.cle_pions = cle_p;
    fil.rech.suivi_pv = suivi;
    fil.selectif.coup_nul_joue[ply] = false;
    fil.pos.indice_historique--;
    // The caller unwinds; the score is meaningless.
    if (arret_recherche) {
        *score = 0;
        return true;
    }
    if (v >= n.beta) {
        // A mate found after passing is no mate of this position: only the bound stands.
        if (v > SEUIL_MAT) v = n.beta;
        fil.compteurs.coupures_coup_nul++;
        // The principal variation ends here, marked as a null cut.
        fil.rech.pv[ply][0] = COUP_VIDE;
        fil.rech.longueur_pv[ply] = ply;
        fil.rech.type_noeud[ply] = NOEUD_COUP_NUL;
        stocke_hash(fil.pos, camp, n.alpha_initial, n.beta, v, 0, n.profondeur, ply, n.menace_mat);
        *score = v;
        return true;
    }
    // Passing loses to a mate: the side is under a mate threat, search every move deeper.
    if (v < -SEUIL_MENACE_MAT) n.menace_mat = true;
    return false;
}

// True only when the search was stopped. It runs only at a full-window node without a hash move,
// deeper than the minimum, and its aim is to obtain one.
bool approfondissement_interne(Fil& fil, NoeudSelectif& n) {
    const int ply = n.ply;
    if (!option_iid || ply == 0 || n.en_echec || n.menace_mat || n.profondeur <= PROFONDEUR_IID_MIN ||
        n.alpha_initial + 1 == n.beta || fil.rech.coup_hash[ply] != 0)
        return false;
    const bool suivi = fil.rech.suivi_pv;
    // Its score is dropped: only the move it leaves at the head of this ply's line is kept.
    recherche(fil, n.camp, n.profondeur - REDUCTION_IID, ply, n.alpha_initial, n.beta, 0);
    fil.rech.suivi_pv = suivi;
    if (arret_recherche) return true;
    // Without the check flag, so the pickers recognise it among generated moves.
    fil.rech.coup_hash[ply] = fil.rech.pv[ply][0] & MASQUE_SANS_ECHEC;
    return false;
}

// A verdict already stored for this position and depth is used as it is. A new one is stored even
// when it is 0, so the test is not repeated.
void teste_singulier(Fil& fil, NoeudSelectif& n) {
    if (!option_extension_singuliere) return;
    const Coup stocke = sonde_singulier(fil.pos, n.camp, n.profondeur);
    if (stocke != 0) {
        n.coup_singulier = stocke;
        return;
    }
    if (n.ply > 0 && n.profondeur >= PROFONDEUR_SINGULIERE_MIN && !n.en_echec && fil.racine_eval.phase_jeu != FINALE) {
        n.coup_singulier = coup_singulier(fil, n.alpha, n.camp, n.profondeur, n.ply);
        if (arret_recherche) return;
        stocke_singulier(fil.pos, n.camp, n.coup_singulier & MASQUE_SANS_ECHEC, n.profondeur);
        // The trial searches leave no extension flag behind for the real moves.
        fil.selectif.drapeaux_extension[n.ply + 1] = 0;
    }
}

// Tries the moves in picker order on a reduced null window below alpha and counts those that reach
// it. A result comes back only when exactly one does; on a stop it is 0.
Coup coup_singulier(Fil& fil, int alpha, int camp, int profondeur, int ply) {
    const bool suivi = fil.rech.suivi_pv;
    const Coup hash = fil.rech.coup_hash[ply];
    fil.selectif.drapeaux_extension[ply + 1] = 0;
    demarre_selection(fil, ply, PHASE_HASH);

    int legaux = 0;
    int reussites = 0;
    Coup candidat = 0;
    Coup m;
    for (int index = 0; (m = selection_coup(fil, camp, ply, index)) != 0; index++) {
        fil.rech.valeur_capture[ply] = classe_capture[std::abs(fil.pos.plateau[arrivee(m)])];
        fil.rech.promotion_jouee[ply] = promotion(m);
        joue_coup(fil.pos, camp, ply, m);
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
            dejoue_coup(fil.pos, camp, ply, m);
            continue;
        }
        legaux++;
        // From the second legal move on, no move follows the previous principal variation.
        if (legaux == 2) fil.rech.suivi_pv = false;
        // Two legal moves tried and neither reached the window: the third is undone and the search
        // gives up.
        if (legaux == 3 && reussites == 0) {
            dejoue_coup(fil.pos, camp, ply, m);
            break;
        }
        const bool echec = case_attaquee(fil.pos, fil.pos.case_roi[camp ^ 1], camp);
        fil.rech.coup_courant[ply] = echec ? (m | DRAPEAU_ECHEC) : m;
        // A null window fifty below alpha, four plies shallower.
        const int v = -recherche(fil, camp ^ 1, profondeur - REDUCTION_SINGULIERE, ply + 1, MARGE_SINGULIERE - alpha,
                                 MARGE_SINGULIERE + 1 - alpha, echec);
        if (arret_recherche) {
            dejoue_coup(fil.pos, camp, ply, m);
            fil.rech.suivi_pv = suivi;
            return 0;
        }
        if (v >= alpha - MARGE_SINGULIERE) {
            reussites++;
            candidat = fil.rech.coup_hash[ply];
        }
        dejoue_coup(fil.pos, camp, ply, m);
        // A second success means no move stands out.
        if (reussites == 2) break;
    }
    fil.rech.suivi_pv = suivi;
    // The nested searches may have changed this ply's hash move, so it is put back.
    fil.rech.coup_hash[ply] = hash;
    return reussites == 1 ? candidat : 0;
}

void danger_roi(Fil& fil, int ply) {
    for (int couleur = BLANC; couleur <= NOIR; couleur++)
        fil.selectif.danger_roi_ply[couleur][ply] = danger_abri_attaques(fil.pos, couleur);
}

// Adds this move's extensions in eighths of a ply and caps the sum. It sets flags at ply for what
// fired and resets those at ply + 1 for the child (check or nothing).
int extension(Fil& fil, const NoeudSelectif& n, Coup m) {
    const int ply = n.ply;
    const int camp = n.camp;
    const int d = fil.racine.iteration;
    int e = 0;
    // Two captures of the same value class in a row, on the same square. Since a recapture that
    // was already extended does not qualify, a chain of exchanges is extended every other ply.
    if (ply > 0 && fil.rech.valeur_capture[ply - 1] != 0 &&
        fil.rech.valeur_capture[ply] == fil.rech.valeur_capture[ply - 1] &&
        arrivee(m) == arrivee(fil.rech.coup_courant[ply - 1]) &&
        !(fil.selectif.drapeaux_extension[ply - 1] & EXT_RECAPTURE)) {
        e = EXTENSION_RECAPTURE;
        fil.selectif.drapeaux_extension[ply] |= EXT_RECAPTURE;
        fil.compteurs.extensions_recaptures++;
    }
    // The seventh rank relative to the side: rank index 6 for white, 1 for black.
    if (piece(m) == PION && rangee(arrivee(m)) == (camp == BLANC ? 6 : 1)) {
        e += EXTENSION_PION_7E;
        fil.selectif.drapeaux_extension[ply] |= EXT_PION;
    }
    // A single evasion is extended only up to four plies beyond the iteration's depth.
    if (n.en_echec && ply <= d + 4 && nombre_evasions(fil, ply) == 1) {
        e += EXTENSION_COUP_UNIQUE;
        fil.selectif.drapeaux_extension[ply] |= EXT_COUP_UNIQUE;
        fil.compteurs.extensions_coup_unique++;
    }
    if (n.menace_mat) {
        e += EXTENSION_MENACE_MAT;
        fil.compteurs.extensions_menace_mat++;
    }
    if (donne_echec(m)) {
        e += EXTENSION_ECHEC;
        fil.selectif.drapeaux_extension[ply + 1] = EXT_ECHEC;
        fil.compteurs.extensions_echecs++;
    } else {
        fil.selectif.drapeaux_extension[ply + 1] = 0;
    }
    // Only when nothing else fired at this ply, outside the endgame and below the root: the growth
    // of the opponent's king danger since the previous ply.
    if (option_extension_roi != 0 && fil.racine_eval.phase_jeu != FINALE && ply > 0 && fil.selectif.drapeaux_extension[ply] == 0) {
        danger_roi(fil, ply);
        const int adverse = camp ^ 1;
        if (fil.selectif.danger_roi_ply[adverse][ply] - fil.selectif.danger_roi_ply[adverse][ply - 1] >
            SEUIL_DANGER_ROI) {
            e += option_extension_roi;
            fil.compteurs.extensions_securite_roi++;
        }
    }
    if (n.coup_singulier != 0 && (m & MASQUE_SANS_ECHEC) == n.coup_singulier) {
        e += EXTENSION_SINGULIERE;
        fil.compteurs.extensions_singulieres++;
    }
    // Far beyond the nominal depth, extensions only half count.
    if (ply > 2 * d) e /= 2;
    return e > EXTENSION_MAX ? EXTENSION_MAX : e;
}
