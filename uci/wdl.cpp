#include "uci/wdl.h"

#include <algorithm>
#include <cmath>
#include <utility>

// tests/match/wdl_ajuste.py prints these; doc/wdl.md has the fit and its games.
const ConstantesWdl constantes_wdl = {0.5065, -3.051, 0.1912, 0.4613, 139.4, -0.5938};

Wdl wdl_du_score(int cp, int materiel) {
    const double m = std::clamp(materiel, 0, MATERIEL_WDL_MAX) / double(MATERIEL_WDL_MAX);
    const double s = std::min(std::abs(cp), 4000);
    const double x = s / 100;
    // The draw rate falls with the score's size, faster with more material on the board;
    // the square root keeps it smooth at 0.
    const double pente = constantes_wdl.n2 + constantes_wdl.n3 * m;
    const double nulle =
        1.0 / (1.0 + std::exp(-(constantes_wdl.n0 + constantes_wdl.n1 * m - pente * (std::sqrt(x * x + 1) - 1))));
    const double b = std::max(1.0, constantes_wdl.b0 + constantes_wdl.b1 * m);
    const double g = (1 - nulle) / (1.0 + std::exp(-s / b));
    // Worked out for the side ahead and turned round for the side behind, so that the
    // two sides of a score read the same in per mille.
    Wdl w;
    w.gain = static_cast<int>(std::lround(1000 * g));
    w.perte = static_cast<int>(std::lround(1000 * (1 - nulle - g)));
    // Rounding must not take the draw below zero.
    if (w.gain + w.perte > 1000) w.perte = 1000 - w.gain;
    w.nulle = 1000 - w.gain - w.perte;
    if (cp < 0) std::swap(w.gain, w.perte);
    return w;
}

Wdl wdl_du_mat(int coups) { return coups > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000}; }
