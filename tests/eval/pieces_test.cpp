// Piece terms, bishop terms, castling and development, king safety.
#include "eval/pieces.h"

#include "position_test.h"
#include "board/types.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {
struct CasPiece {
    const char* fen;
    int s;
    int couleur;
    int valeur;
    const char* pourquoi;
};

int terme(int s, int couleur) {
    switch (fil.pos.plateau[s] > 0 ? fil.pos.plateau[s] : -fil.pos.plateau[s]) {
        case CAVALIER: return evaluation_cavalier(fil, s, couleur);
        case FOU: return evaluation_fou(fil, s, couleur);
        case TOUR: return evaluation_tour(fil, s, couleur);
        case DAME: return evaluation_dame(fil, s, couleur);
        default: return evaluation_roi(fil, s, couleur, 0);
    }
}

void verifie(const CasPiece* debut, const CasPiece* fin) {
    for (const CasPiece* c = debut; c != fin; c++) {
        place(c->fen);
        fil.eval.danger_roi_blanc = fil.eval.danger_roi_noir = 0;
        EXPECT_EQ(terme(c->s, c->couleur), c->valeur) << c->fen << ": " << c->pourquoi;
    }
}
}  // namespace

TEST(Pieces, Knights) {
    const CasPiece cas[] = {
        {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", E5, BLANC, 16 + 4 + 9 + 9,
         "table 16, king at distance 3, outpost 1 with no chasing pawn, defended by d4"},
        {"4k3/8/8/4N3/8/8/8/4K3 w - -", E5, BLANC, 16 + 4 + 9, "not defended"},
        {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - -", E5, BLANC, 16 + 4 + 5,
         "f7 can chase it: no outpost; it hits the isolated f7"},
        {"4k3/8/3p4/8/4N3/8/8/4K3 w - -", E4, BLANC, 12 - 1 + 5, "attacks the isolated d6 (d6 also stops the outpost)"},
        {"4k3/8/8/8/3N4/8/4N3/4K3 w - -", D4, BLANC, 12 - 1 + 9 + 4,
         "outpost undefended; guards its fellow knight on e2"},
    };
    verifie(cas, cas + sizeof cas / sizeof *cas);
    // A black knight reads the mirrored tables: d5 is White's e4 (12), its outpost
    // is White's e4 (1); White's king on e1 is at distance 4; no black pawn defends it.
    place("4k3/8/8/3n4/8/8/8/4K3 b - -");
    EXPECT_EQ(evaluation_cavalier(fil, D5, NOIR), 12 - 1 + 9);
}

TEST(Pieces, Bishops) {
    const CasPiece cas[] = {
        {"4k3/8/8/8/8/8/8/B3K3 w - -", A1, BLANC, 3 * 7 - 5 + 2 * (4 - 3) - 10,
         "seven squares, three diagonals from the king"},
        {"4k3/8/8/1B6/8/8/8/4K3 b - -", B5, BLANC, 3 * 9 + 5 + 2 * 4 + 4 + 3,
         "on the king's diagonal with no enemy pawn between: +3"},
        {"4k3/3p4/8/1B6/8/8/8/4K3 w - -", B5, BLANC, 3 * 8 + 5 + 2 * 4 + 4, "a pawn on d7 blocks the x-ray"},
    };
    verifie(cas, cas + sizeof cas / sizeof *cas);
}

TEST(Pieces, Rooks) {
    const CasPiece cas[] = {
        {"k7/8/8/8/8/8/8/4R1K1 w - -", E1, BLANC, 5 + 16, "alone on an open file; distance 7 adds 0"},
        {"k7/8/8/8/8/8/4R3/4R1K1 w - -", E1, BLANC, 5 + 21, "two rooks on the open file"},
        {"k7/8/8/8/8/8/4R3/4R1K1 w - -", E2, BLANC, 5 + 21 + 1, "the other one, at distance 6"},
        {"k7/4p3/8/8/8/8/8/4R1K1 w - -", E1, BLANC, 5 + 4 + 8 + 12,
         "half-open file on an isolated (weak) pawn, behind that passer in the ending"},
        {"7k/RR6/8/8/8/8/8/6K1 w - -", A7, BLANC, 16 + 23, "two rooks on the seventh"},
        {"7k/RR6/8/8/8/8/8/6K1 w - -", B7, BLANC, 16 + 23 + 1, "two rooks on the seventh, distance 6"},
        {"7k/R7/8/8/8/8/8/1R4K1 w - -", A7, BLANC, 16, "alone on the seventh"},
        {"7k/RR5p/8/8/8/8/8/6K1 w - -", A7, BLANC, 23 + 16 + 23, "and the seventh-rank table once a pawn is there"},
        {"7k/8/8/8/8/8/8/R5K1 b - -", A1, BLANC, -3 + 16, "open file, far from the king"},
        {"6k1/8/8/8/8/8/8/6RK b - -", G1, BLANC, -3 + 5 + 16, "on the enemy king's file, no own pawn between"},
    };
    verifie(cas, cas + sizeof cas / sizeof *cas);
}

TEST(Pieces, RooksBehindPassedPawnsInTheEnding) {
    const CasPiece cas[] = {
        {"7k/8/8/P7/8/8/8/R5K1 w - -", A1, BLANC, -3 + 12, "behind its own passer"},
        {"7k/8/R7/P7/8/8/8/6K1 w - -", A6, BLANC, 0, "in front of it"},
        {"7k/8/8/8/p7/8/8/R5K1 w - -", A1, BLANC, -3 + 4 + 8 + 12, "behind the enemy passer, on a weak pawn's file"},
        {"r7/8/8/8/p6K/8/8/7k b - -", A8, NOIR, -3 + 12, "black rook behind its own passer"},
    };
    verifie(cas, cas + sizeof cas / sizeof *cas);
}

TEST(Pieces, Queens) {
    const CasPiece cas[] = {
        {"6k1/pp6/8/8/8/8/PPP5/Q5K1 w - -", A1, BLANC, -3 + 0 - 12 - 10, "far wing with more than four pawns"},
        {"6k1/p7/8/8/8/8/PPP5/Q5K1 w - -", A1, BLANC, -3 + 0 - 12, "four pawns: the way is open"},
        {"6k1/8/8/8/8/8/8/Q5K1 w - -", A1, BLANC, -3 - 12 + 5, "no own pawn at all: +5 outside the opening"},
        {"4k3/8/8/8/8/8/8/3QK3 w - -", D1, BLANC, -3 + 0 - 2 + 5, "same file as nothing, no pawn"},
    };
    verifie(cas, cas + sizeof cas / sizeof *cas);
    place("6k1/pp6/8/8/8/8/PPP5/Q5K1 w - -");
    fil.eval.danger_roi_blanc = 0;
    fil.eval.danger_roi_noir = 6;
    EXPECT_EQ(evaluation_dame(fil, A1, BLANC), -3 + 10 - 12 - 10) << "the enemy king is in more danger by more than 5";
    fil.eval.danger_roi_noir = 5;
    EXPECT_EQ(evaluation_dame(fil, A1, BLANC), -3 - 12 - 10);
}

TEST(Pieces, KingThatShutsItsRookIn) {
    place("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w - -");
    EXPECT_EQ(evaluation_roi(fil, F1, BLANC, 0), -40);
    fil.pos.etat_ply[0].roque_blanc = A_ROQUE;
    EXPECT_EQ(evaluation_roi(fil, F1, BLANC, 0), 0) << "after castling the same squares cost nothing";
    place("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w - -");
    EXPECT_EQ(evaluation_roi(fil, G1, BLANC, 0), -40);
    place("r5kr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - -");
    EXPECT_EQ(evaluation_roi(fil, G8, NOIR, 0), -40);
    EXPECT_EQ(evaluation_roi(fil, E1, BLANC, 0), 0);
}

TEST(Pieces, BishopPairAndBadBishop) {
    struct Cas {
        const char* fen;
        int valeur;
    };
    const Cas cas[] = {
        {"4k3/8/8/8/8/8/1P1P1P2/2B1K3 w - -", -6},  // c1 is dark, so are b2, d2 and f2
        {"4k3/8/8/8/8/8/P1P1P3/2B1K3 w - -", 0},    // pawns on light squares
        {"4k3/8/8/8/8/8/1P1P1P2/2B1KB2 w - -", 20},
        {"2b1k3/1p1p4/8/8/8/8/8/4K3 b - -", 4},     // c8 is light, so are b7 and d7
        {"2b1kb2/8/8/8/8/8/8/4K3 b - -", -20},
    };
    for (const Cas& c : cas) {
        place(c.fen);
        termes_pieces(fil, 0);  // the counts come from the board walk
        EXPECT_EQ(termes_fous(fil), c.valeur) << c.fen;
    }
}

TEST(Pieces, CastlingAndDevelopment) {
    // Losing the right to castle without castling.
    place("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -");
    fil.pos.etat_ply[1] = fil.pos.etat_ply[0];
    fil.pos.etat_ply[1].roque_blanc = 0;
    EXPECT_EQ(termes_roque(fil, 1), -40);
    fil.pos.etat_ply[1].roque_noir = 0;
    EXPECT_EQ(termes_roque(fil, 1), 0);

    // Castled to the wing with the worse cover (h-pawn gone): -25.
    place("r3k2r/pppppppp/8/8/8/8/PPPPPPP1/R3K2R w KQkq -");
    joue_coup(fil.pos, BLANC, 0, PETIT_ROQUE_BLANC);
    EXPECT_EQ(termes_roque(fil, 1), -25);
    dejoue_coup(fil.pos, BLANC, 0, PETIT_ROQUE_BLANC);
    // The same castling with the a-pawn gone instead is to the better wing.
    place("r3k2r/pppppppp/8/8/8/8/1PPPPPPP/R3K2R w KQkq -");
    joue_coup(fil.pos, BLANC, 0, PETIT_ROQUE_BLANC);
    EXPECT_EQ(termes_roque(fil, 1), 0);
    dejoue_coup(fil.pos, BLANC, 0, PETIT_ROQUE_BLANC);
    place("r3k2r/pppppppp/8/8/8/8/1PPPPPPP/R3K2R w KQkq -");
    joue_coup(fil.pos, BLANC, 0, GRAND_ROQUE_BLANC);
    EXPECT_EQ(termes_roque(fil, 1), -25);
    dejoue_coup(fil.pos, BLANC, 0, GRAND_ROQUE_BLANC);

    struct Cas {
        const char* fen;
        int valeur;
    };
    const Cas cas[] = {
        {"r3k2r/pppppppp/8/8/3P4/2N5/PPP1PPPP/R3K2R w KQkq -", 5},   // d4, c2, knight on c3, no e4
        {"r3k2r/pppppppp/8/8/3PP3/2N5/PPP2PPP/R3K2R w KQkq -", 0},   // e4 spoils it
        {"r3k2r/pppppppp/8/8/8/3B4/PPPPPPPP/R3K2R w KQkq -", 5},     // d2 with d3 occupied
        {"r3k2r/pppppppp/8/8/8/3B4/PPPPPPPP/R3K2R w kq -", 0},       // White had no right at the root
        {"r3k2r/pp1ppppp/2n5/3p4/8/8/PPPPPPPP/R3K2R b KQkq -", 0},  // c7 gone: no
        {"r3k2r/ppp1pppp/2n5/3p4/8/8/PPPPPPPP/R3K2R b KQkq -", -5},  // d5, c7, knight c6, no e5
        {"r3k2r/pppppppp/4b3/8/8/8/PPPPPPPP/R3K2R b KQkq -", -5},    // e7 with e6 occupied
    };
    for (const Cas& c : cas) {
        place(c.fen);
        EXPECT_EQ(termes_roque(fil, 0), c.valeur) << c.fen;
    }
}

TEST(Pieces, KingDanger) {
    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(evaluation_danger_roi(fil), 0);
    EXPECT_EQ(fil.eval.danger_roi_blanc, 3);
    EXPECT_EQ(fil.eval.danger_roi_noir, 3);
    // Fianchetto: g3 one step up (+5 of shelter), the bishop on g2 takes 4 off.
    place("rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPPBP/RNBQ1RK1 w kq -");
    EXPECT_EQ(evaluation_danger_roi(fil), (fil.pos.unites_noir * 3 - fil.pos.unites_blanc * 1) >> 4);
    EXPECT_EQ(fil.eval.danger_roi_blanc, 0 + 5 - 4);
    // A king on the e-file with the d-, e- and f-files empty of pawns: 3 x 6.
    place("rnbqkbnr/ppp3pp/8/8/8/8/PPP3PP/RNBQKBNR w KQkq -");
    evaluation_danger_roi(fil);
    // King wing: the f-file holds no White pawn (+6) and no Black pawn (+4).
    EXPECT_EQ(fil.eval.danger_roi_blanc, 3 + (6 + 4) + 18);
}

TEST(Pieces, KingShelterCountsSix) {
    // g1 behind f2, g2, h2: S = 1 + 1 + 2 + 2 = 6, so T = A - 2; nothing attacks.
    place("8/8/8/8/8/8/5PPP/1k4K1 w - -");
    EXPECT_EQ(securite_roi(fil), 0 - 2 * 2);
    // A black rook on d1 hits f1 through e1: n = 1, and no White piece but the king
    // guards f1: A = 2, T = 0.
    place("6k1/8/8/8/8/8/5PPP/3r2K1 w - -");
    EXPECT_EQ(securite_roi(fil), 2 * (0 - 2) + 0 - 0);
}

TEST(Pieces, KingSafetySkippedBelowThirteenUnits) {
    place("4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w - -");
    fil.eval.danger_roi_blanc = fil.eval.danger_roi_noir = 9;
    evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    EXPECT_EQ(fil.eval.danger_roi_blanc, 0);
    EXPECT_EQ(fil.eval.danger_roi_noir, 0);
}
