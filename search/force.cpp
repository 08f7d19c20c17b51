#include "search/force.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "search/recherche.h"

namespace {

// Elo -> (node budget, root lines, noise). Each row was measured at 10s+0.1s against
// Stockfish 15.1 with UCI_LimitStrength at the same UCI_Elo, the matches listed in
// doc/calibration.md; between rows the level is interpolated.
constexpr Niveau niveaux[] = {
    // elo   nodes   lines noise(cp)
    {1350, 8000, 3, 60},
    {1500, 15000, 3, 50},
    {1650, 35000, 2, 35},
    {1800, 150000, 2, 15},
    {1900, 500000, 1, 0},
};
constexpr int NB_NIVEAUX = sizeof niveaux / sizeof niveaux[0];

}  // namespace

const int ELO_MIN = niveaux[0].elo;
const int ELO_MAX = niveaux[NB_NIVEAUX - 1].elo;

bool option_force_limitee = FORCE_LIMITEE_DEFAUT;
int option_elo = ELO_MIN;

void fixe_elo(int elo) { option_elo = std::clamp(elo, ELO_MIN, ELO_MAX); }

Niveau niveau_de_elo(int elo) {
    elo = std::clamp(elo, ELO_MIN, ELO_MAX);
    int i = 0;
    while (i + 2 < NB_NIVEAUX && elo > niveaux[i + 1].elo) i++;
    const Niveau& a = niveaux[i];
    const Niveau& b = niveaux[i + 1];
    const double t = double(elo - a.elo) / double(b.elo - a.elo);
    Niveau n;
    n.elo = elo;
    n.noeuds = std::llround(std::exp(std::log(double(a.noeuds)) * (1 - t) + std::log(double(b.noeuds)) * t));
    n.lignes = static_cast<int>(std::lround(a.lignes * (1 - t) + b.lignes * t));
    n.bruit = static_cast<int>(std::lround(a.bruit * (1 - t) + b.bruit * t));
    return n;
}

void AleaForce::seme(std::uint64_t graine) {
    etat = graine;
    seme_ = true;
}

// splitmix64: small, and the same numbers on every platform for one seed.
std::uint64_t AleaForce::suivant() {
    if (!seme_) {
        const auto t = std::chrono::system_clock::now().time_since_epoch().count() ^
                       std::chrono::steady_clock::now().time_since_epoch().count();
        seme(static_cast<std::uint64_t>(t));
    }
    std::uint64_t z = (etat += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double AleaForce::tire() { return double(suivant() >> 11) * (1.0 / 9007199254740992.0); }

int tire_ligne(AleaForce& alea, const int* scores, int n, int bruit) {
    if (n <= 1) return 0;
    int meilleure = 0;
    for (int i = 1; i < n; i++)
        if (scores[i] > scores[meilleure]) meilleure = i;
    const int haut = scores[meilleure];
    // A mate seen is played: the search's weakness is what it fails to see.
    if (haut > SEUIL_MAT || bruit <= 0) return meilleure;
    const int perte_max = std::min(PERTE_MAX_TIREE, 4 * bruit);
    double poids[64];
    double total = 0;
    for (int i = 0; i < n && i < 64; i++) {
        const int perte = haut - scores[i];
        poids[i] = perte > perte_max ? 0.0 : std::exp(-double(perte) / bruit);
        total += poids[i];
    }
    double r = alea.tire() * total;
    for (int i = 0; i < n && i < 64; i++) {
        if (r < poids[i]) return i;
        r -= poids[i];
    }
    return meilleure;
}
