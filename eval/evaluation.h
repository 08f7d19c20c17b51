#pragma once
// The static evaluation: driver, material balance, lazy exits and game phase,
// and the preparation run once per search at the root.
//
// The pawn counts and piece units (nb_pions_blancs, nb_pions_noirs,
// unites_blanc, unites_noir) live with the position (board/cles.h): make and
// unmake keep them, prepare_evaluation recounts them at every root.
#include "board/types.h"
#include <cstdint>

#include "board/cles.h"
#include "board/echiquier.h"
#include "eval/pions.h"
#include "eval/tables_position.h"

// Game phase, fixed at the root for a whole search (RacineEvaluation::phase_jeu).
constexpr int OUVERTURE = 0;
constexpr int MILIEU = 1;
constexpr int FINALE = 2;


// The lazy margin at each search start: the first lazy exit returns when the material
// and table score lies this far outside the window; it grows to the largest positional
// part seen since.
constexpr int MARGE_PARESSEUSE_INITIALE = 200;
// The second lazy exit, before the board walk: a fixed margin.
constexpr int MARGE_SORTIE_RAPIDE = 200;

// The evaluation cache: what a full evaluation found for a position, by its piece key
// and the node's castling states, so that the same position met again (by another move
// order, or by the search and then its quiescence) replays the same score, lazy exits
// and margin without walking the board again. Emptied at every search start, since its
// scores carry that root's tables.
struct EntreeEvaluation {
    std::uint64_t verification;  // 0: empty
    std::int16_t avant_pieces;   // the positional part before the board walk
    std::int16_t pieces;         // the board walk's part, PIECES_ABSENTES until computed
    std::int16_t danger_roi_blanc, danger_roi_noir;
};
constexpr std::int16_t PIECES_ABSENTES = -32768;
constexpr int TAILLE_CACHE_EVALUATION = 16384;

// What one thread's evaluation keeps from one call to the next.
struct EtatEvaluation {
    int marge_paresseuse = MARGE_PARESSEUSE_INITIALE;  // only grows during a search
    std::int64_t compteur_evaluations;   // evaluations that got past the first lazy exit
    std::int64_t sorties_rapides;        // evaluations left at the second lazy exit (statistics)
    // Knights, bishops, rooks and queens of each side [0 White, 1 Black]: counted by
    // prepare_evaluation, recounted by the board walk of each full evaluation.
    int nb_cavaliers[2], nb_fous[2], nb_tours[2], nb_dames[2];
    // King danger of each king in the current evaluation (0 when king safety is
    // skipped), eval/pieces.h.
    int danger_roi_blanc, danger_roi_noir;
};

// The part of one search thread the evaluation works on: the position and what the
// evaluation keeps for it (search/fil.h builds the whole thread on it).
struct FilEvaluation {
    PositionRecherche pos;
    EtatEvaluation eval;
    CachePions cache_pions;
    RacineEvaluation racine_eval;
    EntreeEvaluation cache_evaluation[TAILLE_CACHE_EVALUATION];
};

void efface_cache_evaluation(FilEvaluation& fil);

// Static score of the search position for `camp` (0 White, 1 Black), given the
// caller's window; `ply` selects the castling state of the node.
int evaluation(FilEvaluation& fil, int camp, int alpha, int beta, int ply);

// Root preparation: counts, phase, working tables, position_racine, root pawns.
void prepare_evaluation(FilEvaluation& fil);
// What a helper search thread prepares for itself once it has the main thread's
// racine_eval: its counts, lazy margin and pawn cache.
void prepare_evaluation_aide(FilEvaluation& fil);

// Pieces of the driver, offered for the evaluation report of talvor-tools:
// the minor-piece imbalance (+-100 or 0) from the counts of minor pieces and of
// heavy units (rooks + 2 x queens), and the middle-game board walk.
int desequilibre(int min_blanc, int min_noir, int lourds_blanc, int lourds_noir);
int termes_pieces(FilEvaluation& fil, int ply);
