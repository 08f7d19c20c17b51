// Syzygy in a build made without the probing libraries (the root Makefile, OpenBench's
// build): the options are kept and SyzygyPath finds that this build reads no tables
// (the front end says so), but no table is ever taken up, so every probe fails and the
// search never uses one. CMake builds tablebases/syzygy.cpp instead.
#include "tablebases/syzygy.h"

#include <algorithm>

int syzygy_profondeur_sonde = SYZYGY_PROFONDEUR_SONDE_DEFAUT;
bool syzygy_regle_50 = SYZYGY_REGLE_50_DEFAUT;
int syzygy_limite_sonde = SYZYGY_LIMITE_SONDE_DEFAUT;
int syzygy_pieces_max = 0;
int syzygy_cardinalite = 0;

void fixe_limite_sonde_syzygy(int limite) {
    syzygy_limite_sonde = limite;
    syzygy_cardinalite = std::min(syzygy_limite_sonde, syzygy_pieces_max);
}

int PositionSyzygy::hommes() const { return __builtin_popcountll(blancs | noirs); }

BilanTables init_syzygy(const char* chemins) {
    BilanTables bilan(FamilleTables::SYZYGY);
    syzygy_pieces_max = 0;
    syzygy_cardinalite = 0;
    if (chemins && *chemins) bilan.constats.push_back({GenreConstat::SANS_LECTEUR, chemins});
    return bilan;
}

// No table is ever loaded: the positions are never probed.
PositionSyzygy position_syzygy_recherche(const PositionRecherche&, int, int) { return PositionSyzygy{}; }
PositionSyzygy position_syzygy_partie(const PositionPartie&, unsigned) { return PositionSyzygy{}; }

int sonde_wdl(const PositionSyzygy&) { return TB_ECHEC; }

bool sonde_dtz(const PositionSyzygy&, int&, int&) { return false; }

int score_wdl(int wdl, int ply) {
    if (syzygy_regle_50 && (wdl == TB_GAIN_MAUDIT || wdl == TB_PERTE_SAUVEE)) return 0;
    if (wdl > 0) return VALEUR_GAIN_TB - ply;
    if (wdl < 0) return -VALEUR_GAIN_TB + ply;
    return 0;
}

int classe_coups_racine(const PositionSyzygy&, bool, CoupClasse*) { return 0; }
