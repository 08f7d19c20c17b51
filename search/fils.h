#pragma once
// Search threads (Lazy SMP). The main thread is the one that runs the search's root: the
// driver, the clock, the input polls, the output, the book, learning and tablebase
// steps. Helper threads search the same root at the same time, each with its own board,
// stacks, killers, history and pawn table (its Fil, search/fil.h), and meet the main
// thread through the shared transposition and singular tables (what one finds, the others
// read as hash moves and cut-offs) and through their completed iterations: the answer is
// the deepest line any thread completed, and the first thread to complete the depth asked
// ends the search. Each search (search/recherche_partagee.h) has its own helpers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/types.h"
#include "search/racine.h"

constexpr int FILS_MAX = 256;

// The deepest iteration a helper has completed in the search under way: its line and score.
struct IterationAide {
    int profondeur = 0;
    int score = 0;
    int longueur = 0;
    Coup pv[64] = {};
};

struct Fil;
struct Recherche;
struct CompteurFil;

// The helpers of one search: created once, reused from one search to the next, and
// ended with it. Every call but the totals is the main thread's.
class Aides {
public:
    explicit Aides(const Recherche& recherche) : recherche_(recherche) {}
    Aides(const Aides&) = delete;
    Aides& operator=(const Aides&) = delete;
    ~Aides() { termine(); }

    // UCI option Threads (1 to FILS_MAX): keeps n - 1 helpers. Called while no search runs.
    void fixe_nombre(int n);
    int nombre_fils() const { return 1 + static_cast<int>(fils_.size()); }

    // Once the main thread's root is prepared: the helpers start on the same root.
    void lance(Fil& fil);
    // Raises the stop flag for the helpers, without waiting for them: under load a helper
    // may take a while to be scheduled and see it, and the answer must not wait for that.
    void arrete();
    // Waits until every helper has stopped, then puts the stop flag back as arrete found
    // it (a ponder or infinite search still waits for its own "stop"). Called before
    // anything that helpers read changes: the next search, the answer's bookkeeping, an
    // option.
    void attend();
    // The helpers end and are joined.
    void termine();

    // A helper's completed iteration, kept when it is deeper than any before it (the
    // helper's call, once per iteration).
    void note_iteration(int profondeur, int score, const Coup* pv, int longueur) const;
    // The deepest iteration the helpers have completed in this search (depth 0: none).
    IterationAide iteration_la_plus_profonde() const;

    // Nodes and tablebase hits of the search under way (or the last), every thread's;
    // a helper's nodes are counted as of its last poll, every 10000 nodes.
    std::int64_t noeuds_total(const Fil& fil) const;
    std::int64_t succes_tb_total(const Fil& fil) const;

private:
    void boucle(int numero, std::uint64_t vue);

    const Recherche& recherche_;
    std::mutex verrou_;
    std::condition_variable reveil_;        // helpers: a search to start, or the end
    std::condition_variable aides_finies_;  // main thread: the last helper has stopped
    std::vector<std::thread> fils_;
    std::uint64_t generation_ = 0;  // searches handed out so far
    bool fin_ = false;
    int aides_en_cours_ = 0;
    // Set by arrete, with the flag's value before it.
    bool arret_leve_ = false;
    int arret_avant_ = 0;
    // Each helper's counters, for the totals (null until the helper has started).
    std::atomic<std::atomic<std::int64_t>*> noeuds_aide_[FILS_MAX] = {};
    std::atomic<CompteurFil*> succes_tb_aide_[FILS_MAX] = {};
    // What the main thread hands over: written before a search starts, read-only while it
    // runs. On the heap: it holds a game record.
    std::unique_ptr<DepartAide> depart_ = std::make_unique<DepartAide>();
    // The helpers' deepest completed iteration, cleared when a search starts.
    mutable std::mutex verrou_iteration_;
    mutable IterationAide iteration_;
};

// The totals of the fil's search (Aides::noeuds_total).
std::int64_t noeuds_total(const Fil& fil);
std::int64_t succes_tb_total(const Fil& fil);
