#pragma once
// What one "go" asks of the search, read from its line alone: nothing carries over
// from an earlier "go". The clock's values become the search's limits of time
// (search/temps.h); the node budget, the mate to find and the chosen root moves are
// read by the search from Recherche::limites_go (search/recherche_partagee.h).
#include <cstdint>

#include "board/types.h"

struct Fil;

constexpr int MAX_COUPS_CHOISIS = 256;

struct LimitesGo {
    // The clock, in milliseconds as "go" gives it; -1 when absent.
    std::int64_t temps_ms[2] = {-1, -1};      // wtime, btime
    std::int64_t increment_ms[2] = {0, 0};    // winc, binc
    int coups_a_jouer = 0;                    // movestogo; 0 when absent
    // The mode: a fixed time per move, or the clock shared over the game. Of depth,
    // movetime and infinite the last on the line decides the depth and the time.
    int temps_fixe = 1;
    int profondeur = 64;
    std::int64_t duree_fixe_ms = 30000;       // per move with temps_fixe; -1: unlimited
    bool infinie = false;                     // answer only after "stop"
    bool ponder = false;
    // Stops of their own; 0 when absent.
    std::int64_t noeuds = 0;                  // stop once this many nodes are searched
    int mat = 0;                              // stop once a mate in this many moves is found
    // "searchmoves": the root moves to search, as coordinate text; none means all.
    int nb_coups_choisis = 0;
    char coups_choisis[MAX_COUPS_CHOISIS][6] = {};
};

// The node budget of the search under way (Recherche::budget_noeuds), 0 for none: armed
// by the root once the search's counters are cleared, and put away when its iterations
// end. Main thread.
void arme_budget_noeuds(Fil& fil, std::int64_t budget);
// At each poll: past the budget the search stops (a ponder search once "ponderhit" has
// come); before it, the next poll is put where the budget runs out.
void scrute_budget_noeuds(Fil& fil);
// Between two polls of the full-width search (a long capture sequence): true when the
// budget has run out, and the search is then stopped.
bool budget_noeuds_epuise(Fil& fil);

// A mate found (score) that ends a "go mate".
bool mat_demande_trouve(const LimitesGo& go, int score);

// 1 when "searchmoves" lets the root search this move.
bool coup_choisi(const LimitesGo& go, Coup coup);
