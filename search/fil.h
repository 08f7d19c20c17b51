#pragma once
// One search thread's state, in one object: its position and key history, the search's
// per-ply state, killers and history, its counters, its pickers, the selective steps'
// record, its root, the evaluation's state and pawn table, and its number. Every
// function of the search takes it first, so a signature says what a call may touch.
// The main thread's belongs to whoever runs the search (the front end's: uci/etat_moteur.h);
// each helper owns its own (search/fils.cpp).
// It is large (the move stack, the pawn table): make it on the heap.
//
// What the threads of one search share is their Recherche (search/recherche_partagee.h),
// reached by `fil.recherche`: a helper only reads it; the main thread writes the lines,
// budgets and finished depth through `fil.recherche_principale`; the front end writes its
// two atomics (mode_ponder, recherche_infinie) while the search runs, the rest between
// searches. The evaluation's root state (racine_eval) is each thread's own copy.
//
// What stays global, shared by every search of the process, each with its owner:
//   the transposition and singular tables (search/hash.h: table_hash, entrees_hash,
//     masque_hash, age_hash, table_vide, banques_secours, table_singuliers): every
//     thread reads and writes them during a search, relaxed atomics; sized and cleared
//     by the front end or a tool between searches;
//   arret_recherche (search/recherche.h): raised by the main thread (clock, "stop",
//     budget), by Aides::arrete or by a helper that completed the depth asked, read by
//     every thread at every node: a global, as a
//     pointer to it would cost a load at every node;
//   the options the user set (option_* in search/, written by uci/options.cpp between
//     searches, read-only while one runs) and what the clock learns between moves
//     (etat_horloge, search/temps.h: the front end's);
//   the game record `partie` (board/echiquier.h): the front end's; the search is given
//     the record it searches and only reads it;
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
