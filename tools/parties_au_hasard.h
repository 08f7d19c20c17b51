#pragma once
// Games of random legal moves in PGN, for timing the book builder and checking the reader.
#include <cstdint>
#include <cstdio>

// `nombre` games of random legal moves, at least `min_ply` plies each, in SAN with
// ratings and a result; the same seed gives the same games.
void ecrit_parties_au_hasard(std::FILE* f, long long nombre, std::uint64_t graine, int min_ply);
