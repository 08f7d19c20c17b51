// The engine's entry point: everything happens in the command loop. The one word read
// from the command line is "bench", which testing frameworks such as OpenBench run.
#include "uci/bench.h"
#include "uci/demarrage.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "bench")) return lance_bench(PROFONDEUR_BENCH, 1);
    initialise_programme();
    boucle_principale();
}
