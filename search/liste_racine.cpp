#include "search/racine_interne.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "search/echange.h"
#include "search/fil.h"
#include "search/limites.h"
#include "search/quiescence.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"
#include "tablebases/syzygy.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------
// The root list

void place_en_tete_racine(Fil& fil, int index) {
    if (index <= fil.racine.premiere_ligne || index >= fil.racine.nombre_coups_racine) return;
    const int base = fil.pos.debut_coups[0];
    const Coup coup = fil.pos.pile_coups[base + index];
    const EnregistrementRacine rec = fil.racine.enregistrements_racine[index];
    for (int i = index; i > fil.racine.premiere_ligne; i--) {
        fil.pos.pile_coups[base + i] = fil.pos.pile_coups[base + i - 1];
        fil.racine.enregistrements_racine[i] = fil.racine.enregistrements_racine[i - 1];
    }
    fil.pos.pile_coups[base + fil.racine.premiere_ligne] = coup;
    fil.racine.enregistrements_racine[fil.racine.premiere_ligne] = rec;
}

// Stable sort of the root moves [premier, nombre) together with their records.
template <class Avant>
static void trie_racine_depuis(Fil& fil, int premier, Avant avant) {
    int* ordre = fil.tri.ordre;
    Coup* coups = fil.tri.coups;
    EnregistrementRacine* recs = fil.tri.recs;
    const int n = fil.racine.nombre_coups_racine, base = fil.pos.debut_coups[0];
    for (int i = 0; i < n; i++) {
        ordre[i] = i;
        coups[i] = fil.pos.pile_coups[base + i];
        recs[i] = fil.racine.enregistrements_racine[i];
    }
    if (premier >= n) return;
    std::stable_sort(ordre + premier, ordre + n,
                     [&](int a, int b) { return avant(recs[a], recs[b]); });
    for (int i = premier; i < n; i++) {
        fil.pos.pile_coups[base + i] = coups[ordre[i]];
        fil.racine.enregistrements_racine[i] = recs[ordre[i]];
    }
}

// "searchmoves": the root keeps only the moves named, when at least one of them is
// legal; otherwise all. Returns the moves kept, at the front of the list.
static int garde_coups_choisis(const LimitesGo& go, Coup* liste, int n) {
    const auto choisi = [&go](Coup m) { return coup_choisi(go, m); };
    if (go.nb_coups_choisis == 0 || std::none_of(liste, liste + n, choisi)) return n;
    return static_cast<int>(std::stable_partition(liste, liste + n, choisi) - liste);
}

void prepare_racine(Fil& fil, const Echiquier& partie) {
    Recherche& r = *fil.recherche_principale;
    const int camp = partie.courante.trait;
    fil.pos.debut_coups[0] = 0;
    const int fin = genere_coups(fil.pos, camp, 0);
    int n = 0;
    for (int i = fil.pos.debut_coups[0]; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        joue_coup(fil.pos, camp, 0, m);
        const bool legal = !case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
        dejoue_coup(fil.pos, camp, 0, m);
        if (legal && n < MAX_COUPS_RACINE) fil.pos.pile_coups[fil.pos.debut_coups[0] + n++] = m;
    }
    r.coups_legaux_racine = n;
    n = garde_coups_choisis(r.limites_go, fil.pos.pile_coups + fil.pos.debut_coups[0], n);
    fil.racine.nombre_coups_racine = n;
    fil.pos.debut_coups[1] = fil.pos.debut_coups[0] + n;

    // Order: what quiescence thinks of the move, less the best capture it leaves
    // the opponent, plus what the move wins by exchange.
    for (int i = 0; i < n; i++) {
        const Coup m = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
        EnregistrementRacine& e = fil.racine.enregistrements_racine[i];
        e.coup = m;
        e.fait = false;
        e.noeuds_coup = 0;
        e.changements = 0;
        fil.rech.valeur_capture[0] = 0;
        fil.rech.promotion_jouee[0] = promotion(m);
        fil.rech.coup_courant[0] = m;
        joue_coup(fil.pos, camp, 0, m);
        fil.rech.ply_horizon = 1;
        const int q = quiescence(fil, camp ^ 1, 1, -INFINI, INFINI);
        const int fin_captures = genere_captures(fil.pos, 1, camp ^ 1, fil.pos.debut_coups[1]);
        int t = 0;
        for (int j = fil.pos.debut_coups[1]; j < fin_captures; j++) {
            const Coup c = fil.pos.pile_coups[j];
            t = std::max(t, echange_statique(fil.pos, depart(c), arrivee(c), camp ^ 1));
        }
        dejoue_coup(fil.pos, camp, 0, m);
        e.note_tri = -q - t + echange_statique(fil.pos, depart(m), arrivee(m), camp);
    }
    trie_racine_depuis(fil, 0, [](const EnregistrementRacine& a, const EnregistrementRacine& b) {
        return a.note_tri > b.note_tri;
    });
}

void trie_racine(Fil& fil) {
    trie_racine_depuis(
        fil, fil.racine.premiere_ligne + 1,
        [](const EnregistrementRacine& a, const EnregistrementRacine& b) { return a.noeuds_coup > b.noeuds_coup; });
}

// ---------------------------------------------------------------------------
// Syzygy at the root (tablebases/syzygy.h)

// Has a position repeated since the last irreversible move of the game?
static bool position_repetee(const Echiquier& partie) {
    const int debut = partie.courante.dernier_irreversible;
    for (int i = partie.nb_coups; i >= debut + 4 && i < TAILLE_PARTIE; i--)
        if (repetitions(partie.cles, partie.cles[i], i - 4, debut, 1)) return true;
    return false;
}

// With no more men than the largest table and no castling right, the tables rank the
// root moves and only those of the best rank stay: a win is kept (within the fifty
// moves when Syzygy50MoveRule is on), a draw is never given away.
void classe_racine_tables(Fil& fil) {
    fil.racine.tables.classee = false;
    if (syzygy_pieces_max == 0) return;
    const Echiquier& partie = *fil.recherche.partie;
    // Half-moves since the last irreversible move: one too many right after one, so
    // the rule is applied a move early rather than a move late.
    const int regle_50 = std::max(0, partie.nb_coups - partie.courante.dernier_irreversible);
    const PositionSyzygy p = position_syzygy_partie(partie.courante, unsigned(std::min(regle_50, 255)));
    if (p.roques || p.hommes() > syzygy_pieces_max) return;
    CoupClasse classes[MAX_COUPS_CLASSES];
    const int n = classe_coups_racine(p, position_repetee(partie), classes);
    if (n == 0) return;
    const int base = fil.pos.debut_coups[0], total = fil.racine.nombre_coups_racine;
    int rang[MAX_COUPS_RACINE], score[MAX_COUPS_RACINE];
    int meilleur = -1000000, score_meilleur = 0;
    for (int i = 0; i < total; i++) {
        const Coup m = fil.pos.pile_coups[base + i];
        int j = 0;
        while (j < n && !(classes[j].depart == depart(m) && classes[j].arrivee == arrivee(m) &&
                          classes[j].promotion == promotion(m)))
            j++;
        if (j == n) return;  // a move the tables do not know: no ranking
        rang[i] = classes[j].rang;
        score[i] = classes[j].score;
        if (rang[i] > meilleur) {
            meilleur = rang[i];
            score_meilleur = score[i];
        }
    }
    int gardes = 0;
    for (int i = 0; i < total; i++)
        if (rang[i] == meilleur) {
            const Coup m = fil.pos.pile_coups[base + i];
            const EnregistrementRacine r = fil.racine.enregistrements_racine[i];
            fil.pos.pile_coups[base + gardes] = m;
            fil.racine.enregistrements_racine[gardes++] = r;
        }
    fil.racine.nombre_coups_racine = gardes;
    fil.pos.debut_coups[1] = base + gardes;
    fil.racine.tables.classee = true;
    fil.racine.tables.score = score_meilleur;
    fil.compteurs.succes_tb = fil.compteurs.succes_tb + n;
}

int score_affiche(const Fil& fil, int score) {
    if (!fil.racine.tables.classee || std::abs(score) > SEUIL_MAT) return score;
    return fil.racine.tables.score;
}
