#pragma once
// Win, draw and loss from a score: what "UCI_ShowWDL" shows and what the game review
// judges moves by. A logistic curve of the score on each side, its centre and width
// moving with the material left on the board, fitted to Talvor's own games
// (tests/match/wdl_ajuste.py, doc/wdl.md).
struct Wdl {
    int gain, nulle, perte;  // per mille, for the side to move; they add up to 1000
};

// The material counted by the model: pawns 1, knights and bishops 3, rooks 5, queens
// 10, both sides (80 at the start).
constexpr int MATERIEL_WDL_MAX = 80;

// `cp`: centipawns for the side to move.
Wdl wdl_du_score(int cp, int materiel);
// A mate for the side to move (coups > 0) or against it.
Wdl wdl_du_mat(int coups);
// The expected score of the side to move in per mille: gain + nulle / 2.
inline int esperance_wdl(const Wdl& w) { return w.gain + w.nulle / 2; }

// The fitted constants: centre a(m) = A0 + A1 x m / 80 and width b(m) = B0 + B1 x m / 80.
struct ConstantesWdl {
    double a0, a1, b0, b1;
};
extern const ConstantesWdl constantes_wdl;
