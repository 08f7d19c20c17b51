#pragma once
// Search threads (Lazy SMP). The main thread is the one that runs the engine: the root
// driver, the clock, the input polls, the output, the book, learning and tablebase
// steps. Helper threads search the same root at the same time, each with its own board,
// stacks, killers, history and pawn table (its Fil, search/fil.h), and meet the main thread only through the shared
// transposition and singular tables: what one finds, the others read as hash moves and cut-offs.
#include <cstdint>

#include "board/types.h"

constexpr int FILS_MAX = 256;

struct Fil;

// UCI option Threads (1 to FILS_MAX): keeps n - 1 helpers, created once and reused.
// Called while no search runs.
void fixe_nombre_fils(int n);
int nombre_fils();

// Main thread, once its root is prepared: the helpers start on the same root.
void lance_aides(Fil& fil);
// Main thread: raises the stop flag for the helpers, without waiting for them: under
// load a helper may take a while to be scheduled and see it, and the answer must not
// wait for that.
void arrete_aides();
// Main thread: waits until every helper has stopped, then puts the stop flag back as
// arrete_aides found it (a ponder or infinite search still waits for its own "stop").
// Called before anything that helpers read changes: the next search, the answer's
// bookkeeping, an option.
void attend_aides();
// End of the process: the helpers end and are joined (also at exit, if not done).
void termine_fils();

// Nodes and tablebase hits of the search under way (or the last), every thread's. Main
// thread only; a helper's nodes are counted as of its last poll, every 10000 nodes.
std::int64_t noeuds_total(const Fil& fil);
std::int64_t succes_tb_total(const Fil& fil);
