#include "search/recherche.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/limites.h"
#include "search/racine.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

constinit PAR_FIL EtatRecherche rech{};
constinit PAR_FIL CompteursRecherche compteurs{};
std::atomic<int> arret_recherche{0};

namespace {

// Value class of a captured piece, by absolute type: what the recapture rule compares.

// A line that ends here with nothing after it.
inline void termine_ligne(int ply, int type) {
    rech.longueur_pv[ply] = ply;
    rech.type_noeud[ply] = type;
    rech.pv[ply][0] = COUP_VIDE;
}

// Tablebase step: 1 and the score when the tables know the position.
inline int sonde_finale(int camp, int ply, int* score) {
    if (tb_pieces_max == 0 || ply == 0) return 0;
    if (ply != 1 && !(rech.coup_courant[ply - 1] & MASQUE_PRISE_OU_PROMOTION)) return 0;
    const int hommes = compte_bits(pos.occupation[BLANC] | pos.occupation[NOIR]);
    if (hommes > 5) return 0;
    compteurs.sondes_tb++;
    // Syzygy beside Gaviota (tablebases/syzygy.h): the Syzygy result stands, and
    // Gaviota's mate distance only refines a win or a loss that Syzygy confirms.
    int wdl = TB_ECHEC;
    if (hommes <= syzygy_cardinalite) wdl = sonde_wdl(position_syzygy_recherche(camp, ply));
    if (wdl != TB_ECHEC && score_wdl(wdl, ply) == 0) {
        compteurs.succes_tb++;
        termine_ligne(ply, NOEUD_TABLES_FINALES);
        *score = 0;
        return 1;
    }
    int s;
    if (!sonde_tables_finales(camp, &s) || (wdl != TB_ECHEC && (s > 0) - (s < 0) != (wdl > 0) - (wdl < 0))) {
        if (wdl == TB_ECHEC) return 0;
        s = score_wdl(wdl, ply) + (wdl > 0 ? ply : -ply);  // Syzygy alone; moved by the ply below
    }
    compteurs.succes_tb++;
    termine_ligne(ply, NOEUD_TABLES_FINALES);
    *score = s > 0 ? s - ply : s < 0 ? s + ply : 0;
    return 1;
}

// The Syzygy step (tablebases/syzygy.h). Right after a capture or a pawn move (the
// fifty-move count is then 0, as WDL values assume), with no castling right, few
// enough men and a depth of at least SyzygyProbeDepth plies (a node of this search
// has at least one ply to go): the WDL value bounds the node and goes to the table.
inline int sonde_syzygy(int camp, int profondeur, int ply, int alpha, int beta, int* score) {
    if (syzygy_cardinalite == 0 || ply == 0) return 0;
    const Coup dernier = rech.coup_courant[ply - 1];
    if (dernier == COUP_VIDE || (!prise(dernier) && piece(dernier) != PION)) return 0;
    if (compte_bits(pos.occupation[BLANC] | pos.occupation[NOIR]) > syzygy_cardinalite) return 0;
    if (profondeur / UN_PLY + 1 < syzygy_profondeur_sonde) return 0;
    const PositionSyzygy p = position_syzygy_recherche(camp, ply);
    if (p.roques) return 0;
    compteurs.sondes_tb++;
    const int wdl = sonde_wdl(p);
    if (wdl == TB_ECHEC) return 0;
    compteurs.succes_tb++;
    // A win is a lower bound (a mate may come sooner), a loss an upper one, a draw exact.
    const int v = score_wdl(wdl, ply);
    if (v > 0 && v < beta) return 0;
    if (v < 0 && v > alpha) return 0;
    stocke_hash(camp, v == 0 ? -INFINI : alpha, v == 0 ? INFINI : beta, v, 0, profondeur, ply, 0);
    termine_ligne(ply, NOEUD_TABLES_FINALES);
    *score = v;
    return 1;
}

// Clock, node budget and input, every periode_scrutation nodes (counted at the top
// of recherche and in quiescence, so that every node counts).
inline void scrute() {
    if (rech.compte_scrutation >= 0) return;
    rech.compte_scrutation = rech.periode_scrutation;
    publie_noeuds();
    // The clock, the budget and the input are the main thread's.
    if (!fil_principal()) return;
    if (temps_depasse(0)) arret_recherche = 1;
    scrute_budget_noeuds();
    if (entree_en_attente() && crochets.traite_commande) crochets.traite_commande();
}

// The child of the move just made: full-width above the horizon, quiescence below.
inline int cherche_enfant(int camp, int profondeur, int ply, int alpha, int beta, int echec) {
    if (profondeur < 0) {
        rech.ply_horizon = ply + 1;
        return -quiescence(camp ^ 1, ply + 1, -beta, -alpha);
    }
    return -recherche(camp ^ 1, profondeur, ply + 1, -beta, -alpha, echec);
}

// The child's line becomes this node's, behind the move just searched.
inline void remonte_pv(int ply) {
    rech.type_noeud[ply] = rech.type_noeud[ply + 1];
    rech.longueur_pv[ply] = rech.longueur_pv[ply + 1];
    rech.pv[ply][0] = rech.coup_courant[ply];
    for (int j = ply + 1; j < rech.longueur_pv[ply + 1]; j++) rech.pv[ply][j - ply] = rech.pv[ply + 1][j - ply - 1];
}

inline Coup prochain_coup(int camp, int ply, int index, int en_echec) {
    if (ply == 0) return selection_coup(camp, ply, index);
    if (en_echec) return selection_coup_echec(camp, ply, index);
    return selection_coup(camp, ply, index);
}

// Transposition table: fills the hash move and the mate-threat flag, narrows the
// window. Returns 1 when the entry settles the node, its score in *score.
inline int consulte_table(NoeudSelectif& n, int& alpha, int& beta, int* score) {
    const int ply = n.ply;
    int h = 0;
    std::uint32_t coup_table = 0;
    int menace = 0;
    n.resultat_hash = sonde_hash(n.camp, beta, n.profondeur, ply, h, coup_table, menace);
    rech.coup_hash[ply] = coup_table;
    n.menace_mat = menace != 0;
    int coupe = n.resultat_hash == HASH_EXACT;
    if (n.resultat_hash == HASH_BORNE_INF && h >= alpha) alpha = h;
    if (n.resultat_hash == HASH_BORNE_SUP && h <= beta) beta = h;
    if (alpha >= beta) coupe = 1;
    if (!coupe) return 0;
    rech.longueur_pv[ply] = ply;
    rech.type_noeud[ply] = NOEUD_TABLE;
    rech.pv[ply][0] = rech.coup_hash[ply];
    *score = h;
    return 1;
}

// Root move `rang` is about to be searched: 1 to skip it (done in this pass),
// 2 when the clock says stop, else 0.
inline int debut_coup_racine(int rang) {
    EnregistrementRacine& r = racine.enregistrements_racine[racine.premiere_ligne + rang];
    if (r.fait) return 1;
    r.fait = 1;
    r.noeuds_coup = 0;
    if (fil_principal() && temps_depasse(1)) {
        arret_recherche = 1;
        return 2;
    }
    return 0;
}

// A new best root move: it goes to the front of the list, and the interface hears of it.
inline void nouveau_meilleur_racine(int rang, int camp, int v, int alpha_initial, int beta) {
    rech.score_racine = v;
    place_en_tete_racine(racine.premiere_ligne + rang);
    racine.enregistrements_racine[racine.premiere_ligne].fait = 1;
    racine.enregistrements_racine[racine.premiere_ligne].changements++;
    complete_pv(0, camp);
    // Several lines are shown together once each iteration has found them all.
    if (!fil_principal() || nombre_lignes > 1) return;
    const char marque = v <= alpha_initial ? '-' : v >= beta ? '+' : ':';
    if (crochets.affiche_ligne_pv) crochets.affiche_ligne_pv(racine.profondeur_max, v, marque);
}

// The child of move m (already made): the first legal move gets the whole window,
// the others a null window first and the whole window only when they beat alpha.
// Returns 1 when the root's clock stopped the search before a re-search.
inline int cherche_coup(int camp, int nd, int ply, int legaux, int alpha, int beta, int echec, int* v) {
    if (legaux == 1) {
        *v = cherche_enfant(camp, nd, ply, alpha, beta, echec);
        return 0;
    }
    *v = cherche_enfant(camp, nd, ply, alpha, alpha + 1, echec);
    if (*v > alpha && *v < beta) {
        if (ply == 0 && fil_principal() && temps_depasse(1)) {
            arret_recherche = 1;
            return 1;
        }
        *v = cherche_enfant(camp, nd, ply, alpha, beta, echec);
    }
    return 0;
}

// A node without a legal move: mated when in check, else stalemate.
inline int sans_coup_legal(int ply, int en_echec) {
    rech.longueur_pv[ply] = ply;
    if (en_echec) {
        rech.type_noeud[ply] = NOEUD_NORMAL;
        return ply - MAT;
    }
    rech.type_noeud[ply] = NOEUD_PAT;
    return 0;
}

}  // namespace

int recherche(int camp, int profondeur, int ply, int alpha, int beta, int en_echec) {
    compteurs.noeuds++;
    compteurs.noeuds_recherche++;
    rech.compte_scrutation--;
    if (ply + 1 >= PLY_MAX) {
        // The line must still end here, so a parent never copies a stale row.
        rech.longueur_pv[ply] = ply;
        rech.type_noeud[ply] = NOEUD_NORMAL;
        return beta;
    }
    selectif.drapeaux_extension[ply + 1] = 0;
    NoeudSelectif n{camp, profondeur, ply, alpha, alpha, beta, en_echec, HASH_ABSENT, 0, 0};

    if (ply > 0 && test_repetition() == 1) {
        termine_ligne(ply, NOEUD_REPETITION);
        return 0;
    }
    int score;
    if (sonde_finale(camp, ply, &score)) return score;
    rech.coup_hash[ply] = 0;
    if (ply > 0 && consulte_table(n, alpha, beta, &score)) return score;
    if (sonde_syzygy(camp, profondeur, ply, alpha, beta, &score)) return score;
    n.alpha = alpha;
    n.beta = beta;

    scrute();
    if (arret_recherche) return 0;

    selectif.danger_roi_ply[camp][ply] = INFINI;
    if (essaie_coup_nul(n, &score)) return score;
    if (approfondissement_interne(n)) return 0;
    teste_singulier(n);
    if (arret_recherche) return 0;

    demarre_selection(ply, ply == 0 ? PHASE_RACINE : en_echec ? PHASE_CALMES : PHASE_HASH);
    int meilleur = -INFINI;
    Coup meilleur_coup = 0;
    int index = 0;
    int coups_cherches = 0;  // skipped root moves count as searched
    int legaux = 0;
    Coup m;
    while ((m = prochain_coup(camp, ply, index, en_echec)) != 0) {
        const int rang = index++;
        const std::int64_t noeuds_avant = compteurs.noeuds;
        if (ply == 0) {
            const int r = debut_coup_racine(rang);
            coups_cherches += r == 1;
            if (r == 1) continue;
            if (r == 2) return 0;
        }
        rech.valeur_capture[ply] = classe_capture[std::abs(pos.plateau[arrivee(m)])];
        rech.promotion_jouee[ply] = promotion(m);
        joue_coup(camp, ply, m);
        precharge_hash(camp ^ 1);
        // Evasions come legal from their picker; anything else is tested here.
        if (!en_echec && case_attaquee(pos.case_roi[camp], camp ^ 1)) {
            dejoue_coup(camp, ply, m);
            continue;
        }
        legaux++;
        coups_cherches++;
        selectif.drapeaux_extension[ply] &= EXT_ECHEC;
        if (ply == 0 && fil_principal() && crochets.affiche_coup_courant) crochets.affiche_coup_courant(m, legaux);
        if (legaux == 2) {
            rech.suivi_pv = 0;
            if (ply == 0) racine.premier_coup_racine = 0;
        }
        if (case_attaquee(pos.case_roi[camp ^ 1], camp)) m |= DRAPEAU_ECHEC;
        rech.coup_courant[ply] = m;
        const int nd = profondeur - UN_PLY + extension(n, m);

        int v;
        const int arret = cherche_coup(camp, nd, ply, legaux, alpha, beta, (m & DRAPEAU_ECHEC) != 0, &v);
        dejoue_coup(camp, ply, m & MASQUE_SANS_ECHEC);
        if (arret) return 0;
        if (ply == 0)
            racine.enregistrements_racine[racine.premiere_ligne + rang].noeuds_coup =
                std::uint32_t(compteurs.noeuds - noeuds_avant);
        if (arret_recherche) return 0;

        if (v > meilleur) {
            remonte_pv(ply);
            meilleur_coup = m;
            meilleur = v;
            if (ply == 0) nouveau_meilleur_racine(rang, camp, v, n.alpha_initial, beta);
        }
        // A first root move below the window: the root widens it at once.
        if (ply == 0 && meilleur <= n.alpha_initial && !racine.fenetre_ouverte) return meilleur;
        if (meilleur > alpha) alpha = meilleur;
        if (meilleur >= beta) {
            compteurs.coupures_beta++;
            if (legaux == 1) compteurs.coupures_premier_coup++;
            break;
        }
    }

    if (coups_cherches && meilleur > -INFINI)
        met_a_jour_historique(camp, ply, profondeur, meilleur_coup);
    if (ply > 0 && coups_cherches)
        stocke_hash(camp, n.alpha_initial, beta, meilleur, meilleur_coup & MASQUE_SANS_ECHEC, profondeur, ply,
                    n.menace_mat);
    if (coups_cherches == 0) return sans_coup_legal(ply, en_echec);
    return meilleur;
}

int test_repetition() {
    if (pos.indice_historique - pos.debut_repetitions > 100) return 2;
    // The same side to move, back to the last irreversible move.
    return repetitions(pos.cles_historique, pos.cle_position, pos.indice_historique - 2, pos.debut_repetitions, 1);
}

// Fail-low nodes teach the ordering too, through their best bound.
void met_a_jour_historique(int camp, int ply, int profondeur, Coup coup) {
    if (!(coup & MASQUE_PRISE_OU_PROMOTION)) {
        const Coup m = coup & MASQUE_SANS_ECHEC;
        if (m == rech.coup_tueur_1[ply]) {
            rech.score_tueur_1[ply]++;
        } else if (m == rech.coup_tueur_2[ply]) {
            rech.score_tueur_2[ply]++;
        } else {
            rech.coup_tueur_2[ply] = m;
            rech.score_tueur_2[ply] = 1;
        }
        if (rech.score_tueur_2[ply] > rech.score_tueur_1[ply]) {
            const Coup c = rech.coup_tueur_1[ply];
            rech.coup_tueur_1[ply] = rech.coup_tueur_2[ply];
            rech.coup_tueur_2[ply] = c;
            const int s = rech.score_tueur_1[ply];
            rech.score_tueur_1[ply] = rech.score_tueur_2[ply];
            rech.score_tueur_2[ply] = s;
        }
    }
    // Quiet moves, non-capturing promotions and en passant: the target is empty again.
    if (pos.plateau[arrivee(coup)] == 0) {
        std::int32_t& h = rech.historique[camp][depart(coup) + 64 * arrivee(coup)];
        const std::int64_t somme = std::int64_t(h) + std::int64_t(profondeur) * profondeur;
        h = somme > 2147483647 ? 2147483647 : std::int32_t(somme);
    }
}

void efface_tueurs() {
    for (int p = 0; p < PLY_MAX; p++) {
        rech.coup_tueur_1[p] = rech.coup_tueur_2[p] = 0;
        rech.score_tueur_1[p] = rech.score_tueur_2[p] = 0;
    }
}

void vieillit_historique() {
    for (auto& camp : rech.historique)
        for (auto& h : camp) h /= 8;
}

void efface_historique() { std::memset(rech.historique, 0, sizeof rech.historique); }

void efface_compteurs_recherche() {
    compteurs.noeuds = 0;
    publie_noeuds();
    compteurs.succes_tb = 0;
    compteurs.noeuds_recherche = compteurs.noeuds_quiescence = 0;
    compteurs.sondes_tb = 0;
    compteurs.coupures_beta = compteurs.coupures_premier_coup = 0;
    compteurs.essais_coup_nul = compteurs.coupures_coup_nul = 0;
    compteurs.extensions_echecs = compteurs.extensions_recaptures = compteurs.extensions_coup_unique =
        compteurs.extensions_menace_mat = 0;
    compteurs.extensions_singulieres = compteurs.extensions_securite_roi = 0;
}
