#pragma once
// Pawn structure: the per-pawn terms, passed and outside passed pawns, and the
// per-file facts (passed and weak files, shelter damage) the piece terms read.
// Everything that depends on the pawns alone is cached twice: the last result
// (while the pawn key does not change) and the pawn table.
#include "board/types.h"
#include <cstdint>

struct FilEvaluation;

// The pawn information of the current position; also one pawn-table entry.
// File sets are bytes: 0x80 = a-file ... 0x01 = h-file.
struct InfoPions {
    std::uint32_t cle;  // cle_pions it belongs to
    std::int32_t score;
    std::uint8_t passes_blancs, passes_noirs;  // files holding a passed pawn
    std::uint8_t faibles_blancs, faibles_noirs;  // files holding an isolated or backward pawn
    std::uint8_t abri_dame_blanc, abri_dame_noir;  // shelter damage, files a-c
    std::uint8_t abri_roi_blanc, abri_roi_noir;    // shelter damage, files f-h
    std::uint8_t colonnes_blancs, colonnes_noirs;  // files holding a pawn
    std::uint8_t exterieurs;  // outside passers: 1, 2 White; 4, 8 Black (always 0 in the table)
};

constexpr int TAILLE_HASH_PIONS = 32768;

// One thread's pawn caches: the last result and the pawn table.
struct CachePions {
    InfoPions info_pions;  // of the current position
    std::uint32_t derniere_cle_pions;
    // The pawn table: fixed size, indexed by cle_pions & (TAILLE_HASH_PIONS - 1).
    InfoPions table_hash_pions[TAILLE_HASH_PIONS];
    // Counters of a search ("Structure pion" statistics).
    std::int64_t appels_pions, reprises_pions, succes_table_pions;
};
void efface_hash_pions(FilEvaluation& fil);

// Rank-indexed tables, from the owner's side (0 = its first rank).
extern const int phalange[8];
extern const int bonus_passe[8];
extern const int frein_passe[8];
extern const int soutien_roi_passe[8];
extern const int passe_lie[8];
extern const int penalite_isoles[9];
extern const int penalite_arriere[3];
extern const int bonus_exterieur[128];  // by the opponent's piece units

// [passed files][opponent's pawn files] -> 0, 1 (one wing) or 2 (both wings).
extern std::uint8_t pions_exterieurs[256][256];
void init_pions_exterieurs();

// Pawn-structure score (White's view); fills info_pions and the table entry.
int evaluation_pions(FilEvaluation& fil);
// Passed-pawn score (White's view); sets info_pions.exterieurs.
int evaluation_pions_passes(FilEvaluation& fil);
// The pawn score as the evaluation asks for it: 0 with every field cleared when
// no pawn is left, else the last result while the pawn key is unchanged, else
// evaluation_pions. Counts appels_pions and reprises_pions.
int score_pions(FilEvaluation& fil);
// Outside-passer bonus from info_pions.exterieurs, scaled by the opponent's units.
int bonus_pions_exterieurs(FilEvaluation& fil);
