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
#include "tablebases/tables_finales.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

constinit PAR_FIL Coup coup_courant[PLY_MAX];
constinit PAR_FIL Coup coup_hash[PLY_MAX];
constinit PAR_FIL int valeur_capture[PLY_MAX];
constinit PAR_FIL int promotion_jouee[PLY_MAX];
constinit PAR_FIL Coup pv[PLY_MAX][PLY_MAX + 1];
constinit PAR_FIL int longueur_pv[PLY_MAX];
constinit PAR_FIL int type_noeud[PLY_MAX];

constinit PAR_FIL Coup coup_tueur_1[PLY_MAX];
constinit PAR_FIL Coup coup_tueur_2[PLY_MAX];
constinit PAR_FIL int score_tueur_1[PLY_MAX];
constinit PAR_FIL int score_tueur_2[PLY_MAX];
constinit PAR_FIL std::int32_t historique[2][4096];

constinit PAR_FIL CompteurFil noeuds;
constinit PAR_FIL std::int64_t noeuds_recherche;
constinit PAR_FIL std::int64_t sondes_tb;
constinit PAR_FIL CompteurFil succes_tb;
constinit PAR_FIL std::int64_t coupures_beta;
constinit PAR_FIL std::int64_t coupures_premier_coup;

constinit PAR_FIL int score_racine;
constinit PAR_FIL int suivi_pv;
constinit PAR_FIL int compte_scrutation = 50000;
constinit PAR_FIL int periode_scrutation = 50000;
constinit PAR_FIL int ply_horizon;
std::atomic<int> arret_recherche{0};

namespace {

// Value class of a captured piece, by absolute type: what the recapture rule compares.

// A line that ends here with nothing after it.
inline void termine_ligne(int ply, int type) {
    longueur_pv[ply] = ply;
    type_noeud[ply] = type;
    pv[ply][0] = COUP_VIDE;
}

// Tablebase step: 1 and the score when the tables know the position.
inline int sonde_finale(int camp, int ply, int* score) {
    if (tb_pieces_max == 0 || ply == 0) return 0;
    if (ply != 1 && !(coup_courant[ply - 1] & MASQUE_PRISE_OU_PROMOTION)) return 0;
    if (compte_bits(occupation[BLANC] | occupation[NOIR]) > 5) return 0;
    sondes_tb++;
    int s;
    if (!sonde_tables_finales(camp, &s)) return 0;
    succes_tb++;
    termine_ligne(ply, NOEUD_TABLES_FINALES);
    *score = s > 0 ? s - ply : s < 0 ? s + ply : 0;
    return 1;
}

// Clock, node budget and input, every periode_scrutation nodes (counted at the top
// of recherche and in quiescence, so that every node counts).
inline void scrute() {
    if (compte_scrutation >= 0) return;
    compte_scrutation = periode_scrutation;
    // The clock, the budget and the input are the main thread's.
    if (!fil_principal()) return;
    if (temps_depasse(0)) arret_recherche = 1;
    scrute_budget_noeuds();
    if (entree_en_attente() && crochets.traite_commande) crochets.traite_commande();
}

// The child of the move just made: full-width above the horizon, quiescence below.
inline int cherche_enfant(int camp, int profondeur, int ply, int alpha, int beta, int echec) {
    if (profondeur < 0) {
        ply_horizon = ply + 1;
        return -quiescence(camp ^ 1, ply + 1, -beta, -alpha);
    }
    return -recherche(camp ^ 1, profondeur, ply + 1, -beta, -alpha, echec);
}

// The child's line becomes this node's, behind the move just searched.
inline void remonte_pv(int ply) {
    type_noeud[ply] = type_noeud[ply + 1];
    longueur_pv[ply] = longueur_pv[ply + 1];
    pv[ply][0] = coup_courant[ply];
    for (int j = ply + 1; j < longueur_pv[ply + 1]; j++) pv[ply][j - ply] = pv[ply + 1][j - ply - 1];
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
    coup_hash[ply] = coup_table;
    n.menace_mat = menace != 0;
    int coupe = n.resultat_hash == HASH_EXACT;
    if (n.resultat_hash == HASH_BORNE_INF && h >= alpha) alpha = h;
    if (n.resultat_hash == HASH_BORNE_SUP && h <= beta) beta = h;
    if (alpha >= beta) coupe = 1;
    if (!coupe) return 0;
    longueur_pv[ply] = ply;
    type_noeud[ply] = NOEUD_TABLE;
    pv[ply][0] = coup_hash[ply];
    *score = h;
    return 1;
}

// Root move `rang` is about to be searched: 1 to skip it (done in this pass),
// 2 when the clock says stop, else 0.
inline int debut_coup_racine(int rang) {
    EnregistrementRacine& r = enregistrements_racine[premiere_ligne + rang];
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
    score_racine = v;
    place_en_tete_racine(premiere_ligne + rang);
    enregistrements_racine[premiere_ligne].fait = 1;
    enregistrements_racine[premiere_ligne].changements++;
    complete_pv(0, camp);
    // Several lines are shown together once each iteration has found them all.
    if (!fil_principal() || nombre_lignes > 1) return;
    const char marque = v <= alpha_initial ? '-' : v >= beta ? '+' : ':';
    if (crochets.affiche_ligne_pv) crochets.affiche_ligne_pv(profondeur_max, v, marque);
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
    longueur_pv[ply] = ply;
    if (en_echec) {
        type_noeud[ply] = NOEUD_NORMAL;
        return ply - MAT;
    }
    type_noeud[ply] = NOEUD_PAT;
    return 0;
}

}  // namespace

int recherche(int camp, int profondeur, int ply, int alpha, int beta, int en_echec) {
    noeuds++;
    noeuds_recherche++;
    compte_scrutation--;
    if (ply + 1 >= PLY_MAX) {
        // The line must still end here, so a parent never copies a stale row.
        longueur_pv[ply] = ply;
        type_noeud[ply] = NOEUD_NORMAL;
        return beta;
    }
    drapeaux_extension[ply + 1] = 0;
    NoeudSelectif n{camp, profondeur, ply, alpha, alpha, beta, en_echec, HASH_ABSENT, 0, 0};

    if (ply > 0 && test_repetition() == 1) {
        termine_ligne(ply, NOEUD_REPETITION);
        return 0;
    }
    int score;
    if (sonde_finale(camp, ply, &score)) return score;
    coup_hash[ply] = 0;
    if (ply > 0 && consulte_table(n, alpha, beta, &score)) return score;
    n.alpha = alpha;
    n.beta = beta;

    scrute();
    if (arret_recherche) return 0;

    danger_roi_ply[camp][ply] = INFINI;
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
        const std::int64_t noeuds_avant = noeuds;
        if (ply == 0) {
            const int r = debut_coup_racine(rang);
            coups_cherches += r == 1;
            if (r == 1) continue;
            if (r == 2) return 0;
        }
        valeur_capture[ply] = classe_capture[std::abs(plateau[arrivee(m)])];
        promotion_jouee[ply] = promotion(m);
        joue_coup(camp, ply, m);
        precharge_hash(camp ^ 1);
        // Evasions come legal from their picker; anything else is tested here.
        if (!en_echec && case_attaquee(case_roi[camp], camp ^ 1)) {
            dejoue_coup(camp, ply, m);
            continue;
        }
        legaux++;
        coups_cherches++;
        drapeaux_extension[ply] &= EXT_ECHEC;
        if (ply == 0 && fil_principal() && crochets.affiche_coup_courant) crochets.affiche_coup_courant(m, legaux);
        if (legaux == 2) {
            suivi_pv = 0;
            if (ply == 0) premier_coup_racine = 0;
        }
        if (case_attaquee(case_roi[camp ^ 1], camp)) m |= DRAPEAU_ECHEC;
        coup_courant[ply] = m;
        const int nd = profondeur - UN_PLY + extension(n, m);

        int v;
        const int arret = cherche_coup(camp, nd, ply, legaux, alpha, beta, (m & DRAPEAU_ECHEC) != 0, &v);
        dejoue_coup(camp, ply, m & MASQUE_SANS_ECHEC);
        if (arret) return 0;
        if (ply == 0) enregistrements_racine[premiere_ligne + rang].noeuds_coup = std::uint32_t(noeuds - noeuds_avant);
        if (arret_recherche) return 0;

        if (v > meilleur) {
            remonte_pv(ply);
            meilleur_coup = m;
            meilleur = v;
            if (ply == 0) nouveau_meilleur_racine(rang, camp, v, n.alpha_initial, beta);
        }
        // A first root move below the window: the root widens it at once.
        if (ply == 0 && meilleur <= n.alpha_initial && !fenetre_ouverte) return meilleur;
        if (meilleur > alpha) alpha = meilleur;
        if (meilleur >= beta) {
            coupures_beta++;
            if (legaux == 1) coupures_premier_coup++;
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
    if (indice_historique - debut_repetitions > 100) return 2;
    // The same side to move, back to the last irreversible move.
    return repetitions(cles_historique, cle_position, indice_historique - 2, debut_repetitions, 1);
}

// Fail-low nodes teach the ordering too, through their best bound.
void met_a_jour_historique(int camp, int ply, int profondeur, Coup coup) {
    if (!(coup & MASQUE_PRISE_OU_PROMOTION)) {
        const Coup m = coup & MASQUE_SANS_ECHEC;
        if (m == coup_tueur_1[ply]) {
            score_tueur_1[ply]++;
        } else if (m == coup_tueur_2[ply]) {
            score_tueur_2[ply]++;
        } else {
            coup_tueur_2[ply] = m;
            score_tueur_2[ply] = 1;
        }
        if (score_tueur_2[ply] > score_tueur_1[ply]) {
            const Coup c = coup_tueur_1[ply];
            coup_tueur_1[ply] = coup_tueur_2[ply];
            coup_tueur_2[ply] = c;
            const int s = score_tueur_1[ply];
            score_tueur_1[ply] = score_tueur_2[ply];
            score_tueur_2[ply] = s;
        }
    }
    // Quiet moves, non-capturing promotions and en passant: the target is empty again.
    if (plateau[arrivee(coup)] == 0) {
        std::int32_t& h = historique[camp][depart(coup) + 64 * arrivee(coup)];
        const std::int64_t somme = std::int64_t(h) + std::int64_t(profondeur) * profondeur;
        h = somme > 2147483647 ? 2147483647 : std::int32_t(somme);
    }
}

void efface_tueurs() {
    for (int p = 0; p < PLY_MAX; p++) {
        coup_tueur_1[p] = coup_tueur_2[p] = 0;
        score_tueur_1[p] = score_tueur_2[p] = 0;
    }
}

void vieillit_historique() {
    for (auto& camp : historique)
        for (auto& h : camp) h /= 8;
}

void efface_historique() { std::memset(historique, 0, sizeof historique); }

void efface_compteurs_recherche() {
    noeuds = 0;
    succes_tb = 0;
    noeuds_recherche = noeuds_quiescence = 0;
    sondes_tb = 0;
    coupures_beta = coupures_premier_coup = 0;
    essais_coup_nul = coupures_coup_nul = 0;
    extensions_echecs = extensions_recaptures = extensions_coup_unique = extensions_menace_mat = 0;
    extensions_singulieres = extensions_securite_roi = 0;
}
