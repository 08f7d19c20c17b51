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
#include "search/hash.h"
#include "search/limites.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

constinit PAR_FIL EtatRacine racine{};

int profondeur_terminee = 0;
int score_precedent = 0;
int recherche_infinie = 0;
int option_ponder = 0;

int option_multipv = 1;
LigneMultiple lignes_multiples[MULTIPV_MAX];
int nombre_lignes = 1;

// The game phase of the previous search: a change makes the table's entries stale.
static int phase_precedente = -1;

// Legal moves of the root position, before "searchmoves" keeps some of them.
static int coups_legaux_racine = 0;

// ---------------------------------------------------------------------------
// The root list

void place_en_tete_racine(int index) {
    if (index <= racine.premiere_ligne || index >= racine.nombre_coups_racine) return;
    const int base = pos.debut_coups[0];
    const Coup coup = pos.pile_coups[base + index];
    const EnregistrementRacine rec = racine.enregistrements_racine[index];
    for (int i = index; i > racine.premiere_ligne; i--) {
        pos.pile_coups[base + i] = pos.pile_coups[base + i - 1];
        racine.enregistrements_racine[i] = racine.enregistrements_racine[i - 1];
    }
    pos.pile_coups[base + racine.premiere_ligne] = coup;
    racine.enregistrements_racine[racine.premiere_ligne] = rec;
}

// Stable sort of the root moves [premier, nombre) together with their records.
template <class Avant>
static void trie_racine_depuis(int premier, Avant avant) {
    static constinit PAR_FIL int ordre[MAX_COUPS_RACINE];
    static constinit PAR_FIL Coup coups[MAX_COUPS_RACINE];
    static constinit PAR_FIL EnregistrementRacine recs[MAX_COUPS_RACINE]{};
    const int n = racine.nombre_coups_racine, base = pos.debut_coups[0];
    for (int i = 0; i < n; i++) {
        ordre[i] = i;
        coups[i] = pos.pile_coups[base + i];
        recs[i] = racine.enregistrements_racine[i];
    }
    if (premier >= n) return;
    std::stable_sort(ordre + premier, ordre + n,
                     [&](int a, int b) { return avant(recs[a], recs[b]); });
    for (int i = premier; i < n; i++) {
        pos.pile_coups[base + i] = coups[ordre[i]];
        racine.enregistrements_racine[i] = recs[ordre[i]];
    }
}

// "searchmoves": the root keeps only the moves named, when at least one of them is
// legal; otherwise all. Returns the moves kept, at the front of the list.
static int garde_coups_choisis(Coup* liste, int n) {
    if (limites_go.nb_coups_choisis == 0 || std::none_of(liste, liste + n, coup_choisi)) return n;
    return static_cast<int>(std::stable_partition(liste, liste + n, coup_choisi) - liste);
}

void prepare_racine() {
    const int camp = partie.courante.trait;
    pos.debut_coups[0] = 0;
    const int fin = genere_coups(camp, 0);
    int n = 0;
    for (int i = pos.debut_coups[0]; i < fin; i++) {
        const Coup m = pos.pile_coups[i];
        joue_coup(camp, 0, m);
        const bool legal = !case_attaquee(pos.case_roi[camp], camp ^ 1);
        dejoue_coup(camp, 0, m);
        if (legal && n < MAX_COUPS_RACINE) pos.pile_coups[pos.debut_coups[0] + n++] = m;
    }
    coups_legaux_racine = n;
    n = garde_coups_choisis(pos.pile_coups + pos.debut_coups[0], n);
    racine.nombre_coups_racine = n;
    pos.debut_coups[1] = pos.debut_coups[0] + n;

    // Order: what quiescence thinks of the move, less the best capture it leaves
    // the opponent, plus what the move wins by exchange.
    for (int i = 0; i < n; i++) {
        const Coup m = pos.pile_coups[pos.debut_coups[0] + i];
        EnregistrementRacine& r = racine.enregistrements_racine[i];
        r.coup = m;
        r.fait = 0;
        r.noeuds_coup = 0;
        r.changements = 0;
        rech.valeur_capture[0] = 0;
        rech.promotion_jouee[0] = promotion(m);
        rech.coup_courant[0] = m;
        joue_coup(camp, 0, m);
        rech.ply_horizon = 1;
        const int q = quiescence(camp ^ 1, 1, -INFINI, INFINI);
        const int fin_captures = genere_captures(1, camp ^ 1, pos.debut_coups[1]);
        int t = 0;
        for (int j = pos.debut_coups[1]; j < fin_captures; j++) {
            const Coup c = pos.pile_coups[j];
            t = std::max(t, echange_statique(depart(c), arrivee(c), camp ^ 1));
        }
        dejoue_coup(camp, 0, m);
        r.note_tri = -q - t + echange_statique(depart(m), arrivee(m), camp);
    }
    trie_racine_depuis(0, [](const EnregistrementRacine& a, const EnregistrementRacine& b) {
        return a.note_tri > b.note_tri;
    });
}

void trie_racine() {
    trie_racine_depuis(racine.premiere_ligne + 1, [](const EnregistrementRacine& a, const EnregistrementRacine& b) {
        return a.noeuds_coup > b.noeuds_coup;
    });
}

// ---------------------------------------------------------------------------
// Syzygy at the root (tablebases/syzygy.h)

RacineTables racine_tables;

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
static void classe_racine_tables() {
    racine_tables.classee = false;
    if (syzygy_pieces_max == 0) return;
    // Half-moves since the last irreversible move: one too many right after one, so
    // the rule is applied a move early rather than a move late.
    const int regle_50 = std::max(0, partie.nb_coups - partie.courante.dernier_irreversible);
    const PositionSyzygy p = position_syzygy_partie(partie.courante, unsigned(std::min(regle_50, 255)));
    if (p.roques || p.hommes() > syzygy_pieces_max) return;
    static CoupClasse classes[MAX_COUPS_CLASSES];
    const int n = classe_coups_racine(p, position_repetee(), classes);
    if (n == 0) return;
    const int base = pos.debut_coups[0], total = racine.nombre_coups_racine;
    int rang[MAX_COUPS_RACINE], score[MAX_COUPS_RACINE];
    int meilleur = -1000000, score_meilleur = 0;
    for (int i = 0; i < total; i++) {
        const Coup m = pos.pile_coups[base + i];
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
            const Coup m = pos.pile_coups[base + i];
            const EnregistrementRacine r = racine.enregistrements_racine[i];
            pos.pile_coups[base + gardes] = m;
            racine.enregistrements_racine[gardes++] = r;
        }
    racine.nombre_coups_racine = gardes;
    pos.debut_coups[1] = base + gardes;
    racine_tables.classee = true;
    racine_tables.score = score_meilleur;
    compteurs.succes_tb = compteurs.succes_tb + n;
}

int score_affiche(int score) {
    if (!racine_tables.classee || std::abs(score) > SEUIL_MAT) return score;
    return racine_tables.score;
}

// ---------------------------------------------------------------------------
// The principal variation

void complete_pv(int i, int camp) {
    if (i >= 32 || rech.type_noeud[i] == NOEUD_REPETITION) return;
    if (i >= rech.longueur_pv[0]) {
        int note = 0, menace = 0;
        std::uint32_t coup = 0;
        if (sonde_hash(camp, 0, 0, 0, note, coup, menace) != HASH_EXACT || coup == 0) return;
        const Coup m = coup & MASQUE_SANS_ECHEC;
        if (!coup_possible(i, camp, m)) return;
        // The table may hold a move that leaves the king attacked; never show it,
        // it could become the ponder move.
        joue_coup(camp, i, m);
        const bool legal = !case_attaquee(pos.case_roi[camp], camp ^ 1);
        dejoue_coup(camp, i, m);
        if (!legal) return;
        rech.pv[0][i] = m;
        rech.longueur_pv[0] = i + 1;
        rech.type_noeud[i + 1] = NOEUD_TABLE;
        rech.pv[0][i + 1] = 0;
    }
    const Coup m = rech.pv[0][i] & MASQUE_SANS_ECHEC;
    if (rech.pv[0][i] == 0 || rech.pv[0][i] == COUP_VIDE) return;
    joue_coup(camp, i, m);
    complete_pv(i + 1, camp ^ 1);
    dejoue_coup(camp, i, m);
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

void prepare_profondeur_fixe(int profondeur) {
    efface_hash_pions();
    efface_hash();
    efface_historique();
    score_precedent = 0;
    etat_bibliotheque = 0;
    recherche_infinie = 0;
    mode_ponder = 0;
    sans_limite_de_temps();
    racine.profondeur_max = profondeur;
    limites_go = LimitesGo{};
}

static void prepare_tables() {
    eval.marge_paresseuse = 200;
    prepare_evaluation();
    if (phase_jeu != phase_precedente) efface_hash();
    phase_precedente = phase_jeu;
    vieillit_hash();
    efface_hash_pions();
    efface_tueurs();
    for (Coup& c : racine.pv_precedente) c = 0;
    vieillit_historique();
}

static void efface_compteurs() {
    arret_recherche = 0;
    efface_compteurs_recherche();
    eval.compteur_evaluations = 0;
    cache_pions.appels_pions = 0;
    cache_pions.reprises_pions = 0;
    cache_pions.succes_table_pions = 0;
}

// Book move or forced move: the line is that move alone.
static int reponse_immediate(Coup m, bool unique) {
    rech.pv[0][0] = m;
    rech.pv[0][1] = 0;
    rech.longueur_pv[0] = 1;
    attend_fin_ponder();
    if (unique) ecrit_interface("info depth 1 nodes 1\n");
    return 0;
}

// Polls often enough that a short limit is kept to within a millisecond or two.
// And never less often than every 10000 nodes (a hundredth of a second or so): "stop"
// and "isready" are served at the poll, and a busy machine slows the search tenfold.
static int periode_pour_limites() {
    const std::int64_t plus_long = std::max(limites_temps.limite_ms, limites_temps.limite_absolue_ms);
    return plus_long < 1000 ? 1000 : plus_long < 5000 ? 5000 : 10000;
}

static void nouvelle_passe() {
    for (int i = 0; i < racine.nombre_coups_racine; i++) racine.enregistrements_racine[i].fait = 0;
    selectif.coup_nul_joue[0] = 0;
    rech.suivi_pv = 1;
    racine.premier_coup_racine = 1;
    racine.fenetre_ouverte = 0;
    racine.echec_bas_racine = 0;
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
static void annonce_profondeur(int d) {
    if (fil_principal()) ecrit_interface("info depth %d nodes %" PRId64 "\n", d, noeuds_total());
}

static void reprend_au_dessus(Fenetre& f, int resultat, int d) {
    annonce_profondeur(d);
    rech.suivi_pv = 1;
    selectif.coup_nul_joue[0] = 0;
    racine.fenetre_ouverte = 1;
    racine.enregistrements_racine[racine.premiere_ligne].fait = 0;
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
static void reprend_en_dessous(Fenetre& f, int resultat, int d) {
    racine.premier_coup_racine = 1;
    rech.suivi_pv = 1;
    racine.echec_bas_racine = 1;
    selectif.coup_nul_joue[0] = 0;
    for (int i = 0; i < racine.nombre_coups_racine; i++) racine.enregistrements_racine[i].fait = 0;
    annonce_profondeur(d);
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

static void iteration_acceptee(Fenetre& f, int resultat, int d, int camp) {
    complete_pv(0, camp);
    centre_fenetre(f, resultat);
    for (int i = 0; i < 64; i++) racine.pv_precedente[i] = (i < d && i < rech.longueur_pv[0]) ? rech.pv[0][i] : 0;
    profondeur_terminee = d;
    racine.profondeur_max = d + 1;
    rech.score_racine = racine.score_reference = resultat;
}

// ---------------------------------------------------------------------------
// MultiPV

// The lines of the iteration under way, in the order they were searched.
static LigneMultiple lignes_en_cours[MULTIPV_MAX];

int intervalle_lignes_ms = 1000;
static std::int64_t lignes_affichees_ms;  // when the lines were last printed

static void affiche_lignes(const LigneMultiple* lignes) {
    lignes_affichees_ms = temps_ecoule_ms();
    crochets.affiche_lignes(lignes, nombre_lignes);
}

static void note_ligne(int ligne, int score, int d) {
    LigneMultiple& l = lignes_en_cours[ligne];
    l.score = score;
    l.profondeur = d;
    l.longueur = 0;
    for (int i = 0; i < rech.longueur_pv[0] && i < 64; i++) {
        if (rech.pv[0][i] == 0 || rech.pv[0][i] == COUP_VIDE) break;
        l.coups[l.longueur++] = rech.pv[0][i];
    }
}

// The first line becomes the search's line (its move is the answer).
static void reprend_premiere_ligne() {
    const LigneMultiple& l = lignes_multiples[0];
    for (int i = 0; i < l.longueur; i++) rech.pv[0][i] = l.coups[i];
    rech.pv[0][l.longueur] = 0;
    rech.longueur_pv[0] = l.longueur;
    rech.type_noeud[l.longueur] = NOEUD_NORMAL;
    rech.score_racine = l.score;
}

// Every line of the iteration is searched: best first, and the root list in that order.
static void lignes_terminees(int d) {
    std::copy(lignes_en_cours, lignes_en_cours + nombre_lignes, lignes_multiples);
    std::stable_sort(lignes_multiples, lignes_multiples + nombre_lignes,
                     [](const LigneMultiple& a, const LigneMultiple& b) { return a.score > b.score; });
    racine.premiere_ligne = 0;
    for (int j = nombre_lignes - 1; j >= 0; j--)
        for (int i = 0; i < racine.nombre_coups_racine; i++)
            if (pos.pile_coups[pos.debut_coups[0] + i] == (lignes_multiples[j].coups[0] & MASQUE_SANS_ECHEC)) {
                place_en_tete_racine(i);
                break;
            }
    reprend_premiere_ligne();
    for (int i = 0; i < 64; i++) racine.pv_precedente[i] = (i < d && i < rech.longueur_pv[0]) ? rech.pv[0][i] : 0;
    profondeur_terminee = d;
    racine.profondeur_max = d + 1;
    racine.score_reference = rech.score_racine;
    affiche_lignes(lignes_multiples);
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
static void affiche_lignes_partielles(int faites) {
    if (temps_ecoule_ms() - lignes_affichees_ms < intervalle_lignes_ms) return;
    LigneMultiple lignes[MULTIPV_MAX];
    fusionne_lignes(faites, lignes);
    affiche_lignes(lignes);
}

// Every line's outcome is known: each is a mate, given or received.
static bool lignes_resolues() {
    for (int i = 1; i < nombre_lignes; i++)
        if (std::abs(lignes_multiples[i].score) <= SEUIL_MAT) return false;
    return true;
}

// ---------------------------------------------------------------------------
// The iterations

static int iterations(int camp) {
    const int limite = racine.profondeur_max;
    nombre_lignes = std::clamp(option_multipv, 1, std::min(racine.nombre_coups_racine, MULTIPV_MAX));
    Fenetre fenetres[MULTIPV_MAX];
    for (Fenetre& f : fenetres) f = {-INFINI, INFINI, 0};
    for (LigneMultiple& l : lignes_multiples) l.longueur = 0;
    lignes_affichees_ms = 0;
    int ligne = 0;
    racine.premiere_ligne = 0;
    rech.score_racine = racine.score_reference = materiel_racine + position_racine;
    rech.periode_scrutation = rech.compte_scrutation = periode_pour_limites();
    arme_budget_noeuds(limites_go.noeuds);
    racine.profondeur_max = 1;
    selectif.drapeaux_extension[0] = 0;
    // Whatever happens, the answer is a legal move.
    rech.pv[0][0] = pos.pile_coups[pos.debut_coups[0]];
    rech.longueur_pv[0] = 1;
    rech.type_noeud[0] = NOEUD_NORMAL;

    if (score_precedent > SEUIL_MAT)
        ecrit_interface("info string Recherche de MAT : %d MAT%02d\n", score_precedent,
                        std::abs(coups_avant_mat(score_precedent)));

    lance_aides();
    while (!arret_recherche && racine.profondeur_max <= std::min(limite, 63)) {
        const int d = racine.profondeur_max;
        Fenetre& f = fenetres[ligne];
        racine.premiere_ligne = ligne;
        if (f.passe == 0) nouvelle_passe();
        // One line announces each pass; several lines a new depth only, as their re-searches
        // are announced when they fail.
        if (nombre_lignes == 1 || (ligne == 0 && f.passe == 0)) annonce_profondeur(d);
        recherche(camp, d * UN_PLY - 2, 0, f.alpha, f.beta, 0);
        const int resultat = rech.score_racine;  // the best root move's, not the returned bound
        trie_racine();
        complete_pv(0, camp);
        if (arret_recherche) break;  // an unfinished iteration is not accepted
        if (resultat >= f.beta && f.passe < 2) {
            reprend_au_dessus(f, resultat, d);
        } else if (resultat <= f.alpha && f.passe < 2) {
            reprend_en_dessous(f, resultat, d);
        } else {
            if (nombre_lignes == 1) {
                iteration_acceptee(f, resultat, d, camp);
            } else {
                // One more line of this depth, or the iteration is complete.
                note_ligne(ligne, resultat, d);
                centre_fenetre(f, resultat);
                if (++ligne < nombre_lignes) {
                    affiche_lignes_partielles(ligne);
                    continue;
                }
                ligne = 0;
                lignes_terminees(d);
            }
            // A better mate than known ends the search; but at depth 1 only the checking root
            // moves reach a node that probes the tablebases (the quiet ones go to the quiescence
            // search), so a tablebase mate found there may not be the shortest: wait for depth 2.
            // "go mate" asks for a mate as short as it says; a longer one does not end it.
            const int meilleur = rech.score_racine;
            // With several lines the others go on deepening until each is a mate too.
            const bool assez = limites_go.mat > 0
                                   ? mat_demande_trouve(meilleur)
                                   : meilleur > SEUIL_MAT && meilleur > score_precedent && lignes_resolues();
            if (assez && (d >= 2 || compteurs.succes_tb == 0)) break;
        }
    }
    arrete_aides();
    // A search that waits for "stop" or "ponderhit" may wait for its helpers too.
    if (mode_ponder || recherche_infinie) attend_aides();
    // Several lines: the answer is the first line shown, whole lines of the deepest search.
    if (nombre_lignes > 1) {
        racine.premiere_ligne = 0;
        if (ligne > 0) fusionne_lignes(ligne, lignes_multiples);
        if (lignes_multiples[0].longueur > 0) reprend_premiere_ligne();
    }

    arme_budget_noeuds(0);
    if (!mode_ponder) racine.profondeur_max = limite;
    if (rech.score_racine > SEUIL_MAT) {
        score_precedent = rech.score_racine;
        // The distance of the mate shown, not that of the last completed iteration,
        // which may be no mate at all when the search was cut short.
        ecrit_interface("info string Detection de MAT : %d MAT%02d\n", rech.score_racine,
                        std::abs(coups_avant_mat(rech.score_racine)));
    }
    // Several lines: those of a completed iteration have been shown as it ended.
    if (nombre_lignes == 1)
        crochets.affiche_ligne_pv(profondeur_terminee, rech.score_racine, '>');
    else if (ligne > 0)
        affiche_lignes(lignes_multiples);
    attend_fin_ponder();
    crochets.affiche_statistiques(rech.score_racine);
    return rech.score_racine;
}

// ---------------------------------------------------------------------------
// Helper threads

void prepare_depart_aide(DepartAide& d) {
    d.partie = partie;
    d.camp = partie.courante.trait;
    d.nombre = racine.nombre_coups_racine;
    for (int i = 0; i < racine.nombre_coups_racine; i++) {
        d.coups[i] = pos.pile_coups[pos.debut_coups[0] + i];
        d.enregistrements[i] = racine.enregistrements_racine[i];
    }
    std::memcpy(d.historique, rech.historique, sizeof rech.historique);
}

// Lazy SMP: the same iterations as the main thread's, silent and off the clock, half of
// the helpers one ply ahead so that the threads do not all search the same tree.
static void iterations_aide(int camp) {
    Fenetre f = {-INFINI, INFINI, 0};
    racine.profondeur_max = 1 + (numero_fil & 1);
    rech.score_racine = racine.score_reference = materiel_racine + position_racine;
    while (!arret_recherche && racine.profondeur_max <= 63) {
        const int d = racine.profondeur_max;
        if (f.passe == 0) nouvelle_passe();
        recherche(camp, d * UN_PLY - 2, 0, f.alpha, f.beta, 0);
        const int resultat = rech.score_racine;
        trie_racine();
        if (arret_recherche) break;
        if (resultat >= f.beta && f.passe < 2) {
            reprend_au_dessus(f, resultat, d);
        } else if (resultat <= f.alpha && f.passe < 2) {
            reprend_en_dessous(f, resultat, d);
        } else {
            centre_fenetre(f, resultat);
            for (int i = 0; i < 64; i++)
                racine.pv_precedente[i] = (i < d && i < rech.longueur_pv[0]) ? rech.pv[0][i] : 0;
            racine.profondeur_max = d + 1;
            racine.score_reference = resultat;
        }
    }
}

void recherche_aide(const DepartAide& d) {
    copie_position(&d.partie);
    for (int i = 0; i <= d.partie.nb_coups && i < TAILLE_PARTIE; i++) racine.cles_aide[i] = d.partie.cles[i];
    pos.cles_historique = racine.cles_aide;
    prepare_evaluation_aide();
    efface_tueurs();
    for (Coup& c : racine.pv_precedente) c = 0;
    std::memcpy(rech.historique, d.historique, sizeof rech.historique);
    efface_compteurs_recherche();
    racine.premiere_ligne = 0;
    pos.debut_coups[0] = 0;
    for (int i = 0; i < d.nombre; i++) {
        pos.pile_coups[i] = d.coups[i];
        racine.enregistrements_racine[i] = d.enregistrements[i];
    }
    racine.nombre_coups_racine = d.nombre;
    pos.debut_coups[1] = d.nombre;
    rech.periode_scrutation = rech.compte_scrutation = 10000;
    selectif.drapeaux_extension[0] = 0;
    rech.pv[0][0] = d.coups[0];
    rech.longueur_pv[0] = 1;
    rech.type_noeud[0] = NOEUD_NORMAL;
    iterations_aide(d.camp);
    publie_noeuds();
}

// One legal move: timed play answers at once. An analysis or a ponder search shows the
// move's score and line as any search does until "stop", or until "ponderhit", after
// which there is nothing left to think about.
static int coup_force(int camp) {
    if (!mode_ponder && !recherche_infinie) return reponse_immediate(pos.pile_coups[pos.debut_coups[0]], true);
    if (mode_ponder) limites_temps.limite_ms = limites_temps.limite_absolue_ms = 0;
    const int score = iterations(camp);
    ecrit_interface("info depth 1 nodes 1\n");
    return score;
}

int cherche_meilleur_coup() {
    attend_aides();
    const int camp = partie.courante.trait;
    profondeur_terminee = 0;
    demarre_horloge();
    annonce_limites_temps();
    prepare_tables();
    recalcule_cles();
    // The previous search may have ended on the clock or on "stop": the root quiescence
    // that orders the moves must not see that flag.
    arret_recherche = 0;
    prepare_racine();
    efface_compteurs();
    if (!option_ponder) crochets.annonce_fin_partie(0, 0, camp);
    if (racine.nombre_coups_racine == 0) return -MAT;
    classe_racine_tables();

    Coup livre = 0;
    // An analysis, a mate to find or a choice of root moves is the search's work.
    const bool livre_permis = !recherche_infinie && limites_go.mat == 0 && limites_go.nb_coups_choisis == 0;
    if (etat_bibliotheque >= 1 && etat_bibliotheque <= 4 && livre_permis) livre = coup_bibliotheque(camp);
    // The counter also runs without a book: learning counts the searches out of book
    // with it. (OwnBook therefore looks at the mapping, not at the counter.)
    if (livre)
        etat_bibliotheque = 1;
    else
        etat_bibliotheque++;
    if (livre) return reponse_immediate(livre, false);
    // Forced only when the position allows one move, not when "searchmoves" names one.
    if (coups_legaux_racine == 1) return coup_force(camp);
    return iterations(camp);
}
