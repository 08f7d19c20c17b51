#pragma once
// The recursive alpha-beta search of one node, and the conventions every part of
// the search shares: scores, depths in eighths of a ply, the per-ply arrays that
// carry the principal variation, move-ordering memory and node counters.
#include "board/types.h"

#include <atomic>
#include <cstdint>

struct Fil;

// Scores: centipawns for the side to move. Being mated at ply p scores p - MAT.
constexpr int INFINI = 30001;
constexpr int MAT = 30000;
constexpr int SEUIL_MAT = 29800;       // beyond this a score is a mate distance
constexpr int SEUIL_MENACE_MAT = 29900; // a null move below -this reveals a mate threat

// Moves to the mate a mate score announces: positive when the side to move mates,
// negative when it is mated.
constexpr int coups_avant_mat(int score) { return score > 0 ? (INFINI - score) / 2 : -((INFINI + score) / 2); }

// Depth is counted in eighths of a ply.
constexpr int UN_PLY = 8;

// Plies run from 0 (root) to PLY_MAX - 1; the node at PLY_MAX - 1 returns at once.
constexpr int PLY_MAX = 64;

// The move code of a null move and of a line cut short (repetition, table hit, null cut).
constexpr Coup COUP_VIDE = 0xFFFFFFFFu;

// How the line of a node ended; passes up with the principal variation.
enum TypeNoeud {
    NOEUD_NORMAL = 0,       // quiescence leaf or checkmate
    NOEUD_COUP_NUL = 1,     // null-move cut-off
    NOEUD_REPETITION = 2,
    NOEUD_PAT = 3,
    NOEUD_TABLE = 4,        // transposition-table cut-off, or PV move from the table
    NOEUD_TABLES_FINALES = 5,
};

// The value class of a captured piece type, for the recapture extension.
inline constexpr int classe_capture[7] = {0, 1, 3, 3, 5, 10, 50};

// One thread's search: its per-ply arrays, its move-ordering memory and the state that
// lasts a whole search.
struct EtatRecherche {
    // Per-ply state.
    Coup coup_courant[PLY_MAX];      // move searched from the ply, DRAPEAU_ECHEC when it checks
    Coup coup_hash[PLY_MAX];         // hash move or internal-deepening move
    int valeur_capture[PLY_MAX];     // value class of the captured piece
    int promotion_jouee[PLY_MAX];
    Coup pv[PLY_MAX][PLY_MAX + 1];   // row p: the line from ply p
    int longueur_pv[PLY_MAX];        // absolute ply where row p ends
    int type_noeud[PLY_MAX];

    // Move-ordering memory.
    Coup coup_tueur_1[PLY_MAX];
    Coup coup_tueur_2[PLY_MAX];
    int score_tueur_1[PLY_MAX];
    int score_tueur_2[PLY_MAX];
    std::int32_t historique[2][4096]; // [side][from + 64 * to], saturating

    // Search-wide state.
    int score_racine;       // best root score of the current iteration
    bool suivi_pv;          // following the previous iteration's principal variation
    int compte_scrutation = 50000;  // countdown to the next clock and input poll
    int periode_scrutation = 50000;
    int ply_horizon;        // ply at which the current quiescence search started
};

// A counter of one search thread that the others read while it runs (the tablebase hits
// that the output prints). Only its own thread writes it, so a relaxed load and store
// make the increment: no data race for the readers.
struct CompteurFil {
    std::atomic<std::int64_t> valeur{0};
    void operator++(int) { valeur.store(valeur.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void operator=(std::int64_t v) { valeur.store(v, std::memory_order_relaxed); }
    operator std::int64_t() const { return valeur.load(std::memory_order_relaxed); }
};

// The thread's counters of a search, cleared at each search start: the search's own,
// the pickers' and the selective steps'.
struct CompteursRecherche {
    std::int64_t noeuds;              // every node, quiescence included
    // noeuds as the other threads read it (the totals the output prints): copied at each
    // poll and when the thread's search ends. A relaxed atomic at every node would cost
    // a load and a store where a plain counter adds in place.
    std::atomic<std::int64_t> noeuds_publies;
    std::int64_t noeuds_recherche;    // calls of recherche
    std::int64_t noeuds_quiescence;   // calls of quiescence
    std::int64_t sondes_tb;           // tablebase probes
    CompteurFil succes_tb;            // tablebase hits
    std::int64_t coupures_beta;
    std::int64_t coupures_premier_coup;
    std::int64_t essais_coup_nul;
    std::int64_t coupures_coup_nul;
    std::int64_t extensions_echecs;
    std::int64_t extensions_recaptures;
    std::int64_t extensions_coup_unique;
    std::int64_t extensions_menace_mat;
    std::int64_t extensions_singulieres;
    std::int64_t extensions_securite_roi;
    int ply_atteint;                  // deepest ply reached, quiescence included (seldepth - 1)
};

extern std::atomic<int> arret_recherche; // set by the clock, by "stop" or by the root: unwind

// Searches one node. depth in eighths of a ply; en_echec: the move that led here checks.
int recherche(Fil& fil, int camp, int profondeur, int ply, int alpha, int beta, bool en_echec);

// What the game's history says of the search position.
enum class Repetition {
    AUCUNE,           // neither below
    DEJA_VUE,         // the position occurred before since the last irreversible move
    CINQUANTE_COUPS,  // more than a hundred half-moves without one
};
Repetition test_repetition(Fil& fil);

// Killers and history after a node has searched its moves.
void met_a_jour_historique(Fil& fil, int camp, int ply, int profondeur, Coup coup);

// Clears killers and their counts for every ply (each search start).
void efface_tueurs(Fil& fil);
// Divides every history counter by 8 (each search start).
void vieillit_historique(Fil& fil);
// Clears the history (a new game).
void efface_historique(Fil& fil);
// Zeroes the counters above and those of the pickers and of the selective search.
void efface_compteurs_recherche(Fil& fil);
