#include "search/echange.h"
#include "search/quiescence.h"
#include "search/selection.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/legalite.h"
#include "eval/evaluation.h"
#include "platform/interface.h"
#include "search/limites.h"
#include "search/racine.h"
#include "search/fil.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Stable sort of the list [debut, fin) with its scores, best first. Equal scores
// keep generation order, which is part of the move order. A stable order is
// unique, so this insertion sort gives exactly the bubble sort's result, with
// fewer moves of the data.
void trie_liste(Fil& fil, int debut, int fin) {
    Coup* coups = fil.pos.pile_coups + debut;
    int* scores = fil.sel.scores_coups;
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

inline int note_historique(Fil& fil, int camp, Coup m) {
    return fil.rech.historique[camp][depart(m) + 64 * arrivee(m)];
}

// Phase 2: captures, scored by gain then exchange; those that do not lose count as good.
void prepare_captures(Fil& fil, int camp, int ply) {
    EtatSelection& e = fil.sel.etat_selection[ply];
    const int debut = fil.pos.debut_coups[ply];
    const int fin = borne_liste(debut, genere_captures(fil.pos, ply, camp, debut));
    fil.pos.debut_coups[ply + 1] = fin;
    const Coup hash = fil.rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
    e.bonnes_captures = 0;
    for (int i = debut; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        int s;
        if (m == hash || m == e.coup_pv) {
            fil.pos.pile_coups[i] = 0;  // already handed out
            s = -INFINI;
        } else {
            s = valeur_echange[prise(m)] - valeur_echange[piece(m)];
            if (s <= 0) s = echange_statique(fil.pos, depart(m), arrivee(m), camp);
        }
        fil.sel.scores_coups[i - debut] = s;
        if (s >= 0) e.bonnes_captures++;
    }
    trie_liste(fil, debut, fin);
    e.curseur = debut;
}

// Phase 7 and 8: the quiet move (or losing capture) with the best history, from the cursor on.
int meilleur_historique(Fil& fil, int camp, int ply) {
    const EtatSelection& e = fil.sel.etat_selection[ply];
    int choix = -1;
    int meilleure = -1;
    for (int i = e.curseur; i < fil.pos.debut_coups[ply + 1]; i++) {
        const Coup m = fil.pos.pile_coups[i];
        if (m == 0) continue;
        const int h = note_historique(fil, camp, m);
        if (h > meilleure) {
            meilleure = h;
            choix = i;
        }
    }
    return choix;
}

// Phase 7: moves already handed out leave the list.
void retire_deja_joues(Fil& fil, int ply) {
    const EtatSelection& e = fil.sel.etat_selection[ply];
    const Coup hash = fil.rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
    for (int i = e.curseur; i < fil.pos.debut_coups[ply + 1]; i++) {
        const Coup m = fil.pos.pile_coups[i];
        if (m != 0 &&
            (m == hash || m == fil.rech.coup_tueur_1[ply] || m == fil.rech.coup_tueur_2[ply] || m == e.coup_pv))
            fil.pos.pile_coups[i] = 0;
    }
}

inline Coup prend(Fil& fil, int i) {
    const Coup m = fil.pos.pile_coups[i];
    fil.pos.pile_coups[i] = 0;
    return m;
}

// Phases 4 and 5: a killer that has not been handed out and can be played here.
inline bool tueur_jouable(Fil& fil, int camp, int ply, Coup tueur) {
    return tueur != (fil.rech.coup_hash[ply] & MASQUE_SANS_ECHEC) && tueur != fil.sel.etat_selection[ply].coup_pv &&
           coup_possible(fil.pos, ply, camp, tueur);
}

}  // namespace

Coup selection_coup(Fil& fil, int camp, int ply, int index) {
    EtatSelection& e = fil.sel.etat_selection[ply];
    switch (e.phase) {
    case PHASE_HASH: {
        fil.pos.debut_coups[ply + 1] = fil.pos.debut_coups[ply];
        e.phase = PHASE_PV;
        e.coup_pv = 0;
        const Coup hash = fil.rech.coup_hash[ply] & MASQUE_SANS_ECHEC;
        if (hash != 0 && coup_possible(fil.pos, ply, camp, hash)) return hash;
    }
        [[fallthrough]];
    case PHASE_PV: {
        e.phase = PHASE_CAPTURES;
        fil.pos.debut_coups[ply + 1] = fil.pos.debut_coups[ply];
        const Coup m = fil.racine.pv_precedente[ply] & MASQUE_SANS_ECHEC;
        if (fil.rech.suivi_pv && m != 0 && m != (fil.rech.coup_hash[ply] & MASQUE_SANS_ECHEC) &&
            coup_possible(fil.pos, ply, camp, m)) {
            e.coup_pv = m;
            return m;
        }
    }
        [[fallthrough]];
    case PHASE_CAPTURES:
        e.phase = PHASE_BONNES_CAPTURES;
        prepare_captures(fil, camp, ply);
        [[fallthrough]];
    case PHASE_BONNES_CAPTURES:
        if (e.bonnes_captures > 0) {
            e.bonnes_captures--;
            return prend(fil, e.curseur++);
        }
        [[fallthrough]];
    case PHASE_TUEUR_1:
        if (tueur_jouable(fil, camp, ply, fil.rech.coup_tueur_1[ply])) {
            e.phase = PHASE_TUEUR_2;
            return fil.rech.coup_tueur_1[ply];
        }
        [[fallthrough]];
    case PHASE_TUEUR_2:
        if (tueur_jouable(fil, camp, ply, fil.rech.coup_tueur_2[ply])) {
            e.phase = PHASE_CALMES;
            return fil.rech.coup_tueur_2[ply];
        }
        [[fallthrough]];
    case PHASE_CALMES: {
        const int debut = fil.pos.debut_coups[ply];
        const int fin = fil.pos.debut_coups[ply + 1];
        fil.pos.debut_coups[ply + 1] = borne_liste(debut, genere_coups_calmes(fil.pos, ply, camp, fin));
    }
        [[fallthrough]];
    case PHASE_HISTORIQUE: {
        retire_deja_joues(fil, ply);
        e.compte = 4;
        const int i = meilleur_historique(fil, camp, ply);
        if (i >= 0) {
            e.phase = PHASE_HISTORIQUE_SUITE;
            return prend(fil, i);
        }
        e.phase = PHASE_RESTE;
        break;
    }
    case PHASE_HISTORIQUE_SUITE: {
        const int i = meilleur_historique(fil, camp, ply);
        if (i >= 0) {
            if (--e.compte == 1) e.phase = PHASE_RESTE;
            return prend(fil, i);
        }
        e.phase = PHASE_RESTE;
        break;
    }
    case PHASE_RESTE:
        break;
    case PHASE_RACINE: {
        const int taille = fil.pos.debut_coups[1] - fil.pos.debut_coups[0] - fil.racine.premiere_ligne;
        return index < taille ? fil.pos.pile_coups[fil.pos.debut_coups[0] + fil.racine.premiere_ligne + index] : 0;
    }
    default:
        return 0;
    }
    // Phase 9: what is left, in list order. Every slot before the cursor is empty.
    const int fin = fil.pos.debut_coups[ply + 1];
    while (e.curseur < fin) {
        const Coup m = fil.pos.pile_coups[e.curseur];
        if (m != 0) return prend(fil, e.curseur);
        e.curseur++;
    }
    return 0;
}

namespace {

// Squares where a move other than the king's can answer the check: the checker's
// square and those between it and the king. Nothing for a double check.
Bitboard parades_echec(Fil& fil, int camp) {
    const int roi = fil.pos.case_roi[camp];
    const Bitboard echecs = attaquants(fil.pos, roi) & fil.pos.occupation[camp ^ 1];
    if (echecs == 0) return ~Bitboard(0);  // not in check after all: test every move
    if (echecs & (echecs - 1)) return 0;
    const int c = premiere_case(echecs);
    return masque_case[c] | (direction[roi][c] ? entre[roi][c] : 0);
}

// Legality of m for camp, which is in check, read off the board without making it. A
// move of another piece that neither takes the checker nor blocks its line leaves the
// check standing; one that does, from a square off the king's lines, uncovers nothing.
// En passant can take a checking pawn off another square.
bool evasion_legale(Fil& fil, int camp, const Legalite& l, Coup m, Bitboard parades) {
    const bool en_passant = piece(m) == PION && prise(m) && fil.pos.plateau[arrivee(m)] == 0;
    if (piece(m) != ROI && !en_passant) {
        if (!(parades & masque_case[arrivee(m)])) return false;
        if (!direction[l.roi][depart(m)]) return true;
    }
    return coup_legal_sur_plateau(fil.pos, camp, l, m);
}

}  // namespace

Coup selection_coup_echec(Fil& fil, int camp, int ply, int index) {
    EtatSelection& e = fil.sel.etat_selection[ply];
    if (e.phase == PHASE_CALMES) {
        e.phase = PHASE_RESTE;
        const int debut = fil.pos.debut_coups[ply];
        const int fin = borne_liste(debut, genere_coups(fil.pos, camp, ply));
        const Bitboard parades = parades_echec(fil, camp);
        // In check (or taken to be): every move the quick rule leaves is tested on the board.
        const Legalite legalite{fil.pos.case_roi[camp], true, 0};
        int illegaux = 0;
        for (int i = debut; i < fin; i++) {
            const Coup m = fil.pos.pile_coups[i];
            const int cible = std::abs(fil.pos.plateau[arrivee(m)]);
            int s;
            if (!evasion_legale(fil, camp, legalite, m, parades)) {
                s = -INFINI;
                illegaux++;
            } else if (promotion(m)) {
                s = valeur_echange[promotion(m)];
            } else if (cible != 0) {
                s = prise(m) < piece(m) ? echange_statique(fil.pos, depart(m), arrivee(m), camp)
                                        : valeur_echange[prise(m)] - piece(m);
            } else {
                s = 0;
            }
            fil.sel.scores_coups[i - debut] = s;
        }
        trie_liste(fil, debut, fin);
        // Illegal moves sorted to the bottom: cut them off, so only evasions remain.
        fil.pos.debut_coups[ply + 1] = fin - illegaux;
    }
    if (e.phase != PHASE_RESTE) return 0;
    const int i = fil.pos.debut_coups[ply] + index;
    return i < fil.pos.debut_coups[ply + 1] ? fil.pos.pile_coups[i] : 0;
}

int nombre_evasions(Fil& fil, int ply) { return fil.pos.debut_coups[ply + 1] - fil.pos.debut_coups[ply]; }

namespace {

// In quiescence's list: the score beside this move is only an upper bound (the value of
// the piece taken), its exchange not yet counted. Most nodes cut off after one or two
// captures, so most exchanges are never needed.
constexpr Coup NOTE_BORNE = 1u << 31;
// The score of a move already handed out: below any score.
constexpr int NOTE_DONNE = std::numeric_limits<int>::min();

}  // namespace

Coup selection_coup_quiescence(Fil& fil, int camp, int ply, int seuil) {
    EtatSelection& e = fil.sel.etat_selection[ply];
    Coup* coups = fil.pos.pile_coups;
    int* notes = fil.sel.notes_pile;
    const int debut = fil.pos.debut_coups[ply];
    if (e.phase == PHASE_CAPTURES) {
        e.phase = PHASE_BONNES_CAPTURES;
        const int fin = borne_liste(debut, genere_captures(fil.pos, ply, camp, debut));
        for (int i = debut; i < fin; i++) {
            const Coup m = coups[i];
            const int gain = valeur_echange[prise(m)];
            int s;
            if (promotion(m)) {
                s = valeur_echange[promotion(m)];
            } else if (gain < seuil) {
                s = -1;  // cannot lift the score to alpha
            } else {
                // The exchange never wins more than the piece taken.
                s = gain;
                if (piece(m) >= prise(m)) coups[i] = m | NOTE_BORNE;
            }
            notes[i] = s;
        }
        fil.pos.debut_coups[ply + 1] = fin;
    } else if (e.phase != PHASE_BONNES_CAPTURES) {
        ecrit_interface("ERREUR : Phase inconnu dans selection_coup_quiescence\n");
        return 0;
    }
    // The best score left, the first in generation order among equals: what a stable sort
    // would put next. A bound on top is replaced by its exchange and the search goes on; an
    // exact score on top is the answer, as nothing below it could overtake it.
    const int fin = fil.pos.debut_coups[ply + 1];
    for (;;) {
        int choix = -1, meilleure = NOTE_DONNE;
        for (int i = debut; i < fin; i++)
            if (notes[i] > meilleure) {
                meilleure = notes[i];
                choix = i;
            }
        if (meilleure < 0) return 0;  // only losing captures left, or none
        const Coup m = coups[choix];
        if (m & NOTE_BORNE) {
            coups[choix] = m & ~NOTE_BORNE;
            notes[choix] = echange_statique(fil.pos, depart(m), arrivee(m), camp);
            continue;
        }
        notes[choix] = NOTE_DONNE;
        return m;
    }
}
