#pragma once
// One search thread's state, in one object: its position and key history, the search's
// per-ply state, killers and history, its counters, its pickers, the selective steps'
// record, its root, the evaluation's state and pawn table, and its number. Every
// function of the search takes it first, so a signature says what a call may touch.
// The main thread's belongs to the front end; each helper owns its own (search/fils.cpp).
// It is large (the move stack, the pawn table): make it on the heap.
//
// What the threads share is elsewhere, each item with the concept that owns it:
//   the transposition and singular tables (search/hash.h): every thread reads and
//     writes them during a search, relaxed atomics; cleared between searches by the
//     main thread;
//   arret_recherche (search/recherche.h): raised by the main thread (clock, "stop",
//     end of the root) or by arrete_aides, read by every thread at every node;
//   the options and the go limits (search/*.h, uci/options.cpp): written by the
//     front end between searches, read-only while one runs;
//   the game record `partie` (board/echiquier.h): the front end's, copied by the
//     helpers before they start (DepartAide);
//   the root's evaluation tables (eval/tables_position.h, phase_jeu,
//     materiel_racine): written by the main thread's prepare_evaluation before the
//     helpers start, read-only during the search;
//   the constant tables (attacks, masks, keys): built once at start-up.
#include "eval/evaluation.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/selectivite.h"

#include <atomic>

// Scratch of the root list's stable sort (search/liste_racine.cpp).
struct TriRacine {
    int ordre[MAX_COUPS_RACINE];
    Coup coups[MAX_COUPS_RACINE];
    EnregistrementRacine recs[MAX_COUPS_RACINE];
};

struct Recherche;

struct Fil : FilEvaluation {
    // The main thread's: its search, which it may write (the root's lines, budgets, depth).
    explicit Fil(Recherche& r) : FilEvaluation(), recherche(r), recherche_principale(&r) {}
    // A helper's: it reads its search and writes none of it.
    Fil(const Recherche& r, int n) : FilEvaluation(), recherche(r), numero(n) {}

    const Recherche& recherche;
    Recherche* const recherche_principale = nullptr;  // null on a helper
    EtatRecherche rech{};
    CompteursRecherche compteurs{};
    Selecteurs sel{};
    EtatSelectif selectif{};
    EtatRacine racine{};
    TriRacine tri{};
    int numero = 0;  // 0 on the main thread, 1 ... on the helpers
};

inline bool fil_principal(const Fil& fil) { return fil.numero == 0; }

// Copies the node count to where the other threads read it (the totals the output prints).
inline void publie_noeuds(Fil& fil) {
    fil.compteurs.noeuds_publies.store(fil.compteurs.noeuds, std::memory_order_relaxed);
}

// Sets the starting phase of the ply's picker.
inline void demarre_selection(Fil& fil, int ply, int phase) { fil.sel.etat_selection[ply].phase = phase; }
