#pragma once
// The engine's start-up tables, built once per test program: drawing the keys a second
// time would give other keys, and every key the tests expect is the first draw's.
#include "board/bitboards.h"
#include "board/cles.h"
#include "eval/pions.h"

inline void construit_tables() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    init_cles();
    init_tables();
    init_pions_exterieurs();
    init_numeros_diagonales();
}
