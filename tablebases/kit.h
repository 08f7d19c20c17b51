#pragma once
// The tablebase probing kit: six operations over real distance-to-mate tables,
// read through the Gaviota probing library (gtb-probe.h). Only
// tablebases/tables_finales.cpp calls it.
//
// Table identifiers. A table is a material signature: the pieces of a first
// side against those of a second side, at most three pieces besides the kings.
// Its identifier is 1 + its rank in the list of all such signatures. The files
// name the stronger side first (kqkr, kpk); tb_indice_table answers +id when
// the first side of the table is White, -id when the table exists only with the
// colours exchanged, so the caller passes Black's list first.
//
// The 32-bit index. The library wants square lists and piece types, not a
// number, so the index is the position itself, packed:
//   bits 0-29  six bits per square: the first side's king, then its pieces in
//              the order pawns, knights, bishops, rooks, queens, then the
//              second side's king and pieces in the same order; unused slots 0.
//              With the colours exchanged the squares are mirrored rank for
//              rank (s ^ 56), so the first side always moves up the board.
//   bit 30     an en-passant capture is possible;
//   bit 31     which pawn of the side that has just moved made the double
//              step: 0 the first of its pawns, 1 the second. That side has at
//              most two pawns when the other has one to capture with.
// The piece types come from the table identifier and the side to move from
// tb_lit_valeur's argument, so five squares and two bits say everything.
#include <cstdint>

#include "tablebases/bilan.h"

// Values of tb_lit_valeur, for the side to move: 0 draw; a win in n moves is
// TB_VALEUR_GAIN - n; a loss in n moves (0 = checkmated now) is n - TB_VALEUR_PERTE.
constexpr int TB_INCONNU = 32767;        // no information
constexpr int TB_VALEUR_GAIN = 32767;
constexpr int TB_VALEUR_PERTE = 32766;

// Index function of a table: (first list, second list, en-passant square or
// 128 for none, colours exchanged) -> index. Lists as in tables_finales.h.
using FonctionIndexTb = std::uint32_t (*)(const int* premiere, const int* seconde, int en_passant,
                                          int echange);

// Takes up the tables found in the directory (or, for the Debian layout, in its
// best gtbN subfolder), replacing any earlier set. 0 when none was found, else
// the largest number of pieces of a table: 3, 4 or 5. Files whose structure does
// not hold together are left out. What is worth telling goes into `bilan`.
int tb_initialise(const char* chemin, BilanTables& bilan);

// The cache of the kit from now on: `tampon` (taille bytes) keeps the values
// already read, and the library's own cache of decompressed blocks is resized
// to taille bytes. A null tampon leaves the kit without its value cache.
void tb_fixe_cache(void* tampon, int taille);

// The table covering ten piece counts (White P N B R Q, Black P N B R Q):
// 0 none, > 0 White is the table's first side, < 0 the colours are exchanged.
int tb_indice_table(const int comptes[10]);

// Non-zero when table `table` (> 0) is loaded for side `camp` to move.
int tb_table_disponible(int table, int camp);

// The index function of a table (null for an unknown identifier).
FonctionIndexTb tb_fonction_index(int table, int camp);

// The value of an entry for side `camp` to move (see above); TB_INCONNU when the
// table cannot tell (not loaded, unreadable, impossible position).
int tb_lit_valeur(int table, int camp, std::uint32_t indice);
