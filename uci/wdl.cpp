#include "uci/wdl.h"

#include <algorithm>
#include <cmath>

// tests/match/wdl_ajuste.py prints these; doc/wdl.md has the fit and its games.
const ConstantesWdl constantes_wdl = {431.2, -405.6, 328.1, -97.8};

Wdl wdl_du_score(int cp, int materiel) {
    const double m = std::clamp(materiel, 0, MATERIEL_WDL_MAX) / double(MATERIEL_WDL_MAX);
    const double a = constantes_wdl.a0 + constantes_wdl.a1 * m;
    const double b = std::max(1.0, constantes_wdl.b0 + constantes_wdl.b1 * m);
    const double s = std::clamp(cp, -4000, 4000);
    const double g = 1.0 / (1.0 + std::exp((a - s) / b));
    const double p = 1.0 / (1.0 + std::exp((a + s) / b));
    Wdl w;
    w.gain = static_cast<int>(std::lround(1000 * g));
    w.perte = static_cast<int>(std::lround(1000 * p));
    // Rounding must not take the draw below zero.
    if (w.gain + w.perte > 1000) w.perte = 1000 - w.gain;
    w.nulle = 1000 - w.gain - w.perte;
    return w;
}

Wdl wdl_du_mat(int coups) { return coups > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000}; }
