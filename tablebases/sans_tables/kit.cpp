// The Gaviota kit of a build made without the probing libraries (the root Makefile,
// OpenBench's build): NalimovPath is still accepted and answered; no table is ever
// loaded, so the search never probes. CMake builds tablebases/kit.cpp instead.
#include "tablebases/kit.h"


#include "platform/interface.h"

int tb_initialise(const char* chemin) {
    if (chemin && *chemin)
        ecrit_interface("info string Cette version ne lit pas les tables de finales : %s\n", chemin);
    return 0;
}

void tb_fixe_cache(void*, int) {}

int tb_indice_table(const int*) { return 0; }

int tb_table_disponible(int, int) { return 0; }

FonctionIndexTb tb_fonction_index(int, int) { return nullptr; }

int tb_lit_valeur(int, int, std::uint32_t) { return TB_INCONNU; }
