// The static exchange evaluator: gains and losses of capture sequences, with the
// sliders hidden behind each capturer joining in.
#include "banc.h"
#include "search/echange.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {

struct Echange {
    const char* fen;
    const char* coup;  // from and to squares
    int attendu;
};

const Echange echanges[] = {
    // Rook takes a pawn defended by a pawn: loses the rook for a pawn.
    {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1d5", -400},
    // The same pawn undefended.
    {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d5", 100},
    // Pawn takes a pawn defended by a pawn: even.
    {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - -", "e4d5", 0},
    // Doubled rooks: the second rook, behind the first, wins the pawn back.
    {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 100},
    // Queen takes a defended knight with a bishop behind it: the bishop takes back.
    {"4k3/8/3p4/4n3/8/2Q5/1B6/4K3 w - -", "c3e5", -500},
    // A queen promotion to a square only the enemy covers.
    {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8", -100},
    // The king takes a defended pawn: it could be taken back, which is never worth it.
    {"4k3/8/4p3/3p4/4K3/8/8/8 w - -", "e4d5", 100 - 30001},
    // Black's side: the knight takes a pawn defended by a rook, behind which a queen waits.
    {"4k3/8/8/3P4/1n6/8/3R4/3QK3 b - -", "b4d5", -200},
    // A defender x-rayed through an attacker of the other colour: the black rook
    // on d8 behind the white rook on d7 covers d5 once the white rook has gone.
    {"3rk3/3R4/8/3p4/8/8/8/4K3 w - -", "d7d5", -400},
};

TEST(EchangeStatique, TableOfExchanges) {
    for (const auto& e : echanges) {
        banc::pose(e.fen);
        const std::string t = e.coup;
        const int de = (t[0] - 'a') + 8 * (t[1] - '1');
        const int vers = (t[2] - 'a') + 8 * (t[3] - '1');
        EXPECT_EQ(echange_statique(fil.pos, de, vers, banc::trait()), e.attendu) << e.fen << " " << e.coup;
    }
}

}  // namespace
