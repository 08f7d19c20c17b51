// Leaf counts against published perft numbers, each re-checked with Stockfish's
// "go perft N".
#include "commun.h"
#include "tests/commun/donnees.h"
#include "tests/commun/noms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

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

}  // namespace
