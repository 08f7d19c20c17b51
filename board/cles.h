#pragma once
// Zobrist keys, their generator, the material and counters of the search position,
// and the routines that rebuild derived state from the byte board.
#include "board/echiquier.h"
#include "board/types.h"

#include <cstdint>

struct PositionRecherche;

// Key tables, drawn once by init_cles in a fixed order (the book files store keys).
extern std::uint64_t table_cle_piece[13][64];
// cle_piece[p][s] for a signed piece code p (-6 ... +6) and a square s.
inline constexpr std::uint64_t (*cle_piece)[64] = table_cle_piece + 6;
extern std::uint64_t cle_roque_blanc[2];  // [0] king side, [1] queen side
extern std::uint64_t cle_roque_noir[2];
extern std::uint64_t cle_en_passant[64];
extern std::uint64_t cle_trait[2];
extern std::uint32_t cle_pion[2][64];     // [0] white pawn on s, [1] black pawn on s

// What the game record holds for the position after a null move: no board's key (a
// key is a xor of drawn keys; meeting this one is a 2^-64 chance), so no position
// below a null move is ever taken for a repetition of it or of a stale entry.
constexpr std::uint64_t CLE_COUP_NUL = 0x6E756C6C6D6F7665ULL;

std::uint32_t alea32();
std::uint64_t alea64();  // first draw low word, second high word
void init_cles();

// Piece key of a game-record board, left in cle_position.
std::uint64_t cle_plateau(const std::int32_t cases[64]);
// cle_position and cle_pions from plateau.
void recalcule_cles(PositionRecherche& pos);
// The book key of the search position: pieces, castling rights and en passant of
// etat_ply[ply] (en passant only when a pawn of the side can take), side to move.
std::uint64_t cle_complete(PositionRecherche& pos, int ply, int camp);
// Bitboards, king squares, keys and material from plateau.
void recalcule_position(PositionRecherche& pos);
// Start-up: the start position into the search position.
void met_position_depart(PositionRecherche& pos);

int alea16();  // 0 ... 65535
void initialise_alea16(std::uint32_t graine);
