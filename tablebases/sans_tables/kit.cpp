// The Gaviota kit of a build made without the probing libraries (the root Makefile,
// OpenBench's build): NalimovPath is still accepted, and finds that this build reads no
// tables (the front end says so); no table is ever loaded, so the search never probes.
// CMake builds tablebases/kit.cpp instead.
#include "tablebases/kit.h"

int tb_initialise(const char* chemin, BilanTables& bilan) {
    if (chemin && *chemin) bilan.constats.push_back({GenreConstat::SANS_LECTEUR, chemin});
    return 0;
}

void tb_fixe_cache(void*, int) {}

int tb_indice_table(const int*) { return 0; }

int tb_table_disponible(int, int) { return 0; }

FonctionIndexTb tb_fonction_index(int, int) { return nullptr; }

int tb_lit_valeur(int, int, std::uint32_t) { return TB_INCONNU; }
