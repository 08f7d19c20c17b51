#pragma once
// The one way tests set up a position from FEN text: the game record and the search
// position, the engine on the side to move.
#include "board/cles.h"
#include "board/echiquier.h"
#include "tests/commun/tables.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

// The tables, the search position and the game record at the start position, once
// per test program.
inline void initialise_plateau() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    construit_tables();
    met_position_depart(fil.pos);
    init_echiquier(&partie, position_depart, BLANC);
}

// The board quietly takes the start position instead of a line it cannot play; that
// fails the test, so that no test runs on a position other than its own. Returns the
// side to move.
inline int pose_fen(const char* fen) {
    init_echiquier(&partie, position_depart, BLANC);
    if (!lit_epd(fen)) ADD_FAILURE() << "position not taken: " << fen;
    restaure_echiquier(&partie);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    return partie.courante.trait;
}
