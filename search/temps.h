#pragma once
// How long a search may run and when it must stop. The limits of a search are worked
// from its "go" by one pure function; between moves the clock keeps only what it learns
// of a move's cost outside the search.
//
// The limits are worked on the millisecond clock that "go" gives, capped by what it can
// cover (so that a game is never lost on time with time left), and announced in whole
// seconds.
#include <cstdint>

#include "search/limites.h"

struct Fil;
struct Recherche;

// The limits of one search.
struct LimitesTemps {
    std::int64_t limite_ms = 0;          // L, in force
    std::int64_t limite_absolue_ms = 0;  // A, in force
    bool temps_fixe = true;              // movetime, depth, infinite: L alone stops
    bool mort_subite = true;             // no movestogo
    // The clock they were worked from: the engine's, less what "go" already took (-1
    // when "go" gave none), and its increment.
    std::int64_t restant_ms = -1;
    std::int64_t increment_ms = 0;
    // What "info string Temps restant : ..." prints, in whole seconds: the engine's clock
    // as "go" gave it, L and A.
    int restant_s = 0;
    int limite_s = 0;
    int limite_absolue_s = 0;
};

// The limits of the search a "go" asks for, the side `trait` to move, `deja_pris_ms`
// after the "go" arrived (the clock has run that long already), a move costing
// `surcout_ms` outside the search. Reads no global.
LimitesTemps limites_de_temps(const LimitesGo& go, int trait, std::int64_t deja_pris_ms, std::int64_t surcout_ms);

// "Move Overhead" (ms): what a move costs outside the search as the interface
// counts it. 10 by default, the value interfaces assume: the engine measures the
// cost it can see (EtatHorloge) and adds it on top, so the option is only for
// what it cannot see (a network, a slow interface).
constexpr std::int64_t SURCOUT_COUP_DEFAUT = 10;
constexpr std::int64_t SURCOUT_COUP_MAX = 5000;
extern std::int64_t option_surcout_coup;

// What the clock keeps between moves: what a move costs beyond its search, learnt from
// the clocks that "go" brings, and the previous move as our clock saw it.
struct EtatHorloge {
    std::int64_t surcout_coup_ms = 15;   // the running average and half again
    std::int64_t surcout_moyen_ms = 10;
    std::int64_t precedent_restant_ms = -1;  // -1: nothing to compare the next clock with
    std::int64_t precedent_increment_ms = 0;
    std::int64_t precedent_duree_ms = 0;
};
extern EtatHorloge etat_horloge;

// The interface's clock `restant_ms` (-1: none) fell by more than our search took: the
// difference is what a move really costs around the search.
void mesure_surcout(EtatHorloge& e, std::int64_t restant_ms);
// The option and what was learnt: kept back from the clock for every move to come.
std::int64_t surcout_par_coup();
// After the answer: notes the clock and the search's duration, so that the next
// "go" shows what the move really cost. ponder: the search began before our clock.
void note_fin_coup(const Recherche& r, int ponder);

// The clock of a search (its limits and start are the Recherche's, search/recherche_partagee.h).
void demarre_horloge(Recherche& r);
int temps_ecoule(const Recherche& r);                   // whole seconds since the search start
std::int64_t temps_ecoule_ms(const Recherche& r);       // milliseconds since the search start
std::int64_t processeur_ecoule_ms(const Recherche& r);  // processor time of the process since then, every thread

// The limits of a "go" for the side `trait` to move: the search's depth, mode and
// limits of time (what the clock learns from it first). `deja_pris_ms`: the time since
// "go" arrived, which the clock has already run.
void prend_limites_go(Recherche& r, const LimitesGo& limites, int trait, std::int64_t deja_pris_ms);
// A search of fixed depth, for the tools and the tests: no limit of time.
void sans_limite_de_temps(Recherche& r);
// Prints the limits of the search that starts now.
void annonce_limites_temps(const Recherche& r);

// Where the clock is read: at a node poll the search may still finish its root move;
// before a root move or a re-search it stops as soon as the time is up.
enum class PointArret { NOEUD, RACINE };
// Whether the search must stop now (main thread).
bool temps_depasse(const Fil& fil, PointArret point);
