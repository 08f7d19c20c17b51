#include "search/recherche.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/legalite.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/recherche_partagee.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/limites.h"
#include "search/racine.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"
#include "search/fil.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

std::atomic<int> arret_recherche{0};

namespace {

// Value class of a captured piece, by absolute type: what the recapture rule compares.

// A line that ends here with nothing after it.
inline void termine_ligne(Fil& fil, int ply, int type) {
    fil.rech.longueur_pv[ply] = ply;
    fil.rech.type_noeud[ply] = type;
    fil.rech.pv[ply][0] = COUP_VIDE;
}

// Tablebase step: 1 and the score when the tables know the position.
inline int sonde_finale(Fil& fil, int camp, int ply, int* score) {
    if (tb_pieces_max == 0 || ply == 0) return 0;
    if (ply != 1 && !(fil.rech.coup_courant[ply - 1] & MASQUE_PRISE_OU_PROMOTION)) return 0;
    const int hommes = compte_bits(fil.pos.occupation[BLANC] | fil.pos.occupation[NOIR]);
    if (hommes > 5) return 0;
    fil.compteurs.sondes_tb++;
    // Syzygy beside Gaviota (tablebases/syzygy.h): the Syzygy result stands, and
    // Gaviota's mate distance only refines a win or a loss that Syzygy confirms.
    int wdl = TB_ECHEC;
    if (hommes <= syzygy_cardinalite) wdl = sonde_wdl(position_syzygy_recherche(fil.pos, camp, ply));
    if (wdl != TB_ECHEC && score_wdl(wdl, ply) == 0) {
        fil.compteurs.succes_tb++;
        termine_ligne(fil, ply, NOEUD_TABLES_FINALES);
        *score = 0;
        return 1;
    }
    int s;
    if (!sonde_tables_finales(fil.pos, camp, &s) || (wdl != TB_ECHEC && (s > 0) - (s < 0) != (wdl > 0) - (wdl < 0))) {
        if (wdl == TB_ECHEC) return 0;
        s = score_wdl(wdl, ply) + (wdl > 0 ? ply : -ply);  // Syzygy alone; moved by the ply below
    }
    fil.compteurs.succes_tb++;
    termine_ligne(fil, ply, NOEUD_TABLES_FINALES);
    *score = s > 0 ? s - ply : s < 0 ? s + ply : 0;
    return 1;
}

// What a tablebase result that does not settle a node still says of it: a win is a
// floor no line may score below, a loss a ceiling no line may score above. Between
// them the search goes on, for a mate or for the best line.
struct BornesTables {
    int plancher = -INFINI;
    int plafond = INFINI;
};

// The Syzygy step (tablebases/syzygy.h). Right after a capture or a pawn move (the
// fifty-move count is then 0, as WDL values assume), with no castling right, few
// enough men and a depth of at least SyzygyProbeDepth plies (a node of this search
// has at least one ply to go): the WDL value bounds the node and goes to the table.
inline int sonde_syzygy(Fil& fil, int camp, int profondeur, int ply, int alpha, int beta, int* score,
                        BornesTables& bornes) {
    if (syzygy_cardinalite == 0 || ply == 0) return 0;
    const Coup dernier = fil.rech.coup_courant[ply - 1];
    if (dernier == COUP_VIDE || (!prise(dernier) && piece(dernier) != PION)) return 0;
    if (compte_bits(fil.pos.occupation[BLANC] | fil.pos.occupation[NOIR]) > syzygy_cardinalite) return 0;
    if (profondeur / UN_PLY + 1 < syzygy_profondeur_sonde) return 0;
    const PositionSyzygy p = position_syzygy_recherche(fil.pos, camp, ply);
    if (p.roques) return 0;
    fil.compteurs.sondes_tb++;
    const int wdl = sonde_wdl(p);
    if (wdl == TB_ECHEC) return 0;
    fil.compteurs.succes_tb++;
    // A win is a lower bound (a mate may come sooner), a loss an upper one, a draw exact.
    const int v = score_wdl(wdl, ply);
    if (v > 0 && v < beta) {
        bornes.plancher = v;
        return 0;
    }
    if (v < 0 && v > alpha) {
        bornes.plafond = v;
        return 0;
    }
    stocke_hash(fil.pos, camp, v == 0 ? -INFINI : alpha, v == 0 ? INFINI : beta, v, 0, profondeur, ply, 0);
    termine_ligne(fil, ply, NOEUD_TABLES_FINALES);
    *score = v;
    return 1;
}

// Clock, node budget and input, every periode_scrutation nodes (counted at the top
// of recherche and in quiescence, so that every node counts).
inline void scrute(Fil& fil) {
    if (fil.rech.compte_scrutation >= 0) return;
    fil.rech.compte_scrutation = fil.rech.periode_scrutation;
    publie_noeuds(fil);
    // The clock, the budget and the input are the main thread's.
    if (!fil_principal(fil)) return;
    if (temps_depasse(fil, PointArret::NOEUD)) arret_recherche = 1;
    scrute_budget_noeuds(fil);
    const Crochets& c = fil.recherche.crochets;
    if (c.traite_commande && entree_en_attente()) c.traite_commande();
}

// The child of the move just made: full-width above the horizon, quiescence below.
inline int cherche_enfant(Fil& fil, int camp, int profondeur, int ply, int alpha, int beta, bool echec) {
    if (profondeur < 0) {
        fil.rech.ply_horizon = ply + 1;
        return -quiescence(fil, camp ^ 1, ply + 1, -beta, -alpha);
    }
    return -recherche(fil, camp ^ 1, profondeur, ply + 1, -beta, -alpha, echec);
}

// The child's line becomes this node's, behind the move just searched.
inline void remonte_pv(Fil& fil, int ply) {
    fil.rech.type_noeud[ply] = fil.rech.type_noeud[ply + 1];
    fil.rech.longueur_pv[ply] = fil.rech.longueur_pv[ply + 1];
    fil.rech.pv[ply][0] = fil.rech.coup_courant[ply];
    for (int j = ply + 1; j < fil.rech.longueur_pv[ply + 1]; j++)
        fil.rech.pv[ply][j - ply] = fil.rech.pv[ply + 1][j - ply - 1];
}

inline Coup prochain_coup(Fil& fil, int camp, int ply, int index, bool en_echec) {
    if (ply == 0) return selection_coup(fil, camp, ply, index);
    if (en_echec) return selection_coup_echec(fil, camp, ply, index);
    return selection_coup(fil, camp, ply, index);
}

// Transposition table: fills the hash move and the mate-threat flag, narrows the
// window. True when the entry settles the node, its score in *score.
inline bool consulte_table(Fil& fil, NoeudSelectif& n, int& alpha, int& beta, int* score) {
    const int ply = n.ply;
    int h = 0;
    std::uint32_t coup_table = 0;
    int menace = 0;
    n.resultat_hash = sonde_hash(fil.pos, n.camp, beta, n.profondeur, ply, h, coup_table, menace);
    fil.rech.coup_hash[ply] = coup_table;
    n.menace_mat = menace != 0;
    bool coupe = n.resultat_hash == HASH_EXACT;
    if (n.resultat_hash == HASH_BORNE_INF && h >= alpha) alpha = h;
    if (n.resultat_hash == HASH_BORNE_SUP && h <= beta) beta = h;
    if (alpha >= beta) coupe = true;
    if (!coupe) return false;
    fil.rech.longueur_pv[ply] = ply;
    fil.rech.type_noeud[ply] = NOEUD_TABLE;
    fil.rech.pv[ply][0] = fil.rech.coup_hash[ply];
    *score = h;
    return true;
}

// What the root does with a move about to be searched.
enum class DebutCoupRacine {
    CHERCHE,
    DEJA_FAIT,  // searched in this pass already: skipped
    ARRET,      // the clock says stop
};

inline DebutCoupRacine debut_coup_racine(Fil& fil, int rang) {
    EnregistrementRacine& r = fil.racine.enregistrements_racine[fil.racine.premiere_ligne + rang];
    if (r.fait) return DebutCoupRacine::DEJA_FAIT;
    r.fait = true;
    r.noeuds_coup = 0;
    if (fil_principal(fil) && temps_depasse(fil, PointArret::RACINE)) {
        arret_recherche = 1;
        return DebutCoupRacine::ARRET;
    }
    return DebutCoupRacine::CHERCHE;
}

// A new best root move: it goes to the front of the list, and the interface hears of it.
inline void nouveau_meilleur_racine(Fil& fil, int rang, int camp, int v, int alpha_initial, int beta) {
    fil.rech.score_racine = v;
    fil.racine.profondeur_pv = fil.racine.iteration;
    place_en_tete_racine(fil, fil.racine.premiere_ligne + rang);
    fil.racine.enregistrements_racine[fil.racine.premiere_ligne].fait = true;
    fil.racine.enregistrements_racine[fil.racine.premiere_ligne].changements++;
    complete_pv(fil, 0, camp);
    // Several lines are shown together once each iteration has found them all.
    if (!fil_principal(fil) || fil.recherche.nombre_lignes > 1) return;
    const char marque = v <= alpha_initial ? '-' : v >= beta ? '+' : ':';
    fil.recherche.crochets.affiche_ligne_pv(fil, fil.racine.iteration, v, marque);
}

// The child of move m (already made): the first legal move gets the whole window,
// the others a null window first and the whole window only when they beat alpha.
// True when the root's clock stopped the search before a re-search.
inline bool cherche_coup(Fil& fil, int camp, int nd, int ply, int legaux, int alpha, int beta, bool echec, int* v) {
    if (legaux == 1) {
        *v = cherche_enfant(fil, camp, nd, ply, alpha, beta, echec);
        return false;
    }
    *v = cherche_enfant(fil, camp, nd, ply, alpha, alpha + 1, echec);
    if (*v > alpha && *v < beta) {
        if (ply == 0 && fil_principal(fil) && temps_depasse(fil, PointArret::RACINE)) {
            arret_recherche = 1;
            return true;
        }
        *v = cherche_enfant(fil, camp, nd, ply, alpha, beta, echec);
    }
    return false;
}

// A node without a legal move: mated when in check, else stalemate.
inline int sans_coup_legal(Fil& fil, int ply, bool en_echec) {
    fil.rech.longueur_pv[ply] = ply;
    if (en_echec) {
        fil.rech.type_noeud[ply] = NOEUD_NORMAL;
        return ply - MAT;
    }
    fil.rech.type_noeud[ply] = NOEUD_PAT;
    return 0;
}

}  // namespace

int recherche(Fil& fil, int camp, int profondeur, int ply, int alpha, int beta, bool en_echec) {
    fil.compteurs.noeuds++;
    fil.compteurs.noeuds_recherche++;
    if (ply > fil.compteurs.ply_atteint) fil.compteurs.ply_atteint = ply;
    fil.rech.compte_scrutation--;
    if (ply + 1 >= PLY_MAX) {
        // The line must still end here, so a parent never copies a stale row.
        fil.rech.longueur_pv[ply] = ply;
        fil.rech.type_noeud[ply] = NOEUD_NORMAL;
        return beta;
    }
    fil.selectif.drapeaux_extension[ply + 1] = 0;
    NoeudSelectif n{camp, profondeur, ply, alpha, alpha, beta, en_echec, HASH_ABSENT, 0, 0};

    if (ply > 0 && test_repetition(fil) == Repetition::DEJA_VUE) {
        termine_ligne(fil, ply, NOEUD_REPETITION);
        return 0;
    }
    int score;
    if (sonde_finale(fil, camp, ply, &score)) return score;
    fil.rech.coup_hash[ply] = 0;
    if (ply > 0 && consulte_table(fil, n, alpha, beta, &score)) return score;
    BornesTables bornes;
    if (sonde_syzygy(fil, camp, profondeur, ply, alpha, beta, &score, bornes)) return score;
    if (bornes.plancher > alpha) alpha = bornes.plancher;
    n.alpha = alpha;
    n.beta = beta;

    scrute(fil);
    if (arret_recherche) return 0;

    fil.selectif.danger_roi_ply[camp][ply] = INFINI;
    if (essaie_coup_nul(fil, n, &score)) return score;
    if (approfondissement_interne(fil, n)) return 0;
    teste_singulier(fil, n);
    if (arret_recherche) return 0;

    demarre_selection(fil, ply, ply == 0 ? PHASE_RACINE : en_echec ? PHASE_CALMES : PHASE_HASH);
    int meilleur = -INFINI;
    Coup meilleur_coup = 0;
    int index = 0;
    int coups_cherches = 0;  // skipped root moves count as searched
    int legaux = 0;
    Coup m;
    while ((m = prochain_coup(fil, camp, ply, index, en_echec)) != 0) {
        const int rang = index++;
        const std::int64_t noeuds_avant = fil.compteurs.noeuds;
        if (ply == 0) {
            const DebutCoupRacine r = debut_coup_racine(fil, rang);
            if (r == DebutCoupRacine::DEJA_FAIT) {
                coups_cherches++;
                continue;
            }
            if (r == DebutCoupRacine::ARRET) return 0;
        }
        fil.rech.valeur_capture[ply] = classe_capture[std::abs(fil.pos.plateau[arrivee(m)])];
        fil.rech.promotion_jouee[ply] = promotion(m);
        joue_coup(fil.pos, camp, ply, m);
        precharge_hash(fil.pos, camp ^ 1);
        // Evasions come legal from their picker; anything else is tested here.
        if (!en_echec && roi_expose_apres(fil.pos, camp, m)) {
            dejoue_coup(fil.pos, camp, ply, m);
            continue;
        }
        legaux++;
        coups_cherches++;
        fil.selectif.drapeaux_extension[ply] &= EXT_ECHEC;
        if (ply == 0 && fil_principal(fil)) fil.recherche.crochets.affiche_coup_courant(m, legaux);
        if (legaux == 2) {
            fil.rech.suivi_pv = false;
            if (ply == 0) fil.racine.premier_coup_racine = false;
        }
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp ^ 1], camp)) m |= DRAPEAU_ECHEC;
        fil.rech.coup_courant[ply] = m;
        const int nd = profondeur - UN_PLY + extension(fil, n, m);

        int v;
        const bool arret = cherche_coup(fil, camp, nd, ply, legaux, alpha, beta, donne_echec(m), &v);
        dejoue_coup(fil.pos, camp, ply, m & MASQUE_SANS_ECHEC);
        if (arret) return 0;
        if (ply == 0)
            fil.racine.enregistrements_racine[fil.racine.premiere_ligne + rang].noeuds_coup =
                std::uint32_t(fil.compteurs.noeuds - noeuds_avant);
        if (arret_recherche) return 0;

        if (v > meilleur) {
            remonte_pv(fil, ply);
            meilleur_coup = m;
            meilleur = v;
            if (ply == 0) nouveau_meilleur_racine(fil, rang, camp, v, n.alpha_initial, beta);
        }
        // A first root move below the window: the root widens it at once.
        if (ply == 0 && meilleur <= n.alpha_initial && !fil.racine.fenetre_ouverte) return meilleur;
        if (meilleur > alpha) alpha = meilleur;
        if (meilleur >= beta) {
            fil.compteurs.coupures_beta++;
            if (legaux == 1) fil.compteurs.coupures_premier_coup++;
            break;
        }
    }

    if (coups_cherches && meilleur > -INFINI)
        met_a_jour_historique(fil, camp, ply, profondeur, meilleur_coup);
    // The tables' bounds: a won node no line lifted above its floor keeps the table's score
    // and line, and a lost one never scores above the loss.
    // Either goes to the table as a bound, never as an exact score: a deeper search may
    // still prove a mate, for the winner or against the loser.
    int beta_table = beta, alpha_table = n.alpha_initial;
    if (coups_cherches && meilleur < bornes.plancher) {
        meilleur = beta_table = bornes.plancher;
        termine_ligne(fil, ply, NOEUD_TABLES_FINALES);
    } else if (coups_cherches && meilleur > bornes.plafond) {
        meilleur = alpha_table = bornes.plafond;
    }
    if (ply > 0 && coups_cherches)
        stocke_hash(fil.pos, camp, alpha_table, beta_table, meilleur, meilleur_coup & MASQUE_SANS_ECHEC, profondeur,
                    ply, n.menace_mat);
    if (coups_cherches == 0) return sans_coup_legal(fil, ply, en_echec);
    return meilleur;
}

Repetition test_repetition(Fil& fil) {
    if (fil.pos.indice_historique - fil.pos.debut_repetitions > 100) return Repetition::CINQUANTE_COUPS;
    // The same side to move, back to the last irreversible move.
    const int vues = repetitions(fil.pos.cles_historique, fil.pos.cle_position, fil.pos.indice_historique - 2,
                                 fil.pos.debut_repetitions, 1);
    return vues ? Repetition::DEJA_VUE : Repetition::AUCUNE;
}

// Fail-low nodes teach the ordering too, through their best bound.
void met_a_jour_historique(Fil& fil, int camp, int ply, int profondeur, Coup coup) {
    if (!(coup & MASQUE_PRISE_OU_PROMOTION)) {
        const Coup m = coup & MASQUE_SANS_ECHEC;
        if (m == fil.rech.coup_tueur_1[ply]) {
            fil.rech.score_tueur_1[ply]++;
        } else if (m == fil.rech.coup_tueur_2[ply]) {
            fil.rech.score_tueur_2[ply]++;
        } else {
            fil.rech.coup_tueur_2[ply] = m;
            fil.rech.score_tueur_2[ply] = 1;
        }
        if (fil.rech.score_tueur_2[ply] > fil.rech.score_tueur_1[ply]) {
            const Coup c = fil.rech.coup_tueur_1[ply];
            fil.rech.coup_tueur_1[ply] = fil.rech.coup_tueur_2[ply];
            fil.rech.coup_tueur_2[ply] = c;
            const int s = fil.rech.score_tueur_1[ply];
            fil.rech.score_tueur_1[ply] = fil.rech.score_tueur_2[ply];
            fil.rech.score_tueur_2[ply] = s;
        }
    }
    // Quiet moves, non-capturing promotions and en passant: the target is empty again.
    if (fil.pos.plateau[arrivee(coup)] == 0) {
        std::int32_t& h = fil.rech.historique[camp][depart(coup) + 64 * arrivee(coup)];
        const std::int64_t somme = std::int64_t(h) + std::int64_t(profondeur) * profondeur;
        h = somme > 2147483647 ? 2147483647 : std::int32_t(somme);
    }
}

void efface_tueurs(Fil& fil) {
    for (int p = 0; p < PLY_MAX; p++) {
        fil.rech.coup_tueur_1[p] = fil.rech.coup_tueur_2[p] = 0;
        fil.rech.score_tueur_1[p] = fil.rech.score_tueur_2[p] = 0;
    }
}

void vieillit_historique(Fil& fil) {
    for (auto& camp : fil.rech.historique)
        for (auto& h : camp) h /= 8;
}

void efface_historique(Fil& fil) { std::memset(fil.rech.historique, 0, sizeof fil.rech.historique); }

void efface_compteurs_recherche(Fil& fil) {
    fil.compteurs.noeuds = 0;
    publie_noeuds(fil);
    fil.compteurs.succes_tb = 0;
    fil.compteurs.noeuds_recherche = fil.compteurs.noeuds_quiescence = 0;
    fil.compteurs.sondes_tb = 0;
    fil.compteurs.coupures_beta = fil.compteurs.coupures_premier_coup = 0;
    fil.compteurs.essais_coup_nul = fil.compteurs.coupures_coup_nul = 0;
    fil.compteurs.extensions_echecs = fil.compteurs.extensions_recaptures = fil.compteurs.extensions_coup_unique =
        fil.compteurs.extensions_menace_mat = false;
    fil.compteurs.extensions_singulieres = fil.compteurs.extensions_securite_roi = 0;
    fil.compteurs.ply_atteint = 0;
}
