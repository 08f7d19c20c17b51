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

// Sudden death is planned as if this many moves remained.
constexpr std::int64_t HORIZON_MORT_SUBITE = 50;
// What a move costs beyond its search: the interface, the pipes, the last poll,
// the root's preparation. Counted for every move of the horizon, or a long game
// at a fast clock drains the clock by this much a move. At least SURCOUT_MIN_MS;
// more when the clocks that "go" brings show that moves cost more (a busy machine).
constexpr std::int64_t SURCOUT_MIN_MS = 20;
std::int64_t surcout_coup_ms = SURCOUT_MIN_MS;
// The running average of the measured cost; the estimate keeps half again on top,
// for the moves that cost more than the average.
static std::int64_t surcout_moyen_ms = 10;

// The previous move as our clock saw it, to compare with the next "go".
static std::int64_t precedent_restant_ms = -1;
static std::int64_t precedent_increment_ms = 0;
static std::int64_t precedent_duree_ms = 0;

std::int64_t marge_securite(std::int64_t restant_ms) {
    // A fixed part for the pipe and the interface's own bookkeeping, and a share
    // of the clock for a machine that is busy elsewhere.
    return std::min<std::int64_t>(50 + restant_ms / 20, 1000);
}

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

// The limits in whole seconds, as they are announced.
static void limites_en_secondes(int& L, int& A) {
    const int T = temps_restant, I = increment, M = coups_restants;
    if (mort_subite == 1) {
        if (I != 0) {
            L = T / 30 + I;
            if (T < 60) L = I;
            if (T < std::max(3 * I, 15)) L = I / 2;
            A = T / 2;
        } else {
            L = T / 35;
            A = std::min(5 * L, T / 2);
        }
    } else {
        const int m = M > 0 ? M : 1;  // a movestogo of 0 would divide by zero
        if (coups_controle == 1)
            L = (T * 80 / 100 + I * M) / m;
        else
            L = (T + I * M) / m;
        A = std::max(std::min(5 * L, T / 2), L);
    }
    if (L <= 0) L = 1;
    if (temps_fixe) L = A = temps_par_coup;
}

// The real clock in milliseconds: what this move may spend at most, normally
// (plafond_L) and in the worst case (plafond_A). The clock, with the increments
// still to come, is shared over the moves to play, each less its overhead.
static void plafonds_horloge(std::int64_t& plafond_L, std::int64_t& plafond_A) {
    std::int64_t restant = temps_restant_ms;
    std::int64_t inc = increment_ms;
    if (restant < 0) {
        // No millisecond clock from "go": trust the seconds (rounded down, so safe).
        restant = std::int64_t(temps_restant) * 1000;
        inc = std::int64_t(increment) * 1000;
    }
    const std::int64_t disponible = std::max<std::int64_t>(restant - marge_securite(restant), 1);
    const std::int64_t M = mort_subite ? HORIZON_MORT_SUBITE : std::max(coups_restants, 1);
    const std::int64_t budget = disponible + inc * (M - 1) - surcout_coup_ms * M;
    const std::int64_t part = std::clamp<std::int64_t>(budget / M, 1, disponible);
    plafond_L = part;
    // A falling score may take longer, but never a quarter of the clock.
    plafond_A = std::max(std::min(4 * part, disponible / 4), part);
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
    surcout_coup_ms = std::max(SURCOUT_MIN_MS, surcout_moyen_ms * 3 / 2);
}

void note_fin_coup(int ponder) {
    precedent_restant_ms = ponder ? -1 : temps_restant_ms;
    precedent_increment_ms = increment_ms;
    precedent_duree_ms = temps_ecoule_ms();
}

void calcule_temps_limite() {
    mesure_surcout();
    int L, A;
    limites_en_secondes(L, A);
    temps_limite = L;
    temps_limite_absolu = A;

    limite_ms = std::int64_t(L) * 1000;
    limite_absolue_ms = std::int64_t(A) * 1000;
    if (temps_fixe && temps_par_coup_ms >= 0)
        limite_ms = limite_absolue_ms = temps_par_coup_ms;
    // Depth and infinite searches are unbounded unless "go" also gave a clock.
    const bool horloge = !temps_fixe || temps_restant_ms >= 0;
    if (horloge) {
        std::int64_t plafond_L, plafond_A;
        plafonds_horloge(plafond_L, plafond_A);
        limite_ms = std::min(limite_ms, plafond_L);
        limite_absolue_ms = std::min(limite_absolue_ms, plafond_A);
    }

    if (mort_subite == 0) {
        ecrit_interface("info string Temps restant : %d secondes \n", temps_restant);
        ecrit_interface("info string Ecart prévisionnel : %d secondes\n", 0);
    }
    ecrit_interface("info string Temps restant : %d secondes "
                    "Temps limite : %d secondes Temps limite absolu : %d secondes\n",
                    temps_restant, L, A);
}

int temps_depasse(int mode) {
    if (mode_ponder) return 0;
    if (premier_coup_racine) mode = 1;
    if (profondeur_max == 1) return 0;  // the first iteration always completes
    const std::int64_t t = temps_ecoule_ms();
    const std::int64_t L = limite_ms;
    if (t < L) return 0;
    if (temps_fixe) return 1;
    if (t > limite_absolue_ms) return 1;
    if (score_racine >= score_reference - 25 && !echec_bas_racine) return t > 2 * L ? 1 : mode;
    // The score has fallen, or the iteration failed low: take more time.
    if (premier_coup_racine && !echec_bas_racine) return 1;
    if (t < 2 * L) return 0;
    if (score_racine >= score_reference - 66 && !echec_bas_racine) return mode;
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
