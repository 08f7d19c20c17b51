#pragma once
// Shared set-up of the board tests: the keys and tables are built once per process
// (drawing the keys twice would give other keys).
#include "tests/commun/position.h"
#include "tests/commun/tables.h"
#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/legalite.h"
#include "tests/commun/fil.h"

#include <cstdint>
#include <string>

// Sets partie and the search position from a FEN; returns the side to move.
inline int installe_fen(const std::string& fen) {
    initialise_plateau();
    const int trait = pose_fen(fen.c_str());
    fil.pos.debut_coups[0] = 0;
    return trait;
}

inline int case_de(const char* nom) { return (nom[0] - 'a') + 8 * (nom[1] - '1'); }

// Legal leaves below the search position. Every move is judged without being made
// (coup_legal), the last ply's only so; above it, each move is also made and the king
// looked at, and the answers must agree (roi_expose_apres's too, out of no check).
inline std::uint64_t compte_feuilles(int camp, int ply, int profondeur) {
    const int debut = fil.pos.debut_coups[ply], fin = genere_coups(fil.pos, camp, ply);
    const Legalite legalite = prepare_legalite(fil.pos, camp);
    std::uint64_t n = 0;
    for (int i = debut; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        const bool legal = coup_legal(fil.pos, camp, legalite, m);
        if (profondeur == 1) {
            n += legal;
            continue;
        }
        joue_coup(fil.pos, camp, ply, m);
        const bool roi_sauf = !case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
        if (roi_sauf != legal) ADD_FAILURE() << "move " << std::hex << m << " judged " << legal << " on the board";
        // The search's test after making a move out of no check must say the same.
        if (!legalite.echec && roi_expose_apres(fil.pos, camp, m) == roi_sauf)
            ADD_FAILURE() << "move " << std::hex << m << " judged exposing " << !roi_sauf << " after it was made";
        if (roi_sauf) n += compte_feuilles(camp ^ 1, ply + 1, profondeur - 1);
        dejoue_coup(fil.pos, camp, ply, m);
    }
    return n;
}
