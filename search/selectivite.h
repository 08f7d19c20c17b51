#pragma once
// The selective parts of the search: null move, internal iterative deepening,
// the singular-move test, king danger and the fractional extensions.
#include <cstdint>

#include "board/types.h"

#include "search/recherche.h"

struct Fil;

// The null move: R = 2 plies below the pass; one ply more deep in the tree with
// pieces on the board. It is tried with more than PIECES_NUL of pieces, or anywhere
// shallower than PROFONDEUR_NUL_SANS_PIECES, and only when the material is at least
// beta - MARGE_NUL.
constexpr int reduction_coup_nul = 2;
constexpr int REDUCTION_NUL = (reduction_coup_nul + 1) * UN_PLY;
constexpr int REDUCTION_NUL_PROFONDE = (reduction_coup_nul + 2) * UN_PLY;
constexpr int PROFONDEUR_NUL_PROFONDE = 6 * UN_PLY;   // deeper than this ...
constexpr int PIECES_NUL_PROFONDE = 800;              // ... and with more pieces than this
constexpr int PIECES_NUL = 500;
constexpr int PROFONDEUR_NUL_SANS_PIECES = 8 * UN_PLY;
constexpr int MARGE_NUL = 150;

// Internal iterative deepening: deeper than PROFONDEUR_IID_MIN, REDUCTION_IID shallower.
constexpr int PROFONDEUR_IID_MIN = 2 * UN_PLY;
constexpr int REDUCTION_IID = 2 * UN_PLY;

// The singular-move test: from PROFONDEUR_SINGULIERE_MIN, REDUCTION_SINGULIERE
// shallower, the other moves held MARGE_SINGULIERE below alpha.
constexpr int PROFONDEUR_SINGULIERE_MIN = 6 * UN_PLY;
constexpr int REDUCTION_SINGULIERE = 4 * UN_PLY;
constexpr int MARGE_SINGULIERE = 50;

// Extensions, in eighths of a ply; a move is extended by one ply at most.
constexpr int EXTENSION_RECAPTURE = 6;
constexpr int EXTENSION_PION_7E = 6;        // a pawn to the seventh rank
constexpr int EXTENSION_COUP_UNIQUE = 6;
constexpr int EXTENSION_MENACE_MAT = 6;
constexpr int EXTENSION_ECHEC = UN_PLY;
constexpr int EXTENSION_SINGULIERE = UN_PLY;
constexpr int EXTENSION_MAX = UN_PLY;
constexpr int SEUIL_DANGER_ROI = 30;        // rise of the king danger that extends

// Bits of drapeaux_extension.
constexpr int EXT_ECHEC = 1;       // the position at this ply is in check
constexpr int EXT_PION = 2;
constexpr int EXT_RECAPTURE = 4;
constexpr int EXT_COUP_UNIQUE = 8;

// One thread's per-ply record of the selective steps (its counters are in CompteursRecherche).
struct EtatSelectif {
    bool coup_nul_joue[PLY_MAX];
    int drapeaux_extension[PLY_MAX];
    int danger_roi_ply[2][PLY_MAX]; // INFINI: nothing recorded
};

// UCI options read here.
extern int option_iid;                  // InternalIterativeDeepening
extern int option_extension_singuliere; // SingularExtension
extern int option_extension_roi;        // KingSafetyExtension
constexpr int IID_DEFAUT = 1;
constexpr int EXTENSION_SINGULIERE_DEFAUT = 0;
constexpr int EXTENSION_ROI_DEFAUT = 0;

// What the selective steps before the move loop need to know of the node.
struct NoeudSelectif {
    int camp;
    int profondeur;
    int ply;
    int alpha_initial;   // alpha as passed in
    int alpha;           // alpha as raised by the table
    int beta;
    bool en_echec;
    int resultat_hash;   // result of sonde_hash
    bool menace_mat;     // may be set by the null move
    Coup coup_singulier; // set by the singular test
};

// Null move. True when the node is finished, its score in *score
// (a cut-off, or 0 when the search was stopped).
bool essaie_coup_nul(Fil& fil, NoeudSelectif& n, int* score);

// Internal iterative deepening; fills coup_hash[ply]. True when the search was stopped.
bool approfondissement_interne(Fil& fil, NoeudSelectif& n);

// Singular test (table lookup or fresh test); sets n.coup_singulier.
void teste_singulier(Fil& fil, NoeudSelectif& n);

// The node's hash move when exactly one of its first moves reaches alpha - MARGE_SINGULIERE, else 0.
Coup coup_singulier(Fil& fil, int alpha, int camp, int profondeur, int ply);

// King danger of both kings for the current position, recorded at the ply.
void danger_roi(Fil& fil, int ply);

// Extension in eighths of a ply for move m (already made, check bit set) at the ply.
int extension(Fil& fil, const NoeudSelectif& n, Coup m);
