#pragma once
// The transposition table (two banks), the singular-move memory, and their
// sizing and clearing. The pawn table is each search thread's own (eval/pions.h),
// cleared at every search start.
#include <atomic>
#include <cstdint>

#include "board/cles.h"
#include "board/types.h"

// One transposition entry: 24 bytes, so both banks cost 48 bytes per index.
//
// Search threads share the table without a lock: each field is read and written as a
// relaxed atomic (no data race, and plain moves on x86), and an entry is written field
// by field, so a reader may meet one that two threads wrote at once. The check word
// folds every field: an entry whose fields do not belong together fails it and counts
// as absent, so a torn entry is never used.
struct EntreeHash {
    std::uint64_t cle;         // cle_position; the side to move only changes the index
    std::uint32_t coup;        // best move, low 21 bits (no check flag); 0 = none
    std::int32_t note;         // score, mate scores relative to the stored node
    std::uint16_t drapeaux;    // age (bits 0-2), MENACE_MAT, one bound bit
    std::uint16_t profondeur;  // depth in eighths of a ply
    std::uint32_t controle;    // controle_entree of the fields above
};
static_assert(sizeof(EntreeHash) == 24, "two banks must cost 48 bytes per index");

// Bits of `drapeaux`.
constexpr std::uint16_t MASQUE_AGE = 0x0007;
constexpr std::uint16_t MENACE_MAT = 0x1000;
constexpr std::uint16_t BORNE_EXACTE = 0x2000;
constexpr std::uint16_t BORNE_INF = 0x4000;
constexpr std::uint16_t BORNE_SUP = 0x8000;

// Results of sonde_hash.
constexpr int HASH_EXACT = 0;
constexpr int HASH_BORNE_INF = 1;
constexpr int HASH_BORNE_SUP = 2;
constexpr int HASH_SANS_NUL = 3;  // too shallow to cut, but a null move would fail
constexpr int HASH_ABSENT = 4;

// The check word of an entry's fields.
constexpr std::uint32_t controle_entree(const EntreeHash& e) {
    return std::uint32_t(e.cle) ^ std::uint32_t(e.cle >> 32) ^ e.coup ^ std::uint32_t(e.note) ^
           (std::uint32_t(e.drapeaux) | std::uint32_t(e.profondeur) << 16);
}

extern EntreeHash* table_hash[2];   // bank 0: deep entries of this search; bank 1: the rest
extern std::uint32_t entrees_hash;  // N, entries per bank (a power of two)
extern std::uint32_t masque_hash;   // N - 1
// 0-7, advanced at every search start; a relaxed atomic, as two searches of one process
// may start while the other stores.
extern std::atomic<int> age_hash;

// Smallest and largest sizes the Hash option can give (65536 bytes, 65536 MB).
constexpr std::int64_t OCTETS_HASH_MIN = 65536;
constexpr std::int64_t MO_HASH_MAX = 65536;
constexpr std::int64_t OCTETS_HASH_MAX = MO_HASH_MAX << 20;

// Sizes both banks for `octets` bytes; fresh banks are empty. Returns the bytes in use
// (48 per index). The Hash option passes megabytes << 20 computed in 64 bits. Below
// 64 KB it says "Il faut au moins 64 Ko"; above the maximum it is capped and says so.
// A size the machine cannot give keeps the table there was, entries and all, and says so.
std::int64_t alloue_hash(std::int64_t octets);
void libere_hash();
// Empties both banks. Only while no search runs. A large table is cleared by every
// core at once.
void efface_hash();
// The same, unless no search has run since the table was last cleared ("ucinewgame" or
// a new size clears it while the interface waits, and the new game's first "go" need not
// again, on its clock).
void efface_hash_si_servie();
// At every search start: the age of the entries it writes.
void vieillit_hash();
// Per mille of the table holding entries of the current search, sampled on the first
// thousand indices of both banks (what a GUI shows as "hashfull").
int remplissage_hash();

// `camp`: side to move at the node (0 White, 1 Black); key = cle_position.
void stocke_hash(const PositionRecherche& pos, int camp, int alpha, int beta, int note, Coup coup, int profondeur,
                 int ply, int menace);
// Index of the current position for `camp` to move: the same position with the
// other side to move lands on another index.
inline std::uint32_t indice_hash(const PositionRecherche& pos, int camp) {
    const std::uint32_t bas = std::uint32_t(pos.cle_position);
    return (camp ? ~bas : bas) & masque_hash;
}
// Starts loading the two entries of the current position into the cache, so that
// the child's sonde_hash does not wait on memory.
inline void precharge_hash(const PositionRecherche& pos, int camp) {
    const std::uint32_t i = indice_hash(pos, camp);
    __builtin_prefetch(&table_hash[0][i]);
    __builtin_prefetch(&table_hash[1][i]);
}
// Returns HASH_EXACT ... HASH_ABSENT. On a key match writes the move, the threat
// bit (drapeaux & MENACE_MAT) and the score (mate-adjusted only when deep enough).
int sonde_hash(const PositionRecherche& pos, int camp, int beta, int profondeur, int ply, int& note, Coup& coup,
               int& menace);

// Singular-move memory: survives searches and games, never cleared. Shared by the
// search threads like the transposition table: relaxed atomic fields, and the key is
// stored xor-ed with the other two, so that an entry torn between two writers misses.
struct EntreeSinguliere {
    std::uint64_t cle;   // cle_position (both halves complemented when Black moves) ^ donnees
    std::uint32_t coup;  // the singular move, low 21 bits, 0 when none was singular
    std::int32_t profondeur;
};
// The fields the key is xor-ed with.
constexpr std::uint64_t donnees_singulieres(const EntreeSinguliere& e) {
    return std::uint64_t(e.coup) | std::uint64_t(std::uint32_t(e.profondeur)) << 32;
}
constexpr std::uint64_t TAILLE_SINGULIERS = 2000000;
extern EntreeSinguliere table_singuliers[TAILLE_SINGULIERS];

// The stored singular move for the current position and side, or 0: usable only
// when the entry was tested at most two plies shallower than `profondeur`.
Coup sonde_singulier(const PositionRecherche& pos, int camp, int profondeur);
// Remembers the outcome of a fresh singular test (coup 0 when none).
void stocke_singulier(const PositionRecherche& pos, int camp, Coup coup, int profondeur);
