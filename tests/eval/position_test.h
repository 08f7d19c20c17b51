#pragma once
// Sets up a search position from a FEN as a search root would: loaded for the
// side to move, with the evaluation prepared for it.
#include "tests/commun/position.h"
#include "tests/commun/tables.h"
#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "search/hash.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <cstring>

inline void initialise_moteur() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    construit_tables();
    alloue_hash(OCTETS_HASH_MIN);
}

// `plies`: half-moves already played in the game (the phase depends on it).
inline void place(const char* fen, int plies = 0) {
    initialise_moteur();
    pose_fen(fen);
    fil.pos.indice_historique = plies;
    fil.eval.marge_paresseuse = 200;
    prepare_evaluation(fil);
    efface_hash_pions(fil);
}

constexpr int FENETRE_MIN = -30001, FENETRE_MAX = 30001;

// Material balance with the minor-piece imbalance, for `camp`, read through the
// first lazy exit: with beta at the bottom of the scale it returns M - margin.
inline int materiel_vu_par(int camp) {
    return evaluation(fil, camp, FENETRE_MIN, FENETRE_MIN + 1, 0) + fil.eval.marge_paresseuse;
}
