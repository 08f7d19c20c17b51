#pragma once
// How long a search may run, when it must stop, the engine's own estimate of its
// clock between moves, and the test for waiting input.
//
// The clock values below come from "go" in whole seconds; the limits are worked on
// the millisecond clock beside them, capped by what it can cover (so that a game
// is never lost on time with time left), and announced in whole seconds.
#include <cstdint>

#include "search/limites.h"

// Clock state, written by "go" (uci/commandes) and counted down after each move.
extern int temps_restant;          // engine's remaining time (s), 1800 at start
extern int increment;              // engine's increment per move (s)
extern int coups_restants;         // moves to the next time control, 60 at start
extern int mort_subite;            // 1: the last "go" had no movestogo
extern int coups_controle;         // movestogo of the current "go", 0 when absent
extern int coups_periode_suivante; // moves of the next control period
extern int temps_periode_suivante; // time of the next control period (s)
extern int temps_controle;         // clock noted when a movestogo arrived (s), 1800 at start
extern int temps_fixe;             // 1: the search uses temps_par_coup alone
extern int temps_par_coup;         // fixed time per move (s); 1000000 for depth and infinite
extern volatile int mode_ponder;   // 1 while a ponder search awaits "ponderhit"

// Millisecond values of the last "go", set by it beside the seconds above:
// - temps_restant_ms: the engine's wtime/btime, -1 when that "go" gave none;
// - increment_ms: the engine's winc/binc, 0 when absent;
// - temps_par_coup_ms: "movetime" sets its value, "depth" and "infinite" set -1
//   (then temps_par_coup in seconds stands alone); kept like temps_par_coup.
extern std::int64_t temps_restant_ms;
extern std::int64_t increment_ms;
extern std::int64_t temps_par_coup_ms;

// Per search.
extern std::int64_t debut_horloge;     // wall-clock second of the search start
extern int temps_limite;               // L (s), as printed: limite_ms in whole seconds
extern int temps_limite_absolu;        // A (s), as printed: limite_absolue_ms in whole seconds
extern std::int64_t debut_horloge_ms;  // monotonic ms of the search start
extern std::int64_t limite_ms;         // L in ms, in force
extern std::int64_t limite_absolue_ms; // A in ms, in force

// "Move Overhead" (ms): what a move costs outside the search as the interface
// counts it. 10 by default, the value interfaces assume: the engine measures the
// cost it can see (surcout_coup_ms) and adds it on top, so the option is only for
// what it cannot see (a network, a slow interface).
constexpr std::int64_t SURCOUT_COUP_DEFAUT = 10;
constexpr std::int64_t SURCOUT_COUP_MAX = 5000;
extern std::int64_t option_surcout_coup;
// What one move costs beyond its search (ms), learnt from the clocks of "go".
extern std::int64_t surcout_coup_ms;
// Both together: kept back from the clock for every move to come.
std::int64_t surcout_par_coup();
// After the answer: notes the clock and the search's duration, so that the next
// "go" shows what the move really cost. ponder: the search began before our clock.
void note_fin_coup(int ponder);

void demarre_horloge();
int temps_ecoule();                    // whole seconds since the search start
std::int64_t temps_ecoule_ms();        // milliseconds since the search start
int decompose_temps(int* heures, int* minutes, int* secondes);

// Limits of the search that starts now (after demarre_horloge); prints them.
void calcule_temps_limite();
// Before each command: no time control in force until a "go" gives one.
void oublie_controle_temps();

// The limits of a "go" for the side `trait` to move: the search's depth, mode and
// clock. `deja_pris_ms`: the time since "go" arrived, which the clock has already run.
void prend_limites_go(const LimitesGo& limites, int trait, std::int64_t deja_pris_ms);

// 0 continue, 1 stop. Mode 0: node poll; mode 1: before a root move or re-search.
int temps_depasse(int mode);
// After the engine's move: counts down the clock estimate by the seconds used.
void decompte_temps(int secondes);
