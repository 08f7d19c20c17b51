// Move generation: the order of the lists, the castling conditions, coup_possible,
// and the capacity of the move stack.
#include "commun.h"
#include "tests/commun/noms.h"

#include "board/texte_coup.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Joins the text of each move in the stack from index debut up to fin with one space between moves
// and none before the first, so an empty range gives an empty string.
std::string textes(int debut, int fin) {
    std::string s;
    char t[8];
    for (int i = debut; i < fin; i++) s += std::string(i > debut ? " " : "") + texte_coup(fil.pos.pile_coups[i], t);
    return s;
}

// Installs the FEN and writes the captures for ply 0 from stack index 0; the returned end index
// bounds the text, so only the moves just written are listed.
std::string captures_de(const char* fen) {
    int camp = installe_fen(fen);
    return textes(0, genere_captures(fil.pos, 0, camp, 0));
}

// The same for the quiet moves, also written from index 0, so any earlier list is overwritten.
std::string calmes_de(const char* fen) {
    int camp = installe_fen(fen);
    return textes(0, genere_coups_calmes(fil.pos, 0, camp, 0));
}

// The expected strings fix the order: for White, knight moves from the h side first, then every
// double push from h to a, then every single push from h to a. Black's lists run from the a side
// instead.
TEST(Generation, OrdreDeLaPositionDeDepart) {
    EXPECT_EQ(captures_de("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), "");
    EXPECT_EQ(calmes_de("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"),
              "g1h3 g1f3 b1c3 b1a3 h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4 "
              "h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3");
    // Black scans from a1 upwards.
    EXPECT_EQ(calmes_de("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"),
              "b8a6 b8c6 g8f6 g8h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 "
              "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6");
}

// fait_coup takes the from square, the to square, the moving piece, the captured piece and the
// promotion. Only the three queen promotions are captures here, one on an empty square and two
// taking pieces, so under-promotions must be in the quiet list.
TEST(Generation, ChampsDuCodeGenere) {
    int camp = installe_fen("r1n1k3/1P6/8/8/8/8/8/4K3 w - -");
    int fin = genere_captures(fil.pos, 0, camp, 0);
    ASSERT_EQ(fin, 3);
    EXPECT_EQ(fil.pos.pile_coups[0], fait_coup(B7, B8, PION, 0, DAME));
    EXPECT_EQ(fil.pos.pile_coups[1], fait_coup(B7, A8, PION, TOUR, DAME));
    EXPECT_EQ(fil.pos.pile_coups[2], fait_coup(B7, C8, PION, CAVALIER, DAME));
}

// The prefix is compared with its trailing space because textes puts a space between the king
// moves and the under-promotions. The ASSERT keeps substr from being given a position past the
// end.
TEST(Generation, OrdreDesPromotions) {
    const char* fen = "r1n1k3/1P6/8/8/8/8/8/4K3 w - -";
    EXPECT_EQ(captures_de(fen), "b7b8q b7a8q b7c8q");
    std::string calmes = calmes_de(fen);
    const std::string pion = "b7b8r b7b8b b7b8n b7a8r b7a8b b7a8n b7c8r b7c8b b7c8n";
    // If the quiet list were shorter than the expected under-promotions, calmes.size() -
    // pion.size() would wrap around and substr would throw.
    ASSERT_GE(calmes.size(), pion.size());
    EXPECT_EQ(calmes.substr(calmes.size() - pion.size()), pion);
    // King moves come first, then the under-promotions for each target in the order rook, bishop,
    // knight, with the targets in the same order as the queen promotions.
    EXPECT_EQ(calmes.substr(0, calmes.size() - pion.size()), "e1f2 e1e2 e1d2 e1f1 e1d1 ");
    // Black promotes towards rank 1, scanning from a1.
    EXPECT_EQ(captures_de("4k3/8/8/8/8/8/1p6/R1N1K3 b - -"), "b2b1q b2a1q b2c1q");
}

// With both pawns able to take on e6, the f5 pawn comes first for White. The stored code names a
// pawn as captured even though e6 is empty, and without an en passant field no capture is
// generated at all.
TEST(Generation, EnPassantDesDeuxCotes) {
    EXPECT_EQ(captures_de("4k3/8/8/3PpP2/8/8/8/4K3 w - e6"), "f5e6 d5e6");
    int camp = installe_fen("4k3/8/8/3PpP2/8/8/8/4K3 w - e6");
    genere_captures(fil.pos, 0, camp, 0);
    EXPECT_EQ(fil.pos.pile_coups[0], fait_coup(F5, E6, PION, PION));
    EXPECT_EQ(captures_de("4k3/8/8/3PpP2/8/8/8/4K3 w - -"), "");
    // Black's a-file side is to = from - 9: the f4 pawn comes first.
    EXPECT_EQ(captures_de("4k3/8/8/8/3pPp2/8/8/4K3 b - e3"), "f4e3 d4e3");
}

// fen holds the position and roques the castling moves expected, in generation order and separated
// by single spaces.
struct CasRoque {
    const char* fen;
    const char* roques;  // the castling moves expected, in order
};

class ConditionsDuRoque : public ::testing::TestWithParam<CasRoque> {};

// A castling move is recognised as a king move of exactly two squares in either direction. Every
// other quiet move is ignored, so only the castling moves and their order are compared.
TEST_P(ConditionsDuRoque, SeulementQuandToutEstPermis) {
    int camp = installe_fen(GetParam().fen);
    const int fin = genere_coups_calmes(fil.pos, 0, camp, 0);
    std::string roques;
    for (int i = 0; i < fin; i++) {
        Coup m = fil.pos.pile_coups[i];
        if (piece(m) == ROI && (arrivee(m) - depart(m) == 2 || depart(m) - arrivee(m) == 2)) {
            char t[8];
            roques += std::string(roques.empty() ? "" : " ") + texte_coup(m, t);
        }
    }
    EXPECT_EQ(roques, GetParam().roques) << GetParam().fen;
}

// An attack on b1 does not stop queen-side castling, because the king never crosses b1. A piece
// standing on b1 does stop it, because the path between king and rook must be empty.
INSTANTIATE_TEST_SUITE_P(
    Cas, ConditionsDuRoque,
    ::testing::Values(CasRoque{"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1 e1c1"},
                      CasRoque{"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", ""},          // in check
                      CasRoque{"4k3/5r2/8/8/8/8/8/R3K2R w KQ -", "e1c1"},      // f1 crossed under attack
                      CasRoque{"4k3/6r1/8/8/8/8/8/R3K2R w KQ -", "e1c1"},      // g1 attacked
                      CasRoque{"4k3/3r4/8/8/8/8/8/R3K2R w KQ -", "e1g1"},      // d1 attacked
                      CasRoque{"4k3/2r5/8/8/8/8/8/R3K2R w KQ -", "e1g1"},      // c1 attacked
                      CasRoque{"4k3/1r6/8/8/8/8/8/R3K2R w KQ -", "e1g1 e1c1"}, // b1 attacked does not matter
                      CasRoque{"4k3/8/8/8/8/8/8/RN2K2R w KQ -", "e1g1"},       // b1 occupied does
                      CasRoque{"4k3/8/8/8/8/8/8/R3KB1R w KQ -", "e1c1"},
                      CasRoque{"4k3/8/8/8/8/8/8/R3K2R w K -", "e1g1"},
                      CasRoque{"4k3/8/8/8/8/8/8/R3K2R w Q -", "e1c1"},
                      CasRoque{"r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8g8 e8c8"},
                      CasRoque{"r3k2r/8/8/8/8/8/8/4K1R1 b kq -", "e8c8"},
                      CasRoque{"r3k2r/8/8/8/8/8/8/2R1K3 b kq -", "e8g8"},
                      CasRoque{"r3k2r/8/8/8/8/8/8/4K3 b - -", ""}),
    NOMME_PAR(fen));

// installe_fen runs again on each pass, so each byte is the only change to a position that
// otherwise has both white rights. Neither the generator nor coup_possible may produce White's
// king-side castle from any of these bytes.
TEST(Generation, OctetsDeRoqueSansDroit) {
    for (int octet : {0, 4, 0x83, 0xFF}) {  // has castled, or negative as a signed byte
        int camp = installe_fen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
        fil.pos.etat_ply[0].roque_blanc = std::uint8_t(octet);
        int fin = genere_coups_calmes(fil.pos, 0, camp, 0);
        for (int i = 0; i < fin; i++)
            EXPECT_NE(piece(fil.pos.pile_coups[i]) == ROI && arrivee(fil.pos.pile_coups[i]) == G1, true) << octet;
        EXPECT_FALSE(coup_possible(fil.pos, 0, camp, PETIT_ROQUE_BLANC)) << octet;
    }
}

// pourquoi gives both the test's name (through NOMME_PAR) and the failure message, so each entry
// needs its own text.
struct CasPossible {
    const char* fen;
    Coup coup;
    bool accepte;
    const char* pourquoi;
};

class CoupPossible : public ::testing::TestWithParam<CasPossible> {};

TEST_P(CoupPossible, AccepteOuRejette) {
    const CasPossible& c = GetParam();
    int camp = installe_fen(c.fen);
    EXPECT_EQ(coup_possible(fil.pos, 0, camp, c.coup), c.accepte) << c.pourquoi;
}

// This start line has no move counters, unlike some of the lines read elsewhere.
const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// A stored code is refused if the moving side is wrong, the castling right is gone, the captured
// type differs from what the target holds, the target holds a piece of the mover's own side, the
// path is blocked, the piece type does not match, or the en passant square is missing. The check
// flag (DRAPEAU_ECHEC) is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cas, CoupPossible,
    ::testing::Values(
        CasPossible{DEPART, fait_coup(E2, E4, PION), true, "double push"},
        CasPossible{DEPART, fait_coup(E7, E5, PION), false, "black double push with White to move"},
        CasPossible{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", PETIT_ROQUE_NOIR, false, "e8g8 for White"},
        CasPossible{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", PETIT_ROQUE_BLANC, true, "e1g1"},
        CasPossible{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", PETIT_ROQUE_BLANC | DRAPEAU_ECHEC, true, "check flag ignored"},
        CasPossible{"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", PETIT_ROQUE_BLANC, false, "no king-side right"},
        CasPossible{"4k3/8/8/3p4/8/4N3/8/4K3 w - -", fait_coup(E3, D5, CAVALIER, PION), true, "capture"},
        CasPossible{"4k3/8/8/3n4/8/4N3/8/4K3 w - -", fait_coup(E3, D5, CAVALIER, PION), false, "captured type changed"},
        CasPossible{"4k3/8/8/3P4/8/4N3/8/4K3 w - -", fait_coup(E3, D5, CAVALIER), false, "own piece on target"},
        CasPossible{"4k3/8/8/8/8/4N3/8/4K3 w - -", fait_coup(E3, D5, CAVALIER, PION), false, "target now empty"},
        CasPossible{"4k3/8/8/8/8/8/P7/R3K3 w - -", fait_coup(A1, A8, TOUR), false, "path blocked"},
        CasPossible{"4k3/8/8/8/8/8/8/R3K3 w - -", fait_coup(A1, A8, TOUR), true, "path open"},
        CasPossible{"4k3/8/8/8/8/8/8/B3K3 w - -", fait_coup(A1, H8, FOU), true, "bishop, open diagonal"},
        CasPossible{"4k3/8/8/8/8/2p5/8/B3K3 w - -", fait_coup(A1, H8, FOU), false, "bishop, blocked"},
        CasPossible{"4k3/8/8/8/8/8/8/R3K3 w - -", fait_coup(A1, A8, FOU), false, "wrong piece type"},
        CasPossible{DEPART, 0, false, "zero code"},
        CasPossible{"4k3/8/8/3pP3/8/8/8/4K3 w - d6", fait_coup(E5, D6, PION, PION), true, "en passant"},
        CasPossible{"4k3/8/8/3pP3/8/8/8/4K3 w - -", fait_coup(E5, D6, PION, PION), false, "en passant, no square"},
        CasPossible{"4k3/8/8/4P3/8/8/8/4K3 w - -", fait_coup(E5, E4, PION), false, "pawn backwards"},
        CasPossible{"4k3/8/8/4p3/4P3/8/8/4K3 w - -", fait_coup(E4, E5, PION), false, "push blocked"},
        CasPossible{"4k3/8/8/8/8/4p3/4P3/4K3 w - -", fait_coup(E2, E4, PION), false, "double push blocked"},
        CasPossible{"4k3/8/8/8/8/8/3q4/4K3 w - -", fait_coup(E1, D2, ROI, DAME), true, "king takes"}),
    NOMME_PAR(pourquoi));

// No legal position lets a king be taken, so the table above cannot hold that case: a
// stored move that names a king as its capture is refused even where one stands.
TEST(Generation, CoupPossibleNePrendJamaisUnRoi) {
    const int camp = installe_fen("4k3/8/8/8/8/8/3q4/4K3 w - -");
    EXPECT_TRUE(coup_possible(fil.pos, 0, camp, fait_coup(E1, D2, ROI, DAME)));
    // Only the board cell is changed, without recalcule_position, so the refusal must come from
    // the captured type being a king.
    fil.pos.plateau[D2] = -ROI;
    EXPECT_FALSE(coup_possible(fil.pos, 0, camp, fait_coup(E1, D2, ROI, ROI)));
}

// Stored codes from the previous plies are accepted exactly when the current list has them.
TEST(Generation, CoupPossibleSuitLaListe) {
    // The fixed seed makes the thirty random games the same on every run.
    std::mt19937 alea(11);
    const char* departs[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                             "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"};
    long verifies = 0;
    for (int n = 0; n < 30; n++) {
        int camp = installe_fen(departs[n % 3]);
        std::vector<Coup> anciens;
        for (int ply = 0; ply < 40; ply++) {
            const int fin = genere_coups(fil.pos, camp, ply);
            // Each ply's list starts at debut_coups[ply], on top of the lists of the plies already
            // played, and genere_coups returns its end.
            std::vector<Coup> liste(fil.pos.pile_coups + fil.pos.debut_coups[ply], fil.pos.pile_coups + fin);
            for (Coup m : anciens) {
                bool dans_liste = std::find(liste.begin(), liste.end(), m) != liste.end();
                // Codes from two plies back, played by the same side, must be accepted exactly
                // when the current list has them. A code that is in the list must never be
                // refused.
                ASSERT_EQ(coup_possible(fil.pos, ply, camp, m), dans_liste) << "ply " << ply << " move " << m;
                verifies++;
            }
            for (Coup m : liste) ASSERT_TRUE(coup_possible(fil.pos, ply, camp, m)) << m;
            std::vector<Coup> legaux;
            // Moves are filtered by making each one and asking whether the own king is attacked,
            // then unmaking it. Only these moves may be chosen to play.
            for (Coup m : liste) {
                joue_coup(fil.pos, camp, ply, m);
                if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) legaux.push_back(m);
                dejoue_coup(fil.pos, camp, ply, m);
            }
            // With no legal move (mate or stalemate) the game stops early.
            if (legaux.empty()) break;
            // This side's codes, checked against the opponent's position next (all refused)
            // and against this side's position after that.
            if (ply % 2 == 0) anciens = liste;
            // The chosen move is made without being unmade, so the position and the move stack
            // carry over to the next ply.
            joue_coup(fil.pos, camp, ply, legaux[alea() % legaux.size()]);
            camp ^= 1;
        }
    }
    // More than ten thousand comparisons show that the random games reached deep enough to test
    // the rule.
    EXPECT_GT(verifies, 10000);
}

TEST(PileDeCoups, LaPositionLaPlusRicheTientDansUneListe) {
    int camp = installe_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
    // At depth 1 compte_feuilles counts the legal moves, which must be 218 in this position.
    EXPECT_EQ(compte_feuilles(camp, 0, 1), 218u);
    // Fifteen queens and a king, set on the board directly: far beyond any game.
    initialise_plateau();
    for (int s = 0; s < 64; s++) fil.pos.plateau[s] = 0;
    const int dames[15] = {A1, C1, E1, G1, B3, D3, F3, H3, A5, C5, E5, G5, B7, D7, F7};
    for (int s : dames) fil.pos.plateau[s] = DAME;
    fil.pos.plateau[H8] = ROI;
    fil.pos.plateau[A8] = -ROI;
    // The board was written cell by cell, so the derived state is rebuilt from it before
    // generating.
    recalcule_position(fil.pos);
    // Ply 0 gets no en passant square and the other fields zero, which means no castling rights.
    fil.pos.etat_ply[0] = EtatPly{AUCUNE_CASE, 0, 0, 0};
    const int fin = genere_coups(fil.pos, BLANC, 0);
    EXPECT_LT(fin - fil.pos.debut_coups[0], COUPS_MAX_POSITION);
    EXPECT_GT(fin - fil.pos.debut_coups[0], 150);
}

TEST(PileDeCoups, NeDebordeJamais) {
    int camp = installe_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
    // Every ply's list stacked on the previous one, without playing: the deepest search
    // the stack has room for.
    for (int ply = 0; ply < NB_ETATS_PLY; ply++) {
        // Copying ply 0's state to every ply makes each ply produce the same 218-move list, each
        // list stacked above the one before it.
        fil.pos.etat_ply[ply] = fil.pos.etat_ply[0];
        genere_coups(fil.pos, camp, ply);
    }
    EXPECT_LE(fil.pos.debut_coups[NB_ETATS_PLY], TAILLE_PILE_COUPS);
    // The total proves that each ply's list starts where the previous one ended: 218 moves times
    // the number of plies.
    EXPECT_EQ(fil.pos.debut_coups[NB_ETATS_PLY], NB_ETATS_PLY * 218);
    // A list asked for past the room left writes nothing.
    const Coup garde = fil.pos.pile_coups[TAILLE_PILE_COUPS - 1] = 0x12345;
    // When too little room is left after the start index, or the start index is negative, no moves
    // are written and the start index comes back unchanged.
    EXPECT_EQ(genere_captures(fil.pos, 0, camp, TAILLE_PILE_COUPS - 10), TAILLE_PILE_COUPS - 10);
    EXPECT_EQ(genere_coups_calmes(fil.pos, 0, camp, TAILLE_PILE_COUPS - 1), TAILLE_PILE_COUPS - 1);
    EXPECT_EQ(genere_coups_calmes(fil.pos, 0, camp, -5), -5);
    EXPECT_EQ(fil.pos.pile_coups[TAILLE_PILE_COUPS - 1], garde);
}

}  // namespace
