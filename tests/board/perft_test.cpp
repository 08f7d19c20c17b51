// Leaf counts against published perft numbers, each re-checked with Stockfish's
// "go perft N".
#include "commun.h"
#include "tests/commun/donnees.h"
#include "tests/commun/noms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CasPerft {
    const char* nom;
    const char* fen;
    int profondeur;
    std::uint64_t feuilles;
};

const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
const char* const FINALE_TOURS = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
const char* const PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -";
const char* const ECHEC_DECOUVERT = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -";
const char* const MILIEU = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -";

std::uint64_t perft_de(const char* fen, int profondeur) {
    int camp = installe_fen(fen);
    return compte_feuilles(camp, 0, profondeur);
}

class Perft : public ::testing::TestWithParam<CasPerft> {};

TEST_P(Perft, CompteLesFeuilles) {
    const CasPerft& c = GetParam();
    EXPECT_EQ(perft_de(c.fen, c.profondeur), c.feuilles) << c.fen << " depth " << c.profondeur;
}

INSTANTIATE_TEST_SUITE_P(Positions, Perft,
                         ::testing::Values(CasPerft{"depart", DEPART, 5, 4865609},
                                           CasPerft{"kiwipete", KIWIPETE, 4, 4085603},
                                           CasPerft{"finale_tours", FINALE_TOURS, 6, 11030083},
                                           CasPerft{"promotions", PROMOTIONS, 5, 15833292},
                                           CasPerft{"echec_decouvert", ECHEC_DECOUVERT, 4, 2103487},
                                           CasPerft{"milieu", MILIEU, 4, 3894594}),
                         NOMME_PAR(nom));

// The deep counts: about ten seconds together in an optimised build, where they run
// with the rest. A sanitizer or unoptimised build is several times slower and checks
// nothing more in them than the counts above already make it check.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVOR_CONSTRUCTION_LENTE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
#define TALVOR_CONSTRUCTION_LENTE 1
#endif

class PerftProfond : public ::testing::TestWithParam<CasPerft> {
protected:
    void SetUp() override {
#ifdef TALVOR_CONSTRUCTION_LENTE
        GTEST_SKIP() << "a sanitizer or unoptimised build: the Release build runs the deep counts";
#endif
    }
};

TEST_P(PerftProfond, CompteLesFeuilles) {
    const CasPerft& c = GetParam();
    EXPECT_EQ(perft_de(c.fen, c.profondeur), c.feuilles) << c.fen << " depth " << c.profondeur;
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftProfond,
                         ::testing::Values(CasPerft{"depart", DEPART, 6, 119060324},
                                           CasPerft{"kiwipete", KIWIPETE, 5, 193690690},
                                           CasPerft{"echec_decouvert", ECHEC_DECOUVERT, 5, 89941194},
                                           CasPerft{"milieu", MILIEU, 5, 164075551}),
                         NOMME_PAR(nom));

// The public suite, used in place. Each position is counted at every listed depth whose
// count stays small, so the whole suite runs in a few seconds.
TEST(PerftSuite, ToutesLesPositionsEnPeuDeCoups) {
    EXIGE_DONNEES("perft.epd");
    std::ifstream f(chemin_donnees("perft.epd"));
    std::string ligne;
    int positions = 0;
    while (std::getline(f, ligne)) {
        std::size_t point_virgule = ligne.find(" ;");
        if (point_virgule == std::string::npos) continue;
        std::string fen = ligne.substr(0, point_virgule);
        std::istringstream champs(ligne.substr(point_virgule));
        std::string d;
        std::uint64_t attendu;
        while (champs >> d >> attendu) {
            int profondeur = std::atoi(d.c_str() + 2);
            if (attendu > 200000) break;
            EXPECT_EQ(perft_de(fen.c_str(), profondeur), attendu) << fen << " depth " << profondeur;
        }
        positions++;
    }
    EXPECT_GT(positions, 100);
}

// Chess960: the hundred starts of the shared file, with Stockfish's counts, read in place.
struct Depart960 {
    std::string fen;
    std::vector<std::uint64_t> feuilles;  // depth 1, 2, ...
};

std::vector<Depart960> departs_960() {
    std::vector<Depart960> d;
    std::ifstream f(chemin_donnees("chess960.epd"));
    std::string ligne;
    while (std::getline(f, ligne)) {
        std::size_t point_virgule = ligne.find(" ;");
        if (point_virgule == std::string::npos) continue;
        Depart960 p{ligne.substr(0, point_virgule), {}};
        std::istringstream champs(ligne.substr(point_virgule + 2));
        std::string champ;
        while (std::getline(champs, champ, ';')) {
            std::istringstream mots(champ);
            std::string nom;
            std::uint64_t n;
            if (mots >> nom >> n && nom.size() == 2 && nom[0] == 'D') p.feuilles.push_back(n);
        }
        d.push_back(p);
    }
    return d;
}

TEST(Perft960, LesCentDepartsJusquAQuatre) {
    EXIGE_DONNEES("chess960.epd");
    const std::vector<Depart960> departs = departs_960();
    ASSERT_EQ(departs.size(), 100u);
    for (const Depart960& p : departs) {
        ASSERT_GE(p.feuilles.size(), 5u) << p.fen;
        for (int profondeur = 1; profondeur <= 4; profondeur++)
            EXPECT_EQ(perft_de(p.fen.c_str(), profondeur), p.feuilles[profondeur - 1])
                << p.fen << " depth " << profondeur;
    }
}

// Depth 5 of the hundred, in ten slices of ten (each a few seconds in Release).
class Perft960Profond : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
#ifdef TALVOR_CONSTRUCTION_LENTE
        GTEST_SKIP() << "a sanitizer or unoptimised build: the Release build runs the deep counts";
#endif
    }
};

TEST_P(Perft960Profond, DixDepartsAProfondeurCinq) {
    EXIGE_DONNEES("chess960.epd");
    const std::vector<Depart960> departs = departs_960();
    ASSERT_EQ(departs.size(), 100u);
    for (int i = 10 * GetParam(); i < 10 * GetParam() + 10; i++)
        EXPECT_EQ(perft_de(departs[i].fen.c_str(), 5), departs[i].feuilles[4]) << departs[i].fen << " depth 5";
}

INSTANTIATE_TEST_SUITE_P(Tranches, Perft960Profond, ::testing::Range(0, 10));

// Castling where the squares meet: the castling rook shielding the king's target from
// a rook behind it (b1 castles to d1, a1 then sees c1), the rook already beside its
// target, the king already on g1 (only the rook moves), a rook checking through the
// other rook. Counts from Stockfish with UCI_Chess960.
INSTANTIATE_TEST_SUITE_P(
    Roques960, Perft,
    ::testing::Values(CasPerft{"bouclier", "7k/8/8/8/8/8/8/rR2K3 w B - 0 1", 4, 17435},
                      CasPerft{"roi_en_echec", "1r5k/8/8/8/8/8/8/RK4R1 w GA - 0 1", 4, 11984},
                      CasPerft{"tour_voisine", "6k1/8/8/8/8/8/8/4KRr1 w F - 0 1", 4, 9521},
                      CasPerft{"quatre_tours", "rk4r1/8/8/8/8/8/8/2RK1R2 w FC ga - 0 1", 4, 229151}),
    NOMME_PAR(nom));

}  // namespace
