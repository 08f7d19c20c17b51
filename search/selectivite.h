#pragma once
// The selective parts of the search: null move, internal iterative deepening,
// the singular-move test, king danger and the fractional extensions.
#include <cstdint>

#include "board/types.h"

#include "search/recherche.h"

constexpr int reduction_coup_nul = 2;

// Bits of drapeaux_extension.
constexpr int EXT_ECHEC = 1;       // the position at this ply is in check
constexpr int EXT_PION = 2;
constexpr int EXT_RECAPTURE = 4;
constexpr int EXT_COUP_UNIQUE = 8;

extern constinit thread_local int coup_nul_joue[PLY_MAX];
extern constinit thread_local int drapeaux_extension[PLY_MAX];
extern constinit thread_local int danger_roi_ply[2][PLY_MAX]; // INFINI: nothing recorded

// Counters, cleared at each search start.
extern constinit thread_local std::int64_t essais_coup_nul;
extern constinit thread_local std::int64_t coupures_coup_nul;
extern constinit thread_local std::int64_t extensions_echecs;
extern constinit thread_local std::int64_t extensions_recaptures;
extern constinit thread_local std::int64_t extensions_coup_unique;
extern constinit thread_local std::int64_t extensions_menace_mat;
extern constinit thread_local std::int64_t extensions_singulieres;
extern constinit thread_local std::int64_t extensions_securite_roi;

// UCI options read here.
extern int option_iid;                  // InternalIterativeDeepening, on by default
extern int option_extension_singuliere; // SingularExtension, off by default
extern int option_extension_roi;        // KingSafetyExtension, 0 by default

// What the selective steps before the move loop need to know of the node.
struct NoeudSelectif {
    int camp;
    int profondeur;
    int ply;
    int alpha_initial;   // alpha as passed in
    int alpha;           // alpha as raised by the table
    int beta;
    int en_echec;
    int resultat_hash;   // result of sonde_hash
    int menace_mat;      // may be set by the null move
    Coup coup_singulier; // set by the singular test
};

// Null move. Returns 1 when the node is finished, its score in *score
// (a cut-off, or 0 when the search was stopped).
int essaie_coup_nul(NoeudSelectif& n, int* score);

// Internal iterative deepening; fills coup_hash[ply]. Returns 1 when the search was stopped.
int approfondissement_interne(NoeudSelectif& n);

// Singular test (table lookup or fresh test); sets n.coup_singulier.
void teste_singulier(NoeudSelectif& n);

// The node's hash move when exactly one of its first moves reaches alpha - 50, else 0.
Coup coup_singulier(int alpha, int camp, int profondeur, int ply);

// King danger of both kings for the current position, recorded at the ply.
void danger_roi(int ply);

// Extension in eighths of a ply for move m (already made, check bit set) at the ply.
int extension(const NoeudSelectif& n, Coup m);
