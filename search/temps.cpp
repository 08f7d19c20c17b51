#include "search/temps.h"

#include "platform/interface.h"
#include "platform/plateforme.h"
#include "search/racine.h"
#include "search/recherche.h"

#include <algorithm>

int temps_restant = 1800;
int increment = 0;
int coups_restants = 60;
int mort_subite = 1;
int coups_controle = 0;
int coups_periode_suivante = 0;
int temps_periode_suivante = 0;
int temps_controle = 1800;
int temps_fixe = 1;
int temps_par_coup = 30;
volatile int mode_ponder = 0;

std::int64_t temps_restant_ms = -1;
std::int64_t increment_ms = 0;
std::int64_t temps_par_coup_ms = -1;

std::int64_t debut_horloge = 0;
int temps_limite = 0;
int temps_limite_absolu = 0;
std::int64_t debut_horloge_ms = 0;
std::int64_t limite_ms = 0;
std::int64_t limite_absolue_ms = 0;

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
// What the clocks that "go" brings show a move to cost beyond its search, on top of
// the option: the running average and half again, for the moves that cost more.
std::int64_t surcout_coup_ms = 15;
static std::int64_t surcout_moyen_ms = 10;

// The previous move as our clock saw it, to compare with the next "go".
static std::int64_t precedent_restant_ms = -1;
static std::int64_t precedent_increment_ms = 0;
static std::int64_t precedent_duree_ms = 0;

std::int64_t surcout_par_coup() { return option_surcout_coup + surcout_coup_ms; }

void demarre_horloge() {
    debut_horloge = secondes_horloge();
    debut_horloge_ms = millisecondes_horloge();
}

std::int64_t temps_ecoule_ms() { return millisecondes_horloge() - debut_horloge_ms; }

int temps_ecoule() { return static_cast<int>(temps_ecoule_ms() / 1000); }

int decompose_temps(int* heures, int* minutes, int* secondes) {
    int t = temps_ecoule();
    *heures = t / 3600;
    *minutes = (t / 60) % 60;
    *secondes = t % 60;
    return t;
}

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
// increment I and M moves to the control. The whole-second rules that only stood for
// the second's resolution are left out: under a minute "L = I", and "L at least 1 s";
// "L = I / 2 under max(3I, 15 s)" becomes "under ten increments", whatever the
// increment. What the real clock cannot cover is cut below.
static void limites_des_regles(std::int64_t T, std::int64_t I, std::int64_t M, std::int64_t& L,
                               std::int64_t& A) {
    if (mort_subite == 1) {
        if (I != 0) {
            L = T / 30 + I;
            if (T < RESERVE_INCREMENTS * I) L = I / 2;
            A = T / 2;
        } else {
            L = T / 35;
            A = std::min(5 * L, T / 2);
        }
    } else {
        if (coups_controle == 1)
            L = (T * 80 / 100 + I * M) / M;
        else
            L = (T + I * M) / M;
        A = std::max(std::min(5 * L, T / 2), L);
    }
    L = std::max<std::int64_t>(L, 1);
    A = std::max<std::int64_t>(A, 1);
}

// What the real clock lets this move spend without putting the game at risk: the
// clock with the increments to come, less the overhead of every move to the horizon,
// is what all their searches have together; this move never takes more than half of
// that, nor more than half of what is on the clock now (four fifths on the last move
// before the control, as the rules give it). The normal limit stays within half of
// that again, so that the longer rungs (2L, 5L) still fit under the absolute one.
static void plafonds_horloge(std::int64_t restant, std::int64_t inc, std::int64_t M, std::int64_t& plafond_L,
                             std::int64_t& plafond_A) {
    const std::int64_t r = surcout_par_coup();
    const std::int64_t maintenant = restant - r;
    const std::int64_t ensemble = restant + inc * (M - 1) - r * M;
    const bool dernier = !mort_subite && M == 1;
    const std::int64_t base = std::min(maintenant, ensemble);
    plafond_A = std::max<std::int64_t>(dernier ? base * 4 / 5 : base / 2, 1);
    if (mort_subite && inc > 0)
        plafond_A = std::min(plafond_A, std::max(maintenant - reserve_absolue(inc), inc / 2));
    plafond_L = std::max<std::int64_t>(dernier ? plafond_A : plafond_A / 2, 1);
}

// The interface's clock fell by more than our search took: the difference is
// what a move really costs around the search. A clock that rose (a new game, a
// new control period) or fell absurdly far says nothing.
static void mesure_surcout() {
    if (temps_restant_ms < 0 || precedent_restant_ms < 0) return;
    const std::int64_t ecart =
        precedent_restant_ms + precedent_increment_ms - precedent_duree_ms - temps_restant_ms;
    precedent_restant_ms = -1;
    if (ecart < 0 || ecart > 2000) return;
    surcout_moyen_ms = (3 * surcout_moyen_ms + ecart + 3) / 4;
    surcout_coup_ms = surcout_moyen_ms * 3 / 2;
}

void note_fin_coup(int ponder) {
    precedent_restant_ms = ponder ? -1 : temps_restant_ms;
    precedent_increment_ms = increment_ms;
    precedent_duree_ms = temps_ecoule_ms();
}

void calcule_temps_limite() {
    mesure_surcout();
    // The clock in milliseconds; without one from "go" (the seconds of the engine's
    // own estimate), the seconds, rounded down and so safe.
    std::int64_t restant = temps_restant_ms, inc = increment_ms;
    if (restant < 0) {
        restant = std::int64_t(temps_restant) * 1000;
        inc = std::int64_t(increment) * 1000;
    }
    const std::int64_t M = mort_subite ? horizon_mort_subite(restant) : std::max(coups_restants, 1);
    std::int64_t plafond_L, plafond_A;
    plafonds_horloge(restant, inc, M, plafond_L, plafond_A);

    if (temps_fixe) {
        // movetime, depth, infinite: what was asked, bounded only by a clock that "go"
        // gave beside it.
        limite_ms = limite_absolue_ms =
            temps_par_coup_ms >= 0 ? temps_par_coup_ms : std::int64_t(temps_par_coup) * 1000;
        if (temps_restant_ms >= 0) limite_ms = limite_absolue_ms = std::min(limite_ms, plafond_A);
    } else {
        std::int64_t L, A;
        limites_des_regles(std::max<std::int64_t>(restant - surcout_par_coup(), 0), inc, M, L, A);
        limite_ms = std::min(L, plafond_L);
        limite_absolue_ms = std::max(std::min(A, plafond_A), limite_ms);
    }
    // Announced as in force, in whole seconds.
    temps_limite = static_cast<int>(limite_ms / 1000);
    temps_limite_absolu = static_cast<int>(limite_absolue_ms / 1000);

    if (mort_subite == 0) {
        ecrit_interface("info string Temps restant : %d secondes \n", temps_restant);
        ecrit_interface("info string Ecart prévisionnel : %d secondes\n", 0);
    }
    ecrit_interface("info string Temps restant : %d secondes "
                    "Temps limite : %d secondes Temps limite absolu : %d secondes\n",
                    temps_restant, temps_limite, temps_limite_absolu);
}

int temps_depasse(int mode) {
    if (mode_ponder) return 0;
    if (racine.premier_coup_racine) mode = 1;
    if (racine.profondeur_max == 1) return 0;  // the first iteration always completes
    const std::int64_t t = temps_ecoule_ms();
    const std::int64_t L = limite_ms;
    if (t < L) return 0;
    if (temps_fixe) return 1;
    if (t > limite_absolue_ms) return 1;
    if (rech.score_racine >= racine.score_reference - 25 && !racine.echec_bas_racine) return t > 2 * L ? 1 : mode;
    // The score has fallen, or the iteration failed low: take more time.
    if (racine.premier_coup_racine && !racine.echec_bas_racine) return 1;
    if (t < 2 * L) return 0;
    if (rech.score_racine >= racine.score_reference - 66 && !racine.echec_bas_racine) return mode;
    return t >= 5 * L ? 1 : 0;
}

void decompte_temps(int secondes) {
    coups_restants -= 1;
    temps_restant -= secondes;
    if (coups_restants == 0) {
        coups_controle += coups_periode_suivante;
        coups_restants = coups_periode_suivante;
        temps_controle += temps_periode_suivante;
        temps_restant += temps_periode_suivante;
    }
    if (increment != 0) temps_restant += increment;
}

namespace {

int secondes(std::int64_t ms) { return static_cast<int>(ms / 1000); }

// What a fixed time per move leaves to the search itself: the time since "go" was read
// and a reserve for answering (the end of the search, the move played into the game,
// the pipe, a machine busy elsewhere) come off, so that "bestmove" leaves in time.
std::int64_t duree_pour_la_recherche(std::int64_t duree_ms, std::int64_t deja_pris_ms) {
    const std::int64_t reserve = 5 + duree_ms / 25;
    return std::max<std::int64_t>(duree_ms - deja_pris_ms - reserve, 1);
}

}  // namespace

void oublie_controle_temps() {
    coups_controle = 0;
    coups_periode_suivante = 0;
    temps_periode_suivante = 0;
    increment = 0;
    mort_subite = 1;
}

void prend_limites_go(const LimitesGo& l, int trait, std::int64_t deja_pris_ms) {
    limites_go = l;
    mode_ponder = l.ponder ? 1 : 0;
    recherche_infinie = l.infinie ? 1 : 0;
    racine.profondeur_max = l.profondeur;
    temps_fixe = l.temps_fixe;
    mort_subite = l.coups_a_jouer ? 0 : 1;
    if (l.coups_a_jouer) coups_restants = l.coups_a_jouer;

    trait = trait ? 1 : 0;
    const std::int64_t temps = l.temps_ms[trait];
    temps_restant = secondes(temps < 0 ? 0 : temps);
    increment = secondes(l.increment_ms[trait]);
    temps_restant_ms = temps < 0 ? -1 : std::max<std::int64_t>(0, temps - deja_pris_ms);
    increment_ms = l.increment_ms[trait];
    if (mort_subite == 0) {
        temps_controle = temps_restant;
        coups_controle = coups_restants;
    }
    if (l.duree_fixe_ms < 0) {
        temps_par_coup = 1000000;
        temps_par_coup_ms = -1;
    } else {
        temps_par_coup = secondes(l.duree_fixe_ms);
        temps_par_coup_ms = duree_pour_la_recherche(l.duree_fixe_ms, deja_pris_ms);
    }
}
