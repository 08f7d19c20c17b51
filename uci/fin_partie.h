#pragma once
// The game-end messages (mate, stalemate, draws) and the draw test behind them.

struct Fil;

// Called at the start of a search (apres_coup 0, score 0) and after the reply
// (apres_coup 1, the search's score); camp is the engine's side. Always 1.
int annonce_fin_partie(const Fil& fil, int apres_coup, int score, int camp);

// 1 under the fifty-move rule, the repetition count when the current position
// occurred at least three times, else 0.
int test_nulle(const Fil& fil);
