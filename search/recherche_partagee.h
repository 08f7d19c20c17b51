#pragma once
// One search as a program asks for it: what its "go" asks (limits, clock, ponder and
// infinite), what its root does (lines, budgets, the strength's draw, the last depth
// finished), where it reports (its hooks) and its helper threads. Whoever runs a search
// owns one beside the game record it searches: the front end for the game it plays, a
// tool or a test for each search it runs, so that two searches run side by side.
//
// Each thread's Fil reaches it by `fil.recherche`, a const reference: a helper only reads
// it. The main thread's Fil also holds it writable (`fil.recherche_principale`), for what
// the root writes while the search runs: the lines, the budgets, the depth finished. The
// front end writes the two atomics (mode_ponder, recherche_infinie) while the search runs
// ("ponderhit", "stop"); everything else it writes between searches.
//
// It is large (the lines, the helpers' start): make it on the heap.
#include "search/crochets.h"
#include "search/fils.h"
#include "search/force.h"
#include "search/limites.h"
#include "search/racine.h"
#include "search/temps.h"

#include <atomic>
#include <cstdint>

struct Echiquier;

struct Recherche {
    Recherche() = default;
    Recherche(const Recherche&) = delete;
    Recherche& operator=(const Recherche&) = delete;

    // What "go" asks: its limits, the limits of time worked from them and when the clock
    // started (monotonic ms, and the process's processor time then).
    LimitesGo limites_go;
    LimitesTemps limites_temps;
    std::int64_t debut_horloge_ms = 0;
    std::int64_t debut_processeur_ms = 0;
    std::atomic<int> mode_ponder{0};        // 1 while a ponder search awaits "ponderhit"
    std::atomic<int> recherche_infinie{0};  // "go infinite": run until "stop", no book

    // The game searched: its current position is the root, its keys the history before it.
    // Set by the entry point for the search's length.
    const Echiquier* partie = nullptr;
    // The game's search consults the book and counts the searches out of it (learning); a
    // tool's or a test's leaves both alone.
    bool avec_livre = true;
    // Where the search reports and which commands it serves while it runs; none by default.
    Crochets crochets;

    // The best lines, best first (racine.h), and those of the iteration under way.
    LigneMultiple lignes_multiples[MULTIPV_MAX];
    LigneMultiple lignes_en_cours[MULTIPV_MAX];
    int nombre_lignes = 1;                 // lines searched (1 without MultiPV)
    std::int64_t lignes_affichees_ms = 0;  // when the lines were last printed
    int intervalle_lignes_ms = 1000;       // during an iteration, lines printed at most this often

    // The node budget in force (0: none), and a level's, armed once the first iteration
    // is complete (search/force.h).
    std::int64_t budget_noeuds = 0;
    std::int64_t budget_apres_premiere = 0;
    AleaForce alea;  // the strength level's draw

    int profondeur_terminee = 0;  // last completed iteration
    int score_precedent = 0;      // mate score of an earlier search, else 0
    int coups_legaux_racine = 0;  // before "searchmoves" keeps some of them
    int phase_precedente = -1;    // game phase of the previous search: a change makes the table stale

    Aides aides{*this};
};
