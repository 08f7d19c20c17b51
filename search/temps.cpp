#include "search/temps.h"

#include "platform/interface.h"
#include "platform/plateforme.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/fil.h"
#include "search/recherche_partagee.h"

#include <algorithm>


// Sudden death is planned as if this many moves remained: the reserve that the moves
// to come need for their overhead, and the share of the clock when it runs short.
// Under a second, one move per 20 ms of clock, but never fewer than ten: holding back
// fifty moves' overhead kept a quarter of a 1 s + 0.01 s game's base unspent.
constexpr std::int64_t HORIZON_MORT_SUBITE = 50;
constexpr std::int64_t HORIZON_MORT_SUBITE_MIN = 10;
constexpr std::int64_t MS_PAR_COUP_HORIZON = 20;

static std::int64_t horizon_mort_subite(std::int64_t restant_ms) {
    return std::clamp(restant_ms / MS_PAR_COUP_HORIZON, HORIZON_MORT_SUBITE_MIN, HORIZON_MORT_SUBITE);
}

// "Move Overhead": what a move costs outside the search as the interface counts it
// (its pipes, its own bookkeeping, a network), in milliseconds.
std::int64_t option_surcout_coup = SURCOUT_COUP_DEFAUT;
EtatHorloge etat_horloge;

std::int64_t surcout_par_coup() { return option_surcout_coup + etat_horloge.surcout_coup_ms; }

// The process's processor time at the search start is kept for the load the output shows.
void demarre_horloge(Recherche& r) {
    r.debut_horloge_ms = millisecondes_horloge();
    r.debut_processeur_ms = temps_processeur_ms();
}

std::int64_t processeur_ecoule_ms(const Recherche& r) { return temps_processeur_ms() - r.debut_processeur_ms; }

std::int64_t temps_ecoule_ms(const Recherche& r) { return millisecondes_horloge() - r.debut_horloge_ms; }

int temps_ecoule(const Recherche& r) { return static_cast<int>(temps_ecoule_ms(r) / 1000); }

// Below this many increments on the clock, a game with increment spends half of one a
// move and the clock rebuilds. Spending T / 30 + I down to a few increments left the
// clock so short that a busy machine's lateness (a few hundred ms) lost games on time
// at 10 s + 0.1 s.
constexpr std::int64_t RESERVE_INCREMENTS = 10;
// What the absolute limit never touches in a game with increment: five increments, at
// most a second (a busy machine's stalls are a matter of time, not of increments).
// Taking half of a clock of a few increments on a fail-low left 150 ms at 10 s + 0.1 s:
// one stall from a loss on time.
static std::int64_t reserve_absolue(std::int64_t inc) { return std::min<std::int64_t>(5 * inc, 1000); }

// The limits of the clock rules, on a millisecond clock T (less a move's overhead),
// increment I and M moves to the control (sudden death: M is the horizon). The
// whole-second rules that only stood for the second's resolution are left out: under a
// minute "L = I", and "L at least 1 s"; "L = I / 2 under max(3I, 15 s)" becomes "under
// ten increments", whatever the increment. What the real clock cannot cover is cut below.
static void limites_des_regles(bool mort_subite, std::int64_t T, std::int64_t I, std::int64_t M,
                               std::int64_t& L, std::int64_t& A) {
    if (mort_subite) {
        if (I != 0) {
            L = T / 30 + I;
            if (T < RESERVE_INCREMENTS * I) L = I / 2;
            A = T / 2;
        } else {
            L = T / 35;
            A = std::min(5 * L, T / 2);
        }
    } else {
        if (M == 1)
            L = (T * 80 / 100 + I * M) / M;
        else
            L = (T + I * M) / M;
        A = std::max(std::min(5 * L, T / 2), L);
    }
    L = std::max<std::int64_t>(L, 1);
    A = std::max<std::int64_t>(A, 1);
}

// What the real clock lets this move spend without putting the game at risk: the
// clock with the increments to come, less the overhead r of every move to the horizon,
// is what all their searches have together; this move never takes more than half of
// that, nor more than half of what is on the clock now (four fifths on the last move
// before the control, as the rules give it). The normal limit stays within half of
// that again, so that the longer rungs (2L, 5L) still fit under the absolute one.
static void plafonds_horloge(bool mort_subite, std::int64_t restant, std::int64_t inc, std::int64_t M,
                             std::int64_t r, std::int64_t& plafond_L, std::int64_t& plafond_A) {
    const std::int64_t maintenant = restant - r;
    const std::int64_t ensemble = restant + inc * (M - 1) - r * M;
    const bool dernier = !mort_subite && M == 1;
    const std::int64_t base = std::min(maintenant, ensemble);
    plafond_A = std::max<std::int64_t>(dernier ? base * 4 / 5 : base / 2, 1);
    if (mort_subite && inc > 0)
        plafond_A = std::min(plafond_A, std::max(maintenant - reserve_absolue(inc), inc / 2));
    plafond_L = std::max<std::int64_t>(dernier ? plafond_A : plafond_A / 2, 1);
}

// A search with no limit of time (depth, infinite): announced as a million seconds.
constexpr std::int64_t SANS_LIMITE_MS = std::int64_t(1000000) * 1000;

static int secondes(std::int64_t ms) { return static_cast<int>(ms / 1000); }

// What a fixed time per move leaves to the search itself: the time since "go" was read
// and a reserve for answering (the end of the search, the move played into the game,
// the pipe, a machine busy elsewhere) come off, so that "bestmove" leaves in time.
static std::int64_t duree_pour_la_recherche(std::int64_t duree_ms, std::int64_t deja_pris_ms) {
    const std::int64_t reserve = 5 + duree_ms / 25;
    return std::max<std::int64_t>(duree_ms - deja_pris_ms - reserve, 1);
}

LimitesTemps limites_de_temps(const LimitesGo& go, int trait, std::int64_t deja_pris_ms, std::int64_t surcout_ms) {
    trait = trait ? 1 : 0;
    LimitesTemps t;
    t.temps_fixe = go.temps_fixe != 0;
    t.mort_subite = go.coups_a_jouer == 0;
    const std::int64_t horloge = go.temps_ms[trait];
    t.restant_s = secondes(horloge < 0 ? 0 : horloge);
    t.restant_ms = horloge < 0 ? -1 : std::max<std::int64_t>(0, horloge - deja_pris_ms);
    t.increment_ms = go.increment_ms[trait];
    // Without a clock from "go", none: an increment alone counts in whole seconds.
    const std::int64_t restant = t.restant_ms < 0 ? 0 : t.restant_ms;
    const std::int64_t inc = t.restant_ms < 0 ? std::int64_t(secondes(t.increment_ms)) * 1000 : t.increment_ms;
    const std::int64_t M = t.mort_subite ? horizon_mort_subite(restant) : std::max(go.coups_a_jouer, 1);
    std::int64_t plafond_L, plafond_A;
    plafonds_horloge(t.mort_subite, restant, inc, M, surcout_ms, plafond_L, plafond_A);

    if (t.temps_fixe) {
        // movetime, depth, infinite: what was asked, bounded only by a clock that "go"
        // gave beside it.
        t.limite_ms = go.duree_fixe_ms < 0 ? SANS_LIMITE_MS : duree_pour_la_recherche(go.duree_fixe_ms, deja_pris_ms);
        if (t.restant_ms >= 0) t.limite_ms = std::min(t.limite_ms, plafond_A);
        t.limite_absolue_ms = t.limite_ms;
    } else {
        std::int64_t L, A;
        limites_des_regles(t.mort_subite, std::max<std::int64_t>(restant - surcout_ms, 0), inc, M, L, A);
        t.limite_ms = std::min(L, plafond_L);
        t.limite_absolue_ms = std::max(std::min(A, plafond_A), t.limite_ms);
    }
    // Announced as in force, in whole seconds.
    t.limite_s = secondes(t.limite_ms);
    t.limite_absolue_s = secondes(t.limite_absolue_ms);
    return t;
}

// A clock that rose (a new game, a new control period) or fell absurdly far says nothing.
void mesure_surcout(EtatHorloge& e, std::int64_t restant_ms) {
    if (restant_ms < 0 || e.precedent_restant_ms < 0) return;
    const std::int64_t ecart = e.precedent_restant_ms + e.precedent_increment_ms - e.precedent_duree_ms - restant_ms;
    e.precedent_restant_ms = -1;
    if (ecart < 0 || ecart > 2000) return;
    e.surcout_moyen_ms = (3 * e.surcout_moyen_ms + ecart + 3) / 4;
    e.surcout_coup_ms = e.surcout_moyen_ms * 3 / 2;
}

void note_fin_coup(const Recherche& r, int ponder) {
    etat_horloge.precedent_restant_ms = ponder ? -1 : r.limites_temps.restant_ms;
    etat_horloge.precedent_increment_ms = r.limites_temps.increment_ms;
    etat_horloge.precedent_duree_ms = temps_ecoule_ms(r);
}

void annonce_limites_temps(const Recherche& r) {
    const LimitesTemps& t = r.limites_temps;
    if (!t.mort_subite) {
        ecrit_interface("info string Temps restant : %d secondes \n", t.restant_s);
        ecrit_interface("info string Ecart prévisionnel : %d secondes\n", 0);
    }
    ecrit_interface("info string Temps restant : %d secondes "
                    "Temps limite : %d secondes Temps limite absolu : %d secondes\n",
                    t.restant_s, t.limite_s, t.limite_absolue_s);
}

// Falls of the root score below the previous iteration's, in centipawns: within the first
// the search keeps its time; within the second it may finish a root move past 2L.
constexpr int BAISSE_TOLEREE = 25;
constexpr int BAISSE_SERIEUSE = 66;

bool temps_depasse(const Fil& fil, PointArret point) {
    const Recherche& r = fil.recherche;
    if (r.mode_ponder) return false;
    if (fil.racine.iteration == 1) return false;  // the first iteration always completes
    const bool racine = point == PointArret::RACINE || fil.racine.premier_coup_racine;
    const std::int64_t t = temps_ecoule_ms(r);
    const std::int64_t L = r.limites_temps.limite_ms;
    if (t < L) return false;
    if (r.limites_temps.temps_fixe || t > r.limites_temps.limite_absolue_ms) return true;
    const bool echec_bas = fil.racine.echec_bas_racine;
    const int score = fil.rech.score_racine;
    const int reference = fil.racine.score_reference;
    if (score >= reference - BAISSE_TOLEREE && !echec_bas) return t > 2 * L || racine;
    // The score has fallen, or the iteration failed low: take more time.
    if (fil.racine.premier_coup_racine && !echec_bas) return true;
    if (t < 2 * L) return false;
    if (score >= reference - BAISSE_SERIEUSE && !echec_bas) return racine;
    return t >= 5 * L;
}

void prend_limites_go(Recherche& r, const LimitesGo& l, int trait, std::int64_t deja_pris_ms) {
    r.limites_go = l;
    r.mode_ponder = l.ponder ? 1 : 0;
    r.recherche_infinie = l.infinie ? 1 : 0;
    const std::int64_t horloge = l.temps_ms[trait ? 1 : 0];
    mesure_surcout(etat_horloge, horloge < 0 ? -1 : std::max<std::int64_t>(0, horloge - deja_pris_ms));
    r.limites_temps = limites_de_temps(l, trait, deja_pris_ms, surcout_par_coup());
}

void sans_limite_de_temps(Recherche& r) {
    LimitesGo profondeur;
    profondeur.duree_fixe_ms = -1;
    r.limites_temps = limites_de_temps(profondeur, 0, 0, 0);
}
