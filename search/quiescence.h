#pragma once
// The capture-only search below the horizon: stand pat on the static evaluation,
// then the captures that may still raise alpha, best first.

struct Fil;

// UCI option LimitedQuiescence: stop quiescence six plies below the horizon.
extern int option_quiescence_limitee;
constexpr int QUIESCENCE_LIMITEE_DEFAUT = 0;

int quiescence(Fil& fil, int camp, int ply, int alpha, int beta);
