#pragma once
// Small geometry shared by the evaluation terms, built at compile time.
#include "board/bitboards.h"

#include <array>
#include <cstdint>

constexpr Bitboard bit_case(int s) { return Bitboard(1) << (63 - s); }

// King distance: the larger of the file and rank differences.
inline constexpr auto table_distance = [] {
    std::array<std::array<std::uint8_t, 64>, 64> t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
            df = df < 0 ? -df : df;
            dr = dr < 0 ? -dr : dr;
            t[a][b] = std::uint8_t(df > dr ? df : dr);
        }
    return t;
}();
inline int distance_roi(int a, int b) { return table_distance[a][b]; }

// Light squares (b1, a2, d1...): file + rank odd.
inline constexpr Bitboard cases_claires = [] {
    Bitboard b = 0;
    for (int s = 0; s < 64; s++)
        if (((s & 7) + (s >> 3)) & 1) b |= bit_case(s);
    return b;
}();

// Squares of the same colour as s.
inline Bitboard meme_couleur(int s) { return (cases_claires & bit_case(s)) ? cases_claires : ~cases_claires; }

