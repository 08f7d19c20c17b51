#include "search/racine.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "book/bibliotheque.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "eval/tables_position.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/fils.h"
#include "search/force.h"
#include "search/hash.h"
#include "search/limites.h"
#include "search/recherche.h"
#include "search/echange.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "search/fil.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>


int profondeur_terminee = 0;
int score_precedent = 0;
int recherche_infinie = 0;
int option_ponder = PONDER_DEFAUT;

int option_multipv = MULTIPV_DEFAUT;
LigneMultiple lignes_multiples[MULTIPV_MAX];
int nombre_lignes = 1;

// The game phase of the previous search: a change makes the table's entries stale.
static int phase_precedente = -1;

// Legal moves of the root position, before "searchmoves" keeps some of them.
static int coups_legaux_racine = 0;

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
static int garde_coups_choisis(Coup* liste, int n) {
    if (limites_go.nb_coups_choisis == 0 || std::none_of(liste, liste + n, coup_choisi)) return n;
    return static_cast<int>(std::stable_partition(liste, liste + n, coup_choisi) - liste);
}

void prepare_racine(Fil& fil) {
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
    coups_legaux_racine = n;
    n = garde_coups_choisis(fil.pos.pile_coups + fil.pos.debut_coups[0], n);
    fil.racine.nombre_coups_racine = n;
    fil.pos.debut_coups[1] = fil.pos.debut_coups[0] + n;

    // Order: what quiescence thinks of the move, less the best capture it leaves
    // the opponent, plus what the move wins by exchange.
    for (int i = 0; i < n; i++) {
        const Coup m = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
        EnregistrementRacine& r = fil.racine.enregistrements_racine[i];
        r.coup = m;
        r.fait = false;
        r.noeuds_coup = 0;
        r.changements = 0;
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
        r.note_tri = -q - t + echange_statique(fil.pos, depart(m), arrivee(m), camp);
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
static bool position_repetee() {
    const int debut = partie.courante.dernier_irreversible;
    for (int i = partie.nb_coups; i >= debut + 4 && i < TAILLE_PARTIE; i--)
        if (repetitions(partie.cles, partie.cles[i], i - 4, debut, 1)) return true;
    return false;
}

// With no more men than the largest table and no castling right, the tables rank the
// root moves and only those of the best rank stay: a win is kept (within the fifty
// moves when Syzygy50MoveRule is on), a draw is never given away.
static void classe_racine_tables(Fil& fil) {
    fil.racine.tables.classee = false;
    if (syzygy_pieces_max == 0) return;
    // Half-moves since the last irreversible move: one too many right after one, so
    // the rule is applied a move early rather than a move late.
    const int regle_50 = std::max(0, partie.nb_coups - partie.courante.dernier_irreversible);
    const PositionSyzygy p = position_syzygy_partie(partie.courante, unsigned(std::min(regle_50, 255)));
    if (p.roques || p.hommes() > syzygy_pieces_max) return;
    CoupClasse classes[MAX_COUPS_CLASSES];
    const int n = classe_coups_racine(p, position_repetee(), classes);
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
// The driver

// A ponder search answers only after "ponderhit" or "stop", and a "go infinite" only after
// "stop": an interface takes an early "bestmove" as the end of its analysis.
void attend_fin_ponder() {
    while ((mode_ponder || recherche_infinie) && !arret_recherche) {
        if (entree_en_attente())
            crochets.traite_commande();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void prepare_profondeur_fixe(Fil& fil, int profondeur) {
    efface_hash_pions(fil);
    efface_hash();
    efface_historique(fil);
    score_precedent = 0;
    recherches_depuis_livre = 0;
    recherche_infinie = 0;
    mode_ponder = 0;
    sans_limite_de_temps();
    limites_go = LimitesGo{};
    limites_go.profondeur = profondeur;
}

static void prepare_tables(Fil& fil) {
    fil.eval.marge_paresseuse = MARGE_PARESSEUSE_INITIALE;
    prepare_evaluation(fil);
    if (phase_jeu != phase_precedente) efface_hash();
    phase_precedente = phase_jeu;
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
    attend_fin_ponder();
    return 0;
}

// Polls often enough that a short limit is kept to within a millisecond or two.
// And never less often than every 10000 nodes (a hundredth of a second or so): "stop"
// and "isready" are served at the poll, and a busy machine slows the search tenfold.
static int periode_pour_limites() {
    const std::int64_t plus_long = std::max(limites_temps.limite_ms, limites_temps.limite_absolue_ms);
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

// The aspiration window of the iteration and its re-search pass (0, 1 or 2): each
// iteration starts FENETRE_ASPIRATION around the last score; a first fail widens the
// failed side to FENETRE_REPRISE beyond the result, a second opens the window.
constexpr int FENETRE_ASPIRATION = 40;
constexpr int FENETRE_REPRISE = 200;

struct Fenetre {
    int alpha, beta, passe;
};

// Fail high: the same depth again, higher. Only the fail-high move (the search has
// put it first) and the moves not yet searched in this pass are searched again.
static void annonce_profondeur(Fil& fil, int d) {
    if (fil_principal(fil)) ecrit_interface("info depth %d nodes %" PRId64 "\n", d, noeuds_total(fil));
}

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

// A level's node budget, armed once the first iteration is complete (search/force.h).
static std::int64_t budget_apres_premiere = 0;

// Depth d is complete with the root line in pv[0] and its score: the line is what the
// next iteration follows first, and the next iteration is one ply deeper.
static void iteration_terminee(Fil& fil, int d, int score) {
    for (int i = 0; i < 64; i++)
        fil.racine.pv_precedente[i] = (i < d && i < fil.rech.longueur_pv[0]) ? fil.rech.pv[0][i] : 0;
    if (fil_principal(fil)) profondeur_terminee = d;
    fil.racine.profondeur_pv = d;
    if (fil_principal(fil) && budget_apres_premiere > 0) {
        arme_budget_noeuds(fil, budget_apres_premiere);
        budget_apres_premiere = 0;
    }
    fil.racine.iteration = d + 1;
    fil.racine.score_reference = score;
}

static void iteration_acceptee(Fil& fil, Fenetre& f, int resultat, int d, int camp) {
    if (fil_principal(fil)) complete_pv(fil, 0, camp);
    centre_fenetre(f, resultat);
    fil.rech.score_racine = resultat;
    iteration_terminee(fil, d, resultat);
}

// ---------------------------------------------------------------------------
// MultiPV

// The lines of the iteration under way, in the order they were searched.
static LigneMultiple lignes_en_cours[MULTIPV_MAX];

int intervalle_lignes_ms = 1000;
static std::int64_t lignes_affichees_ms;  // when the lines were last printed

// The lines the user asked for: a chosen strength may search more, to draw among them,
// but those are its own business.
static void affiche_lignes(const Fil& fil, const LigneMultiple* lignes) {
    lignes_affichees_ms = temps_ecoule_ms();
    crochets.affiche_lignes(fil, lignes, std::min(option_multipv, nombre_lignes));
}

static void note_ligne(Fil& fil, int ligne, int score, int d) {
    LigneMultiple& l = lignes_en_cours[ligne];
    l.score = score;
    l.profondeur = d;
    l.longueur = 0;
    for (int i = 0; i < fil.rech.longueur_pv[0] && i < 64; i++) {
        if (fil.rech.pv[0][i] == 0 || fil.rech.pv[0][i] == COUP_VIDE) break;
        l.coups[l.longueur++] = fil.rech.pv[0][i];
    }
}

// Line i becomes the search's line (its move is the answer).
static void reprend_ligne(Fil& fil, int numero) {
    const LigneMultiple& l = lignes_multiples[numero];
    for (int i = 0; i < l.longueur; i++) fil.rech.pv[0][i] = l.coups[i];
    fil.rech.pv[0][l.longueur] = 0;
    fil.rech.longueur_pv[0] = l.longueur;
    fil.rech.type_noeud[l.longueur] = NOEUD_NORMAL;
    fil.rech.score_racine = l.score;
}

static void reprend_premiere_ligne(Fil& fil) { reprend_ligne(fil, 0); }

// Every line of the iteration is searched: best first, and the root list in that order.
static void lignes_terminees(Fil& fil, int d) {
    std::copy(lignes_en_cours, lignes_en_cours + nombre_lignes, lignes_multiples);
    std::stable_sort(lignes_multiples, lignes_multiples + nombre_lignes,
                     [](const LigneMultiple& a, const LigneMultiple& b) { return a.score > b.score; });
    fil.racine.premiere_ligne = 0;
    for (int j = nombre_lignes - 1; j >= 0; j--)
        for (int i = 0; i < fil.racine.nombre_coups_racine; i++)
            if (fil.pos.pile_coups[fil.pos.debut_coups[0] + i] == (lignes_multiples[j].coups[0] & MASQUE_SANS_ECHEC)) {
                place_en_tete_racine(fil, i);
                break;
            }
    reprend_premiere_ligne(fil);
    iteration_terminee(fil, d, fil.rech.score_racine);
    affiche_lignes(fil, lignes_multiples);
}

// After `faites` lines of an iteration: those lines, then the last complete iteration's
// lines of the other moves. `sortie` may be lignes_multiples itself.
static void fusionne_lignes(int faites, LigneMultiple* sortie) {
    LigneMultiple lignes[MULTIPV_MAX];
    int n = 0;
    for (int i = 0; i < faites; i++) lignes[n++] = lignes_en_cours[i];
    for (int i = 0; i < nombre_lignes && n < nombre_lignes; i++) {
        const LigneMultiple& l = lignes_multiples[i];
        if (l.longueur == 0) continue;
        bool vue = false;
        for (int j = 0; j < faites; j++)
            vue = vue || (lignes[j].coups[0] & MASQUE_SANS_ECHEC) == (l.coups[0] & MASQUE_SANS_ECHEC);
        if (!vue) lignes[n++] = l;
    }
    for (int i = 0; i < nombre_lignes; i++) sortie[i] = i < n ? lignes[i] : LigneMultiple{};
}

// A deep iteration of several lines can take minutes: a GUI is shown each line as it is
// found, with the other moves' lines of the iteration before, at most once a second.
static void affiche_lignes_partielles(const Fil& fil, int faites) {
    if (temps_ecoule_ms() - lignes_affichees_ms < intervalle_lignes_ms) return;
    LigneMultiple lignes[MULTIPV_MAX];
    fusionne_lignes(faites, lignes);
    affiche_lignes(fil, lignes);
}

// Every line's outcome is known: each is a mate, given or received.
static bool lignes_resolues() {
    for (int i = 1; i < nombre_lignes; i++)
        if (std::abs(lignes_multiples[i].score) <= SEUIL_MAT) return false;
    return true;
}

// ---------------------------------------------------------------------------
// The iterations

// A better mate than known ends the search; but at depth 1 only the checking root moves
// reach a node that probes the tablebases (the quiet ones go to the quiescence search),
// so a tablebase mate found there may not be the shortest: wait for depth 2. "go mate"
// asks for a mate as short as it says; a longer one does not end it. With several lines
// the others go on deepening until each is a mate too. An analysis goes on deepening:
// the first mate found is seldom the shortest, and a person at the board wants that one.
static bool mat_suffisant(const Fil& fil, int d) {
    if (recherche_infinie && limites_go.mat == 0) return false;
    const int meilleur = fil.rech.score_racine;
    const bool assez = limites_go.mat > 0
                           ? mat_demande_trouve(meilleur)
                           : meilleur > SEUIL_MAT && meilleur > score_precedent && lignes_resolues();
    return assez && (d >= 2 || fil.compteurs.succes_tb == 0);
}

// Iterative deepening of one thread from depth `premiere` to `limite`, each iteration
// in an aspiration window re-searched when it fails. The main thread also completes and
// shows its lines, searches the MultiPV lines one after the other and stops on a mate;
// a helper's iterations are silent. Returns how many lines of an unfinished iteration
// were searched (MultiPV).
static int approfondit(Fil& fil, int camp, int premiere, int limite) {
    const bool principal = fil_principal(fil);
    const int lignes = principal ? nombre_lignes : 1;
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

// ---------------------------------------------------------------------------
// A chosen strength (search/force.h)

// The lines the search needs: those shown, and at least the level's to draw from.
static int lignes_voulues() {
    return option_force_limitee ? std::max(option_multipv, niveau_en_vigueur().lignes) : option_multipv;
}

// The node budget: the "go" line's, and at a chosen strength the level's. The level's
// lets the first iteration complete, as the clock does: its lines are what the move is
// drawn from, and the search stops at the first poll after it when the budget is spent.
static void arme_budgets(Fil& fil) {
    budget_apres_premiere = option_force_limitee ? niveau_en_vigueur().noeuds : 0;
    if (limites_go.noeuds > 0 && limites_go.noeuds <= budget_apres_premiere) budget_apres_premiere = 0;
    arme_budget_noeuds(fil, limites_go.noeuds);
}

// The move played is drawn among the level's best lines; the drawn line becomes the
// search's line, so that the answer, its ponder move and the last line shown agree.
// Returns the depth of that line (the last completed iteration's without lines).
static int tire_ligne_jouee(Fil& fil) {
    int scores[MULTIPV_MAX];
    int n = 0;
    const int lignes = std::min(niveau_en_vigueur().lignes, nombre_lignes);
    while (n < lignes && lignes_multiples[n].longueur > 0) {
        scores[n] = lignes_multiples[n].score;
        n++;
    }
    if (n == 0) return profondeur_terminee;
    const int i = tire_ligne(scores, n, niveau_en_vigueur().bruit);
    reprend_ligne(fil, i);
    return lignes_multiples[i].profondeur;
}

// Iterative deepening up to `limite` plies, then the search's last line.
static int iterations(Fil& fil, int camp, int limite) {
    nombre_lignes = std::clamp(lignes_voulues(), 1, std::min(fil.racine.nombre_coups_racine, MULTIPV_MAX));
    for (LigneMultiple& l : lignes_multiples) l.longueur = 0;
    lignes_affichees_ms = 0;
    fil.racine.profondeur_pv = 0;
    fil.racine.premiere_ligne = 0;
    fil.rech.score_racine = fil.racine.score_reference = materiel_racine + position_racine;
    fil.rech.periode_scrutation = fil.rech.compte_scrutation = periode_pour_limites();
    arme_budgets(fil);
    fil.selectif.drapeaux_extension[0] = 0;
    // Whatever happens, the answer is a legal move.
    fil.rech.pv[0][0] = fil.pos.pile_coups[fil.pos.debut_coups[0]];
    fil.rech.longueur_pv[0] = 1;
    fil.rech.type_noeud[0] = NOEUD_NORMAL;

    if (score_precedent > SEUIL_MAT)
        ecrit_interface("info string Recherche de MAT : %d MAT%02d\n", score_precedent,
                        std::abs(coups_avant_mat(score_precedent)));

    lance_aides(fil);
    const int ligne = approfondit(fil, camp, 1, std::min(limite, PLY_MAX - 1));
    arrete_aides();
    // A search that waits for "stop" or "ponderhit" may wait for its helpers too.
    if (mode_ponder || recherche_infinie) attend_aides();
    // Several lines: the answer is the first line shown, whole lines of the deepest search.
    if (nombre_lignes > 1) {
        fil.racine.premiere_ligne = 0;
        if (ligne > 0) fusionne_lignes(ligne, lignes_multiples);
        if (lignes_multiples[0].longueur > 0) reprend_premiere_ligne(fil);
    }
    const int profondeur_jouee = option_force_limitee ? tire_ligne_jouee(fil) : profondeur_terminee;

    arme_budget_noeuds(fil, 0);
    budget_apres_premiere = 0;
    if (fil.rech.score_racine > SEUIL_MAT) {
        score_precedent = fil.rech.score_racine;
        // The distance of the mate shown, not that of the last completed iteration,
        // which may be no mate at all when the search was cut short.
        ecrit_interface("info string Detection de MAT : %d MAT%02d\n", fil.rech.score_racine,
                        std::abs(coups_avant_mat(fil.rech.score_racine)));
    }
    // Several lines: those of a completed iteration have been shown as it ended. One line:
    // the depth it was found at, which is the unfinished iteration's when it changed
    // the line, so that the depth a GUI records never goes down at the end.
    if (nombre_lignes == 1)
        crochets.affiche_ligne_pv(fil, std::max(profondeur_terminee, fil.racine.profondeur_pv), fil.rech.score_racine,
                                  '>');
    else if (ligne > 0)
        affiche_lignes(fil, lignes_multiples);
    // The line drawn is shown last, as the line of the answer.
    if (option_force_limitee && nombre_lignes > 1)
        crochets.affiche_ligne_pv(fil, profondeur_jouee, fil.rech.score_racine, '>');
    attend_fin_ponder();
    crochets.affiche_statistiques(fil, fil.rech.score_racine);
    return fil.rech.score_racine;
}

// ---------------------------------------------------------------------------
// Helper threads

void prepare_depart_aide(Fil& fil, DepartAide& d) {
    d.partie = partie;
    d.camp = partie.courante.trait;
    d.nombre = fil.racine.nombre_coups_racine;
    for (int i = 0; i < fil.racine.nombre_coups_racine; i++) {
        d.coups[i] = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
        d.enregistrements[i] = fil.racine.enregistrements_racine[i];
    }
    std::memcpy(d.historique, fil.rech.historique, sizeof fil.rech.historique);
}

void recherche_aide(Fil& fil, const DepartAide& d) {
    copie_position(fil.pos, &d.partie);
    for (int i = 0; i <= d.partie.nb_coups && i < TAILLE_PARTIE; i++) fil.racine.cles_aide[i] = d.partie.cles[i];
    fil.pos.cles_historique = fil.racine.cles_aide;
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
    fil.rech.score_racine = fil.racine.score_reference = materiel_racine + position_racine;
    // Lazy SMP: the main thread's iterations, half of the helpers one ply ahead so that
    // the threads do not all search the same tree.
    approfondit(fil, d.camp, 1 + (fil.numero & 1), PLY_MAX - 1);
    publie_noeuds(fil);
}

// One legal move: timed play answers after one ply, which costs next to nothing and
// gives the GUI the move's score and the expected reply. An analysis or a ponder search
// shows the move's score and line as any search does until "stop", or until "ponderhit",
// after which there is nothing left to think about.
static int coup_force(Fil& fil, int camp) {
    if (!mode_ponder && !recherche_infinie) return iterations(fil, camp, 1);
    if (mode_ponder) limites_temps.limite_ms = limites_temps.limite_absolue_ms = 0;
    return iterations(fil, camp, limites_go.profondeur);
}

int cherche_meilleur_coup(Fil& fil) {
    attend_aides();
    const int camp = partie.courante.trait;
    profondeur_terminee = 0;
    demarre_horloge();
    annonce_limites_temps();
    prepare_tables(fil);
    recalcule_cles(fil.pos);
    // The previous search may have ended on the clock or on "stop": the root quiescence
    // that orders the moves must not see that flag.
    arret_recherche = 0;
    prepare_racine(fil);
    efface_compteurs(fil);
    if (!option_ponder) crochets.annonce_fin_partie(fil, 0, 0, camp);
    if (fil.racine.nombre_coups_racine == 0) return -MAT;
    classe_racine_tables(fil);

    Coup livre = 0;
    // An analysis, a mate to find or a choice of root moves is the search's work.
    const bool livre_permis = !recherche_infinie && limites_go.mat == 0 && limites_go.nb_coups_choisis == 0;
    if (livre_consultable() && livre_permis) livre = coup_bibliotheque(fil.pos, camp);
    // The counter also runs without a book: learning counts the searches out of book
    // with it. (OwnBook therefore looks at the mapping, not at the counter.)
    if (livre)
        recherches_depuis_livre = 1;
    else
        recherches_depuis_livre++;
    if (livre) return reponse_immediate(fil, livre);
    // Forced only when the position allows one move, not when "searchmoves" names one.
    if (coups_legaux_racine == 1) return coup_force(fil, camp);
    return iterations(fil, camp, limites_go.profondeur);
}
