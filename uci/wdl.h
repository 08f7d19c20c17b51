#pragma once
// Win, draw and loss from a score: what "UCI_ShowWDL" shows and what the game review
// judges moves by. Two curves fitted to Talvor's own games (tests/match/wdl_ajuste.py,
// doc/wdl.md): how often the game is drawn, falling as the score grows and moving with
// the material left, and who wins the games that are not drawn, a logistic of the score.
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

// The fitted constants, with x = |cp| / 100 and m = material / 80:
//   draw = 1 / (1 + exp(-(n0 + n1 m - (n2 + n3 m) (sqrt(x^2 + 1) - 1))))
//   win  = (1 - draw) / (1 + exp(-cp / (b0 + b1 m)))
//   loss = 1 - draw - win
struct ConstantesWdl {
    double n0, n1, n2, n3, b0, b1;
};
extern const ConstantesWdl constantes_wdl;
