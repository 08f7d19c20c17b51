// talvor-tools bench: the search's signature (uci/bench.cpp), with a depth, threads and
// Syzygy tables.
#include "tools/commandes.h"

#include "search/fils.h"
#include "uci/bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the words after "bench". "--syzygy DIRS" and "--threads N" take the next word; every other
// word is read as the depth, so when several are given the last one wins. It returns 1 when a
// value is out of range, and otherwise returns what lance_bench returns.
int execute_bench(int argc, char** argv) {
    int profondeur = PROFONDEUR_BENCH;
    int fils = 1;
    const char* syzygy = nullptr;
    for (int i = 0; i < argc; i++) {
        // A trailing "--syzygy" with no word after it is not taken as an option. It falls through
        // to the depth branch, where atoi gives 0 and the depth check rejects it.
        if (!std::strcmp(argv[i], "--syzygy") && i + 1 < argc) {
            syzygy = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--threads")) {
            // A "--threads" with no word after it sets 0 instead of keeping the default of 1, so
            // the range check reports the missing value.
            fils = i + 1 < argc ? std::atoi(argv[++i]) : 0;
            if (fils < 1 || fils > FILS_MAX) {
                std::fprintf(stderr, "bench: threads must lie between 1 and %d\n", FILS_MAX);
                return 1;
            }
            continue;
        }
        // atoi reads leading digits only: "fast" gives 0 and is rejected, while "7x" is taken as
        // depth 7.
        profondeur = std::atoi(argv[i]);
        if (profondeur < 1 || profondeur > 63) {
            std::fprintf(stderr, "bench: depth must lie between 1 and 63\n");
            return 1;
        }
    }
    return lance_bench(profondeur, fils, syzygy);
}

const CommandeOutil commande_bench = {
    "bench",
    "search a fixed set of positions to a fixed depth; prints nodes and speed",
    "Usage: talvor-tools bench [DEPTH] [--threads N] [--syzygy DIRS]\n"
    "\n"
    "Searches a fixed set of positions (openings, middlegames, tactics and endgames)\n"
    "one after the other, each to DEPTH plies (default 7) with 16 MB of hash, from\n"
    "cleared tables and history and without the opening book. For each position it\n"
    "prints the nodes searched; then the total time and, as the last three lines,\n"
    "\n"
    "  Nodes searched: N\n"
    "  Nodes/second: M\n"
    "  N nodes M nps\n"
    "\n"
    "The node count is the search's signature: it is the same on every run and\n"
    "every machine, and a change of the search that alters it alters the search.\n"
    "The last line is the form OpenBench reads; \"talvor bench\" prints the same.\n"
    "With --threads N (default 1) the search runs on N threads; the nodes are then\n"
    "those of every thread, and vary from run to run.\n"
    "With --syzygy DIRS the search probes the Syzygy tables of DIRS (as SyzygyPath);\n"
    "positions that come down to their men then count other nodes.\n"
    "The speed depends on the machine and on its load.\n",
    execute_bench,
};
// Built during static initialisation, this object hands commande_bench to the command table, so no
// other file needs to name the command.
const EnregistreCommande enregistre_bench(commande_bench);

}  // namespace
