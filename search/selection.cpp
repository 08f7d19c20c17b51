#include "search/selection.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "platform/interface.h"
#include "search/limites.h"
#include "search/racine.h"

#include <cstdint>
#include <cstdlib>

constinit PAR_FIL Selecteurs sel{};
int option_quiescence_limitee = 0;

const int valeur_echange[7] = {0, 100, 300, 300, 500, 900, INFINI};

namespace {

// Stable sort of the list [debut, fin) with its scores, best first. Equal scores
// keep generation order, which is part of the move order. A stable order is
// unique, so this insertion sort gives exactly the bubble sort's result, with
// fewer moves of the data.
void trie_liste(int debut, int fin) {
    Coup* coups = pos.pile_coups + debut;
    int* scores = sel.scores_coups;
    const int n = fin - debut;
    for (int i = 1; i < n; i++) {
        const int s = scores[i];
        const Coup c = coups[i];
        int j = i;
        for (; j > 0 && scores[j - 1] < s; j--) {
            scores[j] = scores[j - 1];
            coups[j] = coups[j - 1];
        }
        scores[j] = s;
        coups[j] = c;
    }
}

// Room left in scores_coups: a list never has more moves than this.
inline int borne_liste(int debut, int fin) { return fin - debut > 512 ? debut + 512 : fin; }

inline int note_historique(int camp, Coup m) { return rech.historique[camp][depart(m) + 64 * arrivee(m)]; }

// Phase 2: captures, scored by gain then exchange; those that do not lose count as good.
void prepare_captures(int camp, int ply) {
    EtatSelection& e = sel.etat_selection[ply];
    const int debut = pos.debut_coups[ply];
    const int fin = borne_liste(debut, genere_captures(ply, camp, debut));
    pos.debut_coups[ply + 1] = fin;
    const Coup hash = rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
    e.bonnes_captures = 0;
    for (int i = debut; i < fin; i++) {
        const Coup m = pos.pile_coups[i];
        int s;
        if (m == hash || m == e.coup_pv) {
            pos.pile_coups[i] = 0;  // already handed out
            s = -INFINI;
        } else {
            s = valeur_echange[prise(m)] - valeur_echange[piece(m)];
            if (s <= 0) s = echange_statique(depart(m), arrivee(m), camp);
        }
        sel.scores_coups[i - debut] = s;
        if (s >= 0) e.bonnes_captures++;
    }
    trie_liste(debut, fin);
    e.curseur = debut;
}

// Phase 7 and 8: the quiet move (or losing capture) with the best history, from the cursor on.
int meilleur_historique(int camp, int ply) {
    const EtatSelection& e = sel.etat_selection[ply];
    int choix = -1;
    int meilleure = -1;
    for (int i = e.curseur; i < pos.debut_coups[ply + 1]; i++) {
        const Coup m = pos.pile_coups[i];
        if (m == 0) continue;
        const int h = note_historique(camp, m);
        if (h > meilleure) {
            meilleure = h;
            choix = i;
        }
    }
    return choix;
}

// Phase 7: moves already handed out leave the list.
void retire_deja_joues(int ply) {
    const EtatSelection& e = sel.etat_selection[ply];
    const Coup hash = rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
    for (int i = e.curseur; i < pos.debut_coups[ply + 1]; i++) {
        const Coup m = pos.pile_coups[i];
        if (m != 0 && (m == hash || m == rech.coup_tueur_1[ply] || m == rech.coup_tueur_2[ply] || m == e.coup_pv))
            pos.pile_coups[i] = 0;
    }
}

inline Coup prend(int i) {
    const Coup m = pos.pile_coups[i];
    pos.pile_coups[i] = 0;
    return m;
}

// Phases 4 and 5: a killer that has not been handed out and can be played here.
inline bool tueur_jouable(int camp, int ply, Coup tueur) {
    return tueur != (rech.coup_hash[ply] & MASQUE_SANS_ECHEC) && tueur != sel.etat_selection[ply].coup_pv &&
           coup_possible(ply, camp, tueur);
}

}  // namespace

Coup selection_coup(int camp, int ply, int index) {
    EtatSelection& e = sel.etat_selection[ply];
    switch (e.phase) {
    case PHASE_HASH: {
        pos.debut_coups[ply + 1] = pos.debut_coups[ply];
        e.phase = PHASE_PV;
        e.coup_pv = 0;
        const Coup hash = rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
        if (hash != 0 && coup_possible(ply, camp, hash)) return hash;
    }
        [[fallthrough]];
    case PHASE_PV: {
        e.phase = PHASE_CAPTURES;
        pos.debut_coups[ply + 1] = pos.debut_coups[ply];
        const Coup m = racine.pv_precedente[ply] & MASQUE_SANS_ECHEC;
        if (rech.suivi_pv && m != 0 && m != (rech.coup_hash[ply] & MASQUE_SANS_ECHEC) && coup_possible(ply, camp, m)) {
            e.coup_pv = m;
            return m;
        }
    }
        [[fallthrough]];
    case PHASE_CAPTURES:
        e.phase = PHASE_BONNES_CAPTURES;
        prepare_captures(camp, ply);
        [[fallthrough]];
    case PHASE_BONNES_CAPTURES:
        if (e.bonnes_captures > 0) {
            e.bonnes_captures--;
            return prend(e.curseur++);
        }
        [[fallthrough]];
    case PHASE_TUEUR_1:
        if (tueur_jouable(camp, ply, rech.coup_tueur_1[ply])) {
            e.phase = PHASE_TUEUR_2;
            return rech.coup_tueur_1[ply];
        }
        [[fallthrough]];
    case PHASE_TUEUR_2:
        if (tueur_jouable(camp, ply, rech.coup_tueur_2[ply])) {
            e.phase = PHASE_CALMES;
            return rech.coup_tueur_2[ply];
        }
        [[fallthrough]];
    case PHASE_CALMES: {
        const int debut = pos.debut_coups[ply];
        const int fin = pos.debut_coups[ply + 1];
        pos.debut_coups[ply + 1] = borne_liste(debut, genere_coups_calmes(ply, camp, fin));
    }
        [[fallthrough]];
    case PHASE_HISTORIQUE: {
        retire_deja_joues(ply);
        e.compte = 4;
        const int i = meilleur_historique(camp, ply);
        if (i >= 0) {
            e.phase = PHASE_HISTORIQUE_SUITE;
            return prend(i);
        }
        e.phase = PHASE_RESTE;
        break;
    }
    case PHASE_HISTORIQUE_SUITE: {
        const int i = meilleur_historique(camp, ply);
        if (i >= 0) {
            if (--e.compte == 1) e.phase = PHASE_RESTE;
            return prend(i);
        }
        e.phase = PHASE_RESTE;
        break;
    }
    case PHASE_RESTE:
        break;
    case PHASE_RACINE: {
        const int taille = pos.debut_coups[1] - pos.debut_coups[0] - racine.premiere_ligne;
        return index < taille ? pos.pile_coups[pos.debut_coups[0] + racine.premiere_ligne + index] : 0;
    }
    default:
        return 0;
    }
    // Phase 9: what is left, in list order. Every slot before the cursor is empty.
    const int fin = pos.debut_coups[ply + 1];
    while (e.curseur < fin) {
        const Coup m = pos.pile_coups[e.curseur];
        if (m != 0) return prend(e.curseur);
        e.curseur++;
    }
    return 0;
}

namespace {

// Squares where a move other than the king's can answer the check: the checker's
// square and those between it and the king. Nothing for a double check.
Bitboard parades_echec(int camp) {
    const int roi = pos.case_roi[camp];
    const Bitboard echecs = attaquants(roi) & pos.occupation[camp ^ 1];
    if (echecs == 0) return ~Bitboard(0);  // not in check after all: test every move
    if (echecs & (echecs - 1)) return 0;
    const int c = premiere_case(echecs);
    return masque_case[c] | (direction[roi][c] ? entre[roi][c] : 0);
}

// Legality of m for camp, which is in check. A move of another piece that neither
// takes the checker nor blocks its line leaves the check standing, so it needs no
// make and unmake; en passant can take a checking pawn off another square.
bool evasion_legale(int camp, int ply, Coup m, Bitboard parades) {
    const bool en_passant = piece(m) == PION && prise(m) && pos.plateau[arrivee(m)] == 0;
    if (piece(m) != ROI && !en_passant && !(parades & masque_case[arrivee(m)])) return false;
    joue_coup(camp, ply, m);
    const bool legal = !case_attaquee(pos.case_roi[camp], camp ^ 1);
    dejoue_coup(camp, ply, m);
    return legal;
}

}  // namespace

Coup selection_coup_echec(int camp, int ply, int index) {
    EtatSelection& e = sel.etat_selection[ply];
    if (e.phase == PHASE_CALMES) {
        e.phase = PHASE_RESTE;
        const int debut = pos.debut_coups[ply];
        const int fin = borne_liste(debut, genere_coups(camp, ply));
        const Bitboard parades = parades_echec(camp);
        int illegaux = 0;
        for (int i = debut; i < fin; i++) {
            const Coup m = pos.pile_coups[i];
            const int cible = std::abs(pos.plateau[arrivee(m)]);
            int s;
            if (!evasion_legale(camp, ply, m, parades)) {
                s = -INFINI;
                illegaux++;
            } else if (promotion(m)) {
                s = valeur_echange[promotion(m)];
            } else if (cible != 0) {
                s = prise(m) < piece(m) ? echange_statique(depart(m), arrivee(m), camp)
                                        : valeur_echange[prise(m)] - piece(m);
            } else {
                s = 0;
            }
            sel.scores_coups[i - debut] = s;
        }
        trie_liste(debut, fin);
        // Illegal moves sorted to the bottom: cut them off, so only evasions remain.
        pos.debut_coups[ply + 1] = fin - illegaux;
    }
    if (e.phase != PHASE_RESTE) return 0;
    const int i = pos.debut_coups[ply] + index;
    return i < pos.debut_coups[ply + 1] ? pos.pile_coups[i] : 0;
}

int nombre_evasions(int ply) { return pos.debut_coups[ply + 1] - pos.debut_coups[ply]; }

Coup selection_coup_quiescence(int camp, int ply, int seuil, int index) {
    EtatSelection& e = sel.etat_selection[ply];
    if (e.phase == PHASE_CAPTURES) {
        e.phase = PHASE_BONNES_CAPTURES;
        const int debut = pos.debut_coups[ply];
        const int fin = borne_liste(debut, genere_captures(ply, camp, debut));
        int rejetes = 0;
        for (int i = debut; i < fin; i++) {
            const Coup m = pos.pile_coups[i];
            const int gain = valeur_echange[prise(m)];
            int s;
            if (promotion(m))
                s = valeur_echange[promotion(m)];
            else if (gain < seuil)
                s = -1;  // cannot lift the score to alpha
            else if (piece(m) < prise(m))
                s = gain;
            else
                s = echange_statique(depart(m), arrivee(m), camp);
            sel.scores_coups[i - debut] = s;
            if (s < 0) rejetes++;
        }
        trie_liste(debut, fin);
        pos.debut_coups[ply + 1] = fin - rejetes;
    } else if (e.phase != PHASE_BONNES_CAPTURES) {
        ecrit_interface("ERREUR : Phase inconnu dans selection_coup_quiescence\n");
        return 0;
    }
    const int i = pos.debut_coups[ply] + index;
    return i < pos.debut_coups[ply + 1] ? pos.pile_coups[i] : 0;
}

int quiescence(int camp, int ply, int alpha, int beta) {
    compteurs.noeuds++;
    compteurs.noeuds_quiescence++;
    // Past the poll's count a node budget may run out inside a long capture sequence.
    if (--rech.compte_scrutation < 0 && budget_noeuds_epuise()) return 0;
    rech.type_noeud[ply] = NOEUD_NORMAL;
    rech.longueur_pv[ply] = ply;
    if (ply + 1 >= PLY_MAX) return beta;

    const int e = evaluation(camp, alpha, beta, ply);
    int meilleur = e;
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    if (option_quiescence_limitee && ply >= rech.ply_horizon + 6) return meilleur;

    const int bilan = camp == BLANC ? pos.materiel_blanc - pos.materiel_noir : pos.materiel_noir - pos.materiel_blanc;
    const int seuil = alpha - bilan - 100;
    demarre_selection(ply, PHASE_CAPTURES);
    Coup m;
    for (int index = 0; (m = selection_coup_quiescence(camp, ply, seuil, index)) != 0; index++) {
        joue_coup(camp, ply, m);
        if (case_attaquee(pos.case_roi[camp], camp ^ 1)) {
            dejoue_coup(camp, ply, m);
            continue;
        }
        rech.coup_courant[ply] = m;
        const int v = -quiescence(camp ^ 1, ply + 1, -beta, -alpha);
        dejoue_coup(camp, ply, m);
        if (arret_recherche) return 0;
        if (v > meilleur) {
            meilleur = v;
            if (meilleur > alpha) alpha = meilleur;
            if (meilleur >= beta) return meilleur;
        }
    }
    return meilleur;
}

namespace {

// The piece that `case_ote` (just removed from the exchange) was hiding on the line
// from the target: it joins in when it slides along that line, whatever its colour.
inline void ajoute_rayon_x(int case_ote, int pas, Bitboard& attaquants_case) {
    Bitboard vue;
    Bitboard glisseurs;
    switch (pas) {
    case 8: vue = vue_colonne(case_ote) & rayon_nord[case_ote]; glisseurs = pos.tours_dames; break;
    case -8: vue = vue_colonne(case_ote) & rayon_sud[case_ote]; glisseurs = pos.tours_dames; break;
    case 1: vue = vue_rangee(case_ote) & rayon_est[case_ote]; glisseurs = pos.tours_dames; break;
    case -1: vue = vue_rangee(case_ote) & rayon_ouest[case_ote]; glisseurs = pos.tours_dames; break;
    case 9: vue = attaques_fou(case_ote) & rayon_nord_est[case_ote]; glisseurs = pos.fous_dames; break;
    case -9: vue = attaques_fou(case_ote) & rayon_sud_ouest[case_ote]; glisseurs = pos.fous_dames; break;
    case 7: vue = attaques_fou(case_ote) & rayon_nord_ouest[case_ote]; glisseurs = pos.fous_dames; break;
    case -7: vue = attaques_fou(case_ote) & rayon_sud_est[case_ote]; glisseurs = pos.fous_dames; break;
    default: return;
    }
    // The view along a ray stops at its first piece, so this is that piece or nothing.
    attaquants_case |= vue & (pos.occupation[BLANC] | pos.occupation[NOIR]) & glisseurs;
}

}  // namespace

int echange_statique(int depart_case, int arrivee_case, int camp) {
    Bitboard a = attaquants(arrivee_case) & ~masque_case[depart_case];
    ajoute_rayon_x(depart_case, direction[arrivee_case][depart_case], a);

    int gain[40];
    int n = 0;
    gain[0] = valeur_echange[std::abs(pos.plateau[arrivee_case])];
    int sur_case = valeur_echange[std::abs(pos.plateau[depart_case])];
    int cote = camp ^ 1;
    int signe = -1;
    while (a && n < 39) {
        int attaquant = AUCUNE_CASE;
        int type = PION;
        for (; type <= ROI; type++) {
            const Bitboard b = a & pieces_de(cote, type);
            if (b) {
                attaquant = premiere_case(b);
                break;
            }
        }
        if (attaquant == AUCUNE_CASE) break;
        n++;
        gain[n] = gain[n - 1] + signe * sur_case;
        sur_case = valeur_echange[type];
        a &= ~masque_case[attaquant];
        ajoute_rayon_x(attaquant, direction[arrivee_case][attaquant], a);
        signe = -signe;
        cote ^= 1;
    }
    // Each side may stop capturing: the opponent keeps the lower, the side the higher.
    for (int i = n; i > 0; i--) {
        if (i & 1)
            gain[i - 1] = gain[i - 1] < gain[i] ? gain[i - 1] : gain[i];
        else
            gain[i - 1] = gain[i - 1] > gain[i] ? gain[i - 1] : gain[i];
    }
    return gain[0];
}
