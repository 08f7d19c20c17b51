// Working piece-square tables: mirrors, pawn storm, outposts near the king,
// seventh rank, development, and the root sum.
#include "eval/tables_position.h"

#include "position_test.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {
// Scoped switch for the global pawn-storm option. The destructor resets it to 0, not to its
// earlier value, so a failing ASSERT cannot leave the storm on for later tests.
struct OptionChargePions {
    explicit OptionChargePions(int v) { option_charge_pions = v; }
    ~OptionChargePions() { option_charge_pions = 0; }
};
}  // namespace

// The start position is mirror-symmetric, so every White table entry is cancelled by its Black
// mirror.
TEST(TablesPosition, StartPositionSumsToZero) {
    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(fil.racine_eval.position_racine, 0);
    // Every other piece still cancels its mirror, so the root sum is just the pawn's change.
    place("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(fil.racine_eval.position_racine, 15 - (-7)) << "e2-e4 moves a pawn from -7 to 15";
}

TEST(TablesPosition, BlackReadsTheMirrors) {
    place("4k3/8/8/8/8/8/8/4K3 w - -");
    // Pawns mirror by rank only (s ^ 56), while knights and the ending king mirror through the
    // centre (63 - s).
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][s], table_pions[s ^ 56]);
        EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][ROI][s], table_roi_finale[63 - s]);
        EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][CAVALIER][s], table_cavaliers[63 - s]);
        EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][FOU][s], table_fous[s]);
    }
    // These two entries differ, so the king table is not left-right symmetric. That is what lets
    // the check above tell 63 - s from s ^ 56.
    EXPECT_EQ(table_roi_finale[A7], -5);
    EXPECT_EQ(table_roi_finale[H7], 0);
}

TEST(TablesPosition, DevelopmentOutsideTheEnding) {
    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // Outside the ending, a minor piece on its home square gets -10 on top of its table value:
    // knights -4 - 10, bishops 0 - 10.
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][CAVALIER][B1], -4 - 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][CAVALIER][G1], -4 - 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][FOU][C1], 0 - 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][FOU][F1], 0 - 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][CAVALIER][B8], -4 - 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][FOU][F8], 0 - 10);
    // With only pawns, one knight and the kings the phase is the ending, and the development
    // penalty is dropped.
    place("4k3/pppppppp/8/8/8/8/PPPPPPPP/1N2K3 w - -");
    ASSERT_EQ(fil.racine_eval.phase_jeu, FINALE);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][CAVALIER][B1], -4);
}

TEST(TablesPosition, PawnStormOverlay) {
    OptionChargePions option(1);
    // White castled short (no right left), Black may still castle: charge 2 on a-c.
    place("rn1qk2r/pppppppp/8/8/8/8/PPPPPPPP/RN1Q1RK1 w kq -");
    ASSERT_NE(fil.racine_eval.phase_jeu, FINALE);
    // Storm entries grow by the charge for each rank advanced from the pawn's start. At charge 2:
    // a3 is 1×2, a4 is 2×2, c7 is 5×2.
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][A2], 0);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][A3], 2);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][A4], 4);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][C7], 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][D2], -7) << "the d-file keeps its value";
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][A7], table_pions[A2]) << "Black may castle: no storm";

    // Neither side may castle: charge 5, each on the wing away from its king.
    place("rn1q1rk1/pppppppp/8/8/8/8/PPPPPPPP/1NKRQ2R w - -");
    // At charge 5, f3 is one rank up and h7 is five ranks up. Black counts down from rank 7: a6 is
    // 5, a5 is 10, c2 is 25.
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][F3], 5);   // White king on c1: storm on f-h
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][H7], 25);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][A3], table_pions[A3]);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][A6], 5);    // Black king on g8: storm on a-c
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][A5], 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][A7], 0);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][PION][C2], 25);

    // The option off: no storm.
    option_charge_pions = 0;
    place("rn1q1rk1/pppppppp/8/8/8/8/PPPPPPPP/1NKRQ2R w - -");
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][H7], table_pions[H7]);

    // In the ending: no storm either.
    option_charge_pions = 1;
    place("4k3/pppppppp/8/8/8/8/PPPPPPPP/6K1 w - -");
    ASSERT_EQ(fil.racine_eval.phase_jeu, FINALE);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][PION][A4], table_pions[A4]);
}

TEST(TablesPosition, PawnTableFollowsTheStormBetweenSearches) {
    // Same phase, same pawns, new storm overlay: the pawn score must follow.
    OptionChargePions option(1);
    place("rn1qk2r/pppppppp/8/8/8/8/PPPPPPPP/RN1QK2R w KQkq -");
    ASSERT_NE(fil.racine_eval.phase_jeu, FINALE);
    int avec_droits = evaluation_pions(fil);
    // Drops White's castling rights and reloads without calling efface_hash_pions, unlike place.
    // The second pawn score comes from the same pawns and phase with only the overlay changed.
    partie.courante.roque_blanc = 0;
    charge_position(fil.pos, &partie);
    prepare_evaluation(fil);
    EXPECT_NE(evaluation_pions(fil), avec_droits);
}

TEST(TablesPosition, SeventhRank) {
    place("7k/R6p/8/8/8/8/8/6K1 w - -");
    // An enemy pawn on the seventh rank (h7) gives the rook +23 and the queen +10 on that rank.
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][TOUR][A7], 0 + 23);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][DAME][A7], -3 + 10);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][TOUR][A2], table_tours[63 - A2]) << "no White pawn on rank 2";
    place("7k/R7/8/8/8/8/8/6K1 w - -");
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][TOUR][A7], 0);
    place("7k/8/8/8/8/8/P7/6K1 w - -");
    // The bonus covers the whole rank, so h2 earns it although the White pawn is on a2.
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][TOUR][H2], table_tours[63 - H2] + 23);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][DAME][H2], table_dames[63 - H2] + 10);
}

TEST(TablesPosition, OutpostsNearTheEnemyKing) {
    place("8/4k3/8/4N3/8/8/8/4K3 w - -");
    // With the Black king on e7, entries gain 2 at distance 1 and 1 at distance 2. D4, at distance
    // 3, gains nothing.
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][AVANT_POSTES][E5], 1 + 1) << "king distance 2";
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][AVANT_POSTES][D6], 1 + 2) << "king distance 1";
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][AVANT_POSTES][D4], 1);
    EXPECT_EQ(fil.racine_eval.tables_travail[BLANC][AVANT_POSTES][E3], 0) << "zero entries stay zero";
    // Black's outposts grow near the White king.
    place("4k3/8/8/8/8/3K4/8/8 w - -");
    // With the White king on d3, d4 is at distance 1 and e5 at distance 2.
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][AVANT_POSTES][D4], 1 + 2);
    EXPECT_EQ(fil.racine_eval.tables_travail[NOIR][AVANT_POSTES][E5], 1 + 1);
}
