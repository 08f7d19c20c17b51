#pragma once
// Playing at a chosen strength (UCI options UCI_LimitStrength and UCI_Elo).
//
// A level is three numbers: the nodes a search may spend, the root lines it searches
// (MultiPV, internally) and the noise of its choice among them. Fewer nodes make it see
// less deep, as a weaker player does, and answer quickly (a node budget cannot lose on
// time, whatever the machine); the choice among its best lines makes it play a
// second-best move now and then, more often and worse as the level falls, while a move
// that loses far more than the noise (a queen left hanging) is practically never picked
// and a mate it sees is always played. The levels are data: the table in force.cpp,
// measured against Stockfish's own UCI_Elo (doc/calibration.md).
#include <cstdint>

struct Niveau {
    int elo;
    std::int64_t noeuds;  // node budget of a search
    int lignes;           // root lines searched, among which the move is drawn
    int bruit;            // temperature of the draw, centipawns
};

// The range of UCI_Elo: the first and last rows of the table.
extern const int ELO_MIN;
extern const int ELO_MAX;

// UCI options: the box, and the Elo (held to the range; default ELO_MIN).
extern bool option_force_limitee;
constexpr bool FORCE_LIMITEE_DEFAUT = false;
extern int option_elo;
void fixe_elo(int elo);

// The level of an Elo, interpolated between the rows of the table around it (the node
// budget geometrically, the rest linearly); held to the range.
Niveau niveau_de_elo(int elo);
// The level in force; only meaningful while option_force_limitee is on.
inline Niveau niveau_en_vigueur() { return niveau_de_elo(option_elo); }

// The draw among lines, best first or not: returns the index of the line to play among
// `n` scores. A mate in any line plays the best mate; otherwise line i is drawn with a
// weight exp(-(best - score_i) / bruit), and a line more than PERTE_MAX_TIREE below the
// best (or 4 × bruit) is never drawn.
constexpr int PERTE_MAX_TIREE = 600;
class AleaForce;
int tire_ligne(AleaForce& alea, const int* scores, int n, int bruit);

// The draw's generator, one per search (Recherche::alea): seeded from the clock at its
// first use; tests give a seed.
class AleaForce {
public:
    void seme(std::uint64_t graine);
    // A number in [0, 1).
    double tire();

private:
    std::uint64_t suivant();
    std::uint64_t etat = 0;
    bool seme_ = false;
};
