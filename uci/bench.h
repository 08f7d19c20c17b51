#pragma once
// bench: the search's signature, for "talvor bench" and "talvor-tools bench".

constexpr int PROFONDEUR_BENCH = 7;

// Sets the engine up, searches every bench position to `profondeur` plies on `fils`
// threads, one after the other from cleared tables and without the book (with the
// Syzygy tables of `syzygy` when given), and prints one line per position, then the
// totals; the last three lines are
//   Nodes searched: N
//   Nodes/second: M
//   N nodes M nps
// Returns the exit status: 0, or 1 when `syzygy` holds no tables.
int lance_bench(int profondeur, int fils, const char* syzygy = nullptr);
