// Probes of Debian's 3-piece Gaviota tables, checked against Stockfish 15.1.
// Where the side to move wins, the figure is Stockfish's "score mate N" at depth
// 40; twice depth 40 saw a longer mate than the shortest: 8/3k4/2q5/8/5K2/8/8/8 b
// got its 7 at depth 50, and 8/8/5k2/8/5K2/5p2/8/8 b its 9 from "go mate 9" (the
// same positions with the colours exchanged give 7 and 9 at depth 40). Where the
// side to move loses, Stockfish's own figure is not always the longest defence,
// so the figure is the slowest of its "score mate N" over every reply (depth 40).
// The draws are Stockfish's "score cp 0" (cp 1 for the king in front of the pawn).
#include "fen_tb.h"
#include "tablebases/kit.h"
#include "tablebases/tables_finales.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const char* const TABLES_CP4 = "/usr/share/gaviotatb/gtb4";

struct CasMat {
    const char* fen;
    int mat;  // Stockfish: mate in `mat` moves, or mated in -mat (0 = mated now)
};

// White the stronger side, both sides to move; then the same positions with
// the colours exchanged; the longest KQK and KRK mates (10 and 16) among them.
const CasMat cas_mats[] = {
    {"3k4/8/4K3/8/8/8/8/1Q6 w - - 0 1", 1},
    {"8/8/8/8/3K4/6Q1/2k5/8 w - - 0 1", 4},
    {"8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1", 7},
    {"7K/6Q1/8/8/8/3k4/8/8 w - - 0 1", 10},
    {"8/8/kQK5/8/8/8/8/8 b - - 0 1", 0},
    {"8/8/6Q1/8/7k/3K4/8/8 b - - 0 1", -3},
    {"8/8/2K5/7k/2Q5/8/8/8 b - - 0 1", -6},
    {"8/5R2/8/8/8/5K1k/8/8 w - - 0 1", 1},
    {"8/8/8/8/4R3/1k6/8/5K2 w - - 0 1", 8},
    {"1R6/8/8/3k4/8/8/8/7K w - - 0 1", 16},
    {"8/8/8/8/8/K7/8/k4R2 b - - 0 1", 0},
    {"6k1/8/4K3/8/8/8/3R4/8 b - - 0 1", -5},
    {"8/R7/2K5/8/8/8/k7/8 b - - 0 1", -9},

    {"1q6/8/8/8/8/4k3/8/3K4 b - - 0 1", 1},
    {"8/2K5/6q1/3k4/8/8/8/8 b - - 0 1", 4},
    {"8/3k4/2q5/8/5K2/8/8/8 b - - 0 1", 7},
    {"8/8/3K4/8/8/8/6q1/7k b - - 0 1", 10},
    {"8/8/8/8/8/Kqk5/8/8 w - - 0 1", 0},
    {"8/8/3k4/7K/8/6q1/8/8 w - - 0 1", -3},
    {"8/8/8/2q5/7K/2k5/8/8 w - - 0 1", -6},
    {"8/8/8/8/8/8/1q6/K1k5 w - - 0 1", 0},
    {"8/8/5k1K/8/8/8/5r2/8 b - - 0 1", 1},
    {"5k2/8/1K6/4r3/8/8/8/8 b - - 0 1", 8},
    {"7k/8/8/8/3K4/8/8/1r6 b - - 0 1", 16},
    {"K4r2/8/k7/8/8/8/8/8 w - - 0 1", 0},
    {"8/3r4/8/8/8/4k3/8/6K1 w - - 0 1", -5},
    {"8/K7/8/8/8/2k5/r7/8 w - - 0 1", -9},
};

// The engine's score for a mate distance: a mate with the next move is 29999,
// being mated now -30000, two points per move in between.
int score_de_mat(int mat) { return mat > 0 ? 30001 - 2 * mat : -30000 - 2 * mat; }

class SondeTables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(3, init_tables_finales(TABLES_CP4).pieces_max); }
};

TEST_F(SondeTables, MateDistancesAgreeWithStockfish) {
    for (const CasMat& c : cas_mats) {
        int score = 12345;
        ASSERT_EQ(1, sonde_fen(c.fen, &score)) << c.fen;
        EXPECT_EQ(score_de_mat(c.mat), score) << c.fen << " mate " << c.mat;
    }
}

TEST_F(SondeTables, EveryCompressionSchemeGivesTheSameValues) {
    for (const char* dossier : {"/usr/share/gaviotatb/gtb1", "/usr/share/gaviotatb/gtb2",
                                "/usr/share/gaviotatb/gtb3"}) {
        ASSERT_EQ(3, init_tables_finales(dossier).pieces_max) << dossier;
        for (const CasMat& c : cas_mats) {
            int score = 12345;
            ASSERT_EQ(1, sonde_fen(c.fen, &score)) << dossier << " " << c.fen;
            EXPECT_EQ(score_de_mat(c.mat), score) << dossier << " " << c.fen;
        }
    }
}

TEST_F(SondeTables, BlackStrongerSignaturesAreProbedWithTheColoursExchanged) {
    const int dame_blanche[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int dame_noire[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const int table = tb_indice_table(dame_blanche);
    ASSERT_GT(table, 0);
    EXPECT_EQ(-table, tb_indice_table(dame_noire));

    // A pawn's position mirrored rank for rank with the colours exchanged has
    // the same index: the kit sees Black's pawn moving up the board.
    const PositionTb blanc = lit_position_tb("8/8/8/8/3k4/8/4P3/4K3 w - - 0 1");
    const PositionTb noir = lit_position_tb("4k3/4p3/8/3K4/8/8/8/8 b - - 0 1");
    const int pion_blanc = tb_indice_table(blanc.comptes);
    ASSERT_GT(pion_blanc, 0);
    ASSERT_EQ(-pion_blanc, tb_indice_table(noir.comptes));
    const FonctionIndexTb f = tb_fonction_index(pion_blanc, 0);
    EXPECT_EQ(f(blanc.blanche, blanc.noire, 128, 0), f(noir.noire, noir.blanche, 128, 1));
}

// King and pawn: both colours, both sides to move; the pawn shows that the
// exchanged lists are mirrored the right way.
TEST_F(SondeTables, KingAndPawnAgreeWithStockfishForBothColours) {
    const CasMat pions[] = {
        {"8/8/5P2/5k2/8/5K2/8/8 w - - 0 1", 9},
        {"8/8/7P/8/3K4/7k/8/8 b - - 0 1", -8},
        {"6K1/8/8/8/k7/8/4P3/8 w - - 0 1", 14},
        {"8/4P3/8/8/8/2K5/8/2k5 b - - 0 1", -3},
        {"8/8/5k2/8/5K2/5p2/8/8 b - - 0 1", 9},
        {"8/8/7K/3k4/8/7p/8/8 w - - 0 1", -8},
        {"8/4p3/8/K7/8/8/8/6k1 b - - 0 1", 14},
        {"2K5/8/2k5/8/8/8/4p3/8 w - - 0 1", -3},
    };
    for (const CasMat& c : pions) {
        int score = 12345;
        ASSERT_EQ(1, sonde_fen(c.fen, &score)) << c.fen;
        EXPECT_EQ(score_de_mat(c.mat), score) << c.fen << " mate " << c.mat;
    }
}

// Stockfish scores these as draws: a lone minor piece, a king in front of its
// enemy's pawn, a queen that is simply taken.
TEST_F(SondeTables, DrawsAreFoundWithScoreZero) {
    for (const char* fen : {
             "8/8/3k4/8/8/2B5/8/4K3 w - - 0 1",
             "8/8/3k4/8/8/1b6/8/4K3 b - - 0 1",
             "8/2n5/8/3K4/8/8/8/6k1 w - - 0 1",
             "7k/8/5N2/8/8/8/8/K7 b - - 0 1",
             "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1",
             "4k3/4p3/4K3/8/8/8/8/8 b - - 0 1",
             "8/8/8/8/8/8/k7/1Q5K b - - 0 1",
             "8/8/8/8/8/8/K7/1q5k w - - 0 1",
         }) {
        int score = 12345;
        ASSERT_EQ(1, sonde_fen(fen, &score)) << fen;
        EXPECT_EQ(0, score) << fen;
    }
}

TEST_F(SondeTables, MaterialWithoutTablesIsNotFound) {
    for (const char* fen : {
             "8/8/3k4/8/8/2r5/8/Q3K3 w - - 0 1",   // KQKR: four pieces, no table here
             "8/8/3k4/8/8/8/PP6/4K3 w - - 0 1",    // KPPK
             "8/8/3k4/8/8/8/8/4K3 w - - 0 1",       // two bare kings
             "8/3k4/8/8/8/8/PPP5/RQ2K3 w - - 0 1",  // more than five pieces
         }) {
        const PositionTb p = lit_position_tb(fen);
        int score = 12345;
        EXPECT_EQ(0, tb_indice_table(p.comptes)) << fen;
        EXPECT_EQ(0, sonde_fen(fen, &score)) << fen;
        EXPECT_EQ(12345, score) << fen;
    }
}

// The kit answers "no information" for positions that cannot be, and the probe
// reports them as not found.
TEST_F(SondeTables, ImpossiblePositionsAreNotFound) {
    for (const char* fen : {
             "8/8/8/8/8/8/8/KkQ5 w - - 0 1",   // kings side by side
             "8/8/8/8/8/8/k7/1Q5K w - - 0 1",  // Black in check with White to move
             "4P3/8/3k4/8/8/8/8/4K3 w - - 0 1", // pawn on the last rank
             "8/8/3k4/8/8/8/8/4K2p b - - 0 1",  // pawn on the first rank
         }) {
        int score = 12345;
        EXPECT_EQ(0, sonde_fen(fen, &score)) << fen;
    }
    // Two pieces on one square.
    PositionTb p = lit_position_tb("8/8/3k4/8/8/8/8/Q3K3 w - - 0 1");
    p.blanche[liste_tb_groupe(5)] = p.blanche[LISTE_TB_ROI];
    int score = 12345;
    EXPECT_EQ(0, sonde_table(p.comptes, p.blanche, p.noire, 0, 0, &score));
    // Counts the lists cannot hold.
    const int negatifs[10] = {0, 0, 0, 0, -1, 0, 0, 0, 0, 2};
    const int trop[10] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, tb_indice_table(negatifs));
    EXPECT_EQ(0, tb_indice_table(trop));
    EXPECT_EQ(0, tb_table_disponible(0, 0));
    EXPECT_EQ(0, tb_table_disponible(100000, 0));
    EXPECT_EQ(nullptr, tb_fonction_index(-3, 0));
    EXPECT_EQ(TB_INCONNU, tb_lit_valeur(100000, 0, 0));
}

TEST_F(SondeTables, KitValuesAreOnTheKitScale) {
    // Mated now is 0 - 32766; a mate with the next move 32767 - 1.
    const PositionTb mat = lit_position_tb("8/8/kQK5/8/8/8/8/8 b - - 0 1");
    const PositionTb mat_en_1 = lit_position_tb("3k4/8/4K3/8/8/8/8/1Q6 w - - 0 1");
    const int t = tb_indice_table(mat.comptes);
    ASSERT_GT(t, 0);
    const FonctionIndexTb f = tb_fonction_index(t, 1);
    EXPECT_EQ(-32766, tb_lit_valeur(t, 1, f(mat.blanche, mat.noire, 128, 0)));
    EXPECT_EQ(32766, tb_lit_valeur(t, 0, f(mat_en_1.blanche, mat_en_1.noire, 128, 0)));
}

// The index keeps an en-passant square in two bits (which pawn just made its
// double step). With no pawn to take it, the value must not change.
TEST_F(SondeTables, AnEnPassantSquareNobodyCanTakeChangesNothing) {
    const PositionTb p = lit_position_tb("8/8/8/k7/4P3/8/8/4K3 b - - 0 1");
    const int t = tb_indice_table(p.comptes);
    ASSERT_GT(t, 0);
    const FonctionIndexTb f = tb_fonction_index(t, 1);
    const std::uint32_t sans = f(p.blanche, p.noire, 128, 0);
    const std::uint32_t avec = f(p.blanche, p.noire, 20, 0);  // e3, behind the pawn on e4
    EXPECT_NE(sans, avec);
    EXPECT_EQ(sans, avec & 0x3FFFFFFFu);
    EXPECT_NE(TB_INCONNU, tb_lit_valeur(t, 1, sans));
    EXPECT_EQ(tb_lit_valeur(t, 1, sans), tb_lit_valeur(t, 1, avec));
    // A square with no pawn of the right side behind it is ignored.
    EXPECT_EQ(sans, f(p.blanche, p.noire, 21, 0));
    EXPECT_EQ(sans, f(p.blanche, p.noire, 44, 0));
    int score = 0;
    EXPECT_EQ(1, sonde_table(p.comptes, p.blanche, p.noire, 1, 20, &score));
}

}  // namespace
