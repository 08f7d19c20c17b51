// The command interpreter inside the test process: its input comes from a file put in
// place of standard input, and its effects are read from the engine's globals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "learning/apprentissage.h"
#include "platform/emplacements.h"
#include "search/force.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/limites.h"
#include "search/selectivite.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"
#include "uci/commandes.h"
#include "uci/demarrage.h"
#include "uci/go.h"
#include "uci/options.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// One file per process: ctest runs the tests of this program side by side.
std::string chemin_entree() {
    return std::string(TALVOR_BINARY_DIR) + "/entree_interpreteur_" + std::to_string(getpid()) + ".txt";
}

// Puts `texte` in place of standard input.
void entree(const std::string& texte) {
    std::string chemin = chemin_entree();
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(texte.data(), 1, texte.size(), f);
    std::fclose(f);
    ASSERT_NE(std::freopen(chemin.c_str(), "rb", stdin), nullptr);
    // Open, it stays readable once unlinked; a test that ends the process leaves no file.
    std::remove(chemin.c_str());
}

// Runs one whole command line through the interpreter.
void commande(const std::string& ligne) {
    entree(ligne + "\n");
    traite_commande();
}

std::string fen() { return ecrit_fen(&partie); }

class Interpreteur : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initialise_programme(); }
    void SetUp() override {
        reinitialise_interpreteur();
        commande("position startpos");
        derniere_position[0] = 0;
        recherches_depuis_livre = 0;
    }
};

const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

struct CasPosition {
    const char* commande;
    const char* fen;  // ecrit_fen of the record afterwards
    int nb_coups;
};

}  // namespace

TEST_F(Interpreteur, PositionSetsUpTheGameRecord) {
    const CasPosition cas[] = {
        {"position startpos", DEPART, 0},
        {"position startpos moves e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq", 3},
        // Any kind word other than "fen" is the start position.
        {"position anything moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/4K3 b --", 0},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b -kq", 1},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w --", 2},
        // The FEN ends before the blank that precedes "moves", with or without counters.
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves e1d1", "4k3/8/8/8/8/8/8/3K4 b --", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves", "4k3/8/8/8/8/8/8/4K3 w --", 0},
        // Promotions, under-promotions and en passant.
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n", "N3k3/8/8/8/8/8/8/4K3 b --", 1},
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b --", 1},
        // Tabs and carriage returns count as blanks.
        {"position startpos moves\te2e4\te7e5\r", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2},
        // A move text that is short, off the board or names an empty square ends the list.
        {"position startpos moves e2 z9z9 e3e4 i2i4 e2e4 e7e5", DEPART, 0},
        {"position startpos moves e2e4 e7e5 i2i4 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2},
    };
    for (const CasPosition& c : cas) {
        commande(c.commande);
        EXPECT_EQ(fen(), c.fen) << c.commande;
        EXPECT_EQ(partie.nb_coups, c.nb_coups) << c.commande;
    }
}

// Positions the engine cannot play from: one message naming the broken rule, no
// position kept, and every "go" answers at once with the same message and the null move.
struct CasRefus {
    const char* fen;
    const char* motif;  // null: accepted
};

const char* const ILLISIBLE = "FEN illisible (huit rangees de huit cases, puis le trait w ou b)";
const char* const ROI_BLANC = "il faut un roi blanc et un seul";
const char* const ROI_NOIR = "il faut un roi noir et un seul";
const char* const PION_BORD = "pion sur la premiere ou la derniere rangee";
const char* const PIECES = "plus de 16 pieces d'une couleur";
const char* const PIONS = "plus de 8 pions d'une couleur";
const char* const ECHEC = "le camp qui n'a pas le trait est en echec";

const CasRefus cas_refus[] = {
    // Cannot be read without guessing.
    {"", ILLISIBLE},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", ILLISIBLE},              // no side to move
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", ILLISIBLE},  // no side letter
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wb KQkq - 0 1", ILLISIBLE},
    {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ILLISIBLE},  // not a piece letter
    {"rnbqkbnr/ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ILLISIBLE},       // a short rank
    {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ILLISIBLE},  // a long rank
    {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ILLISIBLE},     // seven ranks
    {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", ILLISIBLE},                            // nine ranks
    {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", ILLISIBLE},
    {"4k3/8/9/8/8/8/8/4K3 w - - 0 1", ILLISIBLE},
    // Kings.
    {"8/8/8/8/8/8/8/8 w - - 0 1", ROI_BLANC},
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", ROI_BLANC},
    {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", ROI_BLANC},
    {"8/8/8/8/8/8/8/4K3 b - - 0 1", ROI_NOIR},
    {"kk6/8/8/8/8/8/8/7K w - - 0 1", ROI_NOIR},
    // Pawns on the edge ranks, of either colour.
    {"P6k/8/8/8/8/8/8/7K w - - 0 1", PION_BORD},
    {"7k/8/8/8/8/8/8/p6K b - - 0 1", PION_BORD},
    {"7k/8/8/8/8/8/8/P6K w - - 0 1", PION_BORD},
    {"p6k/8/8/8/8/8/8/7K w - - 0 1", PION_BORD},
    // More than a game can hold.
    {"QQQQQQQQ/QQQQQQQQ/QQ6/8/8/8/8/K6k b - - 0 1", PIECES},
    {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", PIONS},
    // The side not to move in check, by each kind of piece.
    {"8/8/8/4k3/8/8/3KQ3/8 w - - 0 1", ECHEC},
    {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", ECHEC},
    {"4k3/8/8/1B6/8/8/8/4K3 w - - 0 1", ECHEC},
    {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", ECHEC},
    {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", ECHEC},
    {"4k3/8/8/8/8/8/5p2/4K3 b - - 0 1", ECHEC},
    {"8/8/8/8/8/8/4k3/4K3 w - - 0 1", ECHEC},  // kings side by side
    // Accepted: what the reader drops silently, and its lenient forms.
    {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", nullptr},  // letters without their rook
    {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", nullptr},    // no pawn passed d6
    {"4k3/8/8/8/8/8/8/4K3 w - z9 0 1", nullptr},
    {"rnbqkbnr;pppppppp;8;8;8;8;PPPPPPPP;RNBQKBNR W KQkq -", nullptr},
    {"4k3/8/8/8/8/8/8/4K3 b", nullptr},  // no castling, en passant or counters
    {"4k3/8/8/8/8/8/8/4K3 w  KQkq", nullptr},
    {"4k3/4R3/8/8/8/8/8/4K3 b - - 0 1", nullptr},  // the side to move in check
    {"QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/K6k b - - 0 1", nullptr},
};

TEST_F(Interpreteur, UnplayablePositionsAreRefusedUntilTheNextPosition) {
    for (const CasRefus& c : cas_refus) {
        commande("position startpos moves e2e4");
        testing::internal::CaptureStdout();
        commande(std::string("position fen ") + c.fen + " moves e2e4 e7e5");
        const std::string sortie = testing::internal::GetCapturedStdout();
        if (!c.motif) {
            EXPECT_EQ(position_refusee, nullptr) << c.fen;
            EXPECT_EQ(sortie.find("Position refusee"), std::string::npos) << c.fen;
            continue;
        }
        const std::string message = std::string("info string Position refusee : ") + c.motif + "\n";
        EXPECT_EQ(sortie, message) << c.fen;
        EXPECT_EQ(suite_de_partie, 0) << c.fen;
        EXPECT_STREQ(derniere_position, "") << c.fen;
        for (const char* go : {"go depth 3", "go infinite", "go ponder wtime 1000 btime 1000", "go"}) {
            testing::internal::CaptureStdout();
            commande(go);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), message + "bestmove 0000\n") << c.fen << " / " << go;
        }
        EXPECT_EQ(recherche_en_cours, 0);
        testing::internal::CaptureStdout();
        commande("isready");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
        // The next accepted position ends the refusal; it continues no game.
        commande(std::string("position fen ") + c.fen + " moves e2e4 e7e5 g1f3");
        EXPECT_NE(position_refusee, nullptr) << c.fen;
        commande("position startpos moves e2e4");
        EXPECT_EQ(position_refusee, nullptr);
        EXPECT_EQ(suite_de_partie, 0) << c.fen;
    }
}

// The move list ends at the first text that is not a legal move in the position reached;
// the message names it and its place in the list.
TEST_F(Interpreteur, TheMoveListEndsAtItsFirstIllegalMove) {
    struct {
        const char* commande;
        const char* fen;
        int nb_coups;
        const char* message;  // "" when the whole list is played
    } cas[] = {
        {"position startpos moves e2e5", DEPART, 0, "e2e5 (coup 1 de la liste)"},
        {"position startpos moves zz e2e4", DEPART, 0, "zz (coup 1 de la liste)"},
        {"position startpos moves 0000", DEPART, 0, "0000 (coup 1 de la liste)"},
        {"position startpos moves e2e4xyz", DEPART, 0, "e2e4xyz (coup 1 de la liste)"},
        {"position startpos moves e2e4q", DEPART, 0, "e2e4q (coup 1 de la liste)"},
        {"position startpos moves e7e5", DEPART, 0, "e7e5 (coup 1 de la liste)"},  // not White's pawn
        {"position startpos moves e2e4 e7e5 e2e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2,
         "e2e5 (coup 3 de la liste)"},
        // Castling: only the king's two steps, with its rights, the squares between empty
        // and not attacked, and the king not in check.
        {"position startpos moves e2e4 e7e5 e1g1", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2,
         "e1g1 (coup 3 de la liste)"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w --", 2, ""},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1 moves e1g1", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq", 0,
         "e1g1 (coup 1 de la liste)"},
        {"position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves e1g1", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq", 0,
         "e1g1 (coup 1 de la liste)"},  // through f1, attacked
        {"position fen r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1 moves e1c1", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq", 0,
         "e1c1 (coup 1 de la liste)"},  // out of check
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 0,
         "e1h1 (coup 1 de la liste)"},  // the king onto its rook is not castling here
        // A pinned piece, a king walking into check.
        {"position fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1 moves e2c3", "4k3/4r3/8/8/8/8/4N3/4K3 w --", 0,
         "e2c3 (coup 1 de la liste)"},
        {"position fen 4k3/3r4/8/8/8/8/8/4K3 w - - 0 1 moves e1d1", "4k3/3r4/8/8/8/8/8/4K3 w --", 0,
         "e1d1 (coup 1 de la liste)"},
        // Promotions: the letter in either case; without it, the queen.
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n", "N3k3/8/8/8/8/8/8/4K3 b --", 1, ""},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8R", "R3k3/8/8/8/8/8/8/4K3 b --", 1, ""},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", "Q3k3/8/8/8/8/8/8/4K3 b --", 1, ""},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8k", "4k3/P7/8/8/8/8/8/4K3 w --", 0,
         "a7a8k (coup 1 de la liste)"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2q", "4k3/8/8/8/8/8/8/4K3 w --", 0,
         "e1e2q (coup 1 de la liste)"},
        // En passant only right after the double step.
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b --", 1, ""},
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1 moves e5d6", "4k3/8/8/3pP3/8/8/8/4K3 w --", 0,
         "e5d6 (coup 1 de la liste)"},
        {"position fen 4k3/2p5/8/3P4/8/8/8/4K3 b - - 0 1 moves c7c5 d5c6 e8f7 c6c7 f7e7 c7c8b",
         "2B5/4k3/8/8/8/8/8/4K3 b --", 6, ""},
    };
    for (const auto& c : cas) {
        testing::internal::CaptureStdout();
        commande(c.commande);
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fen(), c.fen) << c.commande;
        EXPECT_EQ(partie.nb_coups, c.nb_coups) << c.commande;
        const std::string attendu =
            c.message[0] ? std::string("info string Coup illegal : ") + c.message + ", position avant lui gardee\n" : "";
        EXPECT_EQ(sortie, attendu) << c.commande;
        EXPECT_EQ(position_refusee, nullptr);
    }
}

// A command never reads into the next line: "position" alone on its line is the start
// position, and the line after it is a command of its own.
TEST_F(Interpreteur, KindWordIsNeverTakenFromTheNextLine) {
    commande("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    entree("position\nfen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n");
    traite_commande();
    EXPECT_EQ(fen(), DEPART);
    traite_commande();
    EXPECT_EQ(fen(), DEPART);
    entree("position fen\nisready\n");
    traite_commande();
    testing::internal::CaptureStdout();
    traite_commande();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
}

TEST_F(Interpreteur, ContinuationIsTheRestOfThePreviousLineFoundInTheNewOne) {
    struct {
        const char* commande;
        int suite;
    } sequence[] = {
        {"position startpos moves e2e4", 0},
        {"position startpos moves e2e4 e7e5", 1},
        {"position startpos moves e2e4 e7e5", 1},           // repeated identical rest
        {"position startpos moves d2d4", 0},
        {"position startpos", 0},                           // an empty rest never continues...
        {"position startpos", 0},                           // ...and is never continued
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1d1", 1},
        {"ucinewgame", 0},                                  // a new game continues nothing...
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1d1 e8d8", 0},  // ...even a longer line
    };
    for (const auto& c : sequence) {
        recherche_moteur.score_precedent = 77;
        commande(c.commande);
        EXPECT_EQ(suite_de_partie, c.suite) << c.commande;
        // A game that does not go on forgets the mate score of the previous search.
        EXPECT_EQ(recherche_moteur.score_precedent, c.suite ? 77 : 0) << c.commande;
        EXPECT_EQ(recherche_moteur.recherche_infinie, 0);
    }
}

// CR LF and a lone CR end a line as LF does: the remembered "position" text holds no
// stray blank that every later line would contain.
TEST_F(Interpreteur, CarriageReturnsEndLinesLikeLineFeeds) {
    struct {
        const char* texte;  // the input, two "position" lines
        int suite;          // whether the second continues the first
    } cas[] = {
        {"position startpos\r\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\r\n", 0},
        {"position startpos\rposition fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\r", 0},
        {"position startpos moves e2e4\r\nposition startpos moves e2e4 e7e5\r\n", 1},
        {"position startpos moves e2e4\rposition startpos moves d2d4\r", 0},
    };
    for (const auto& c : cas) {
        derniere_position[0] = 0;
        entree(c.texte);
        traite_commande();
        traite_commande();  // the LF of CR LF: an empty line, no command
        if (c.texte[std::strlen(c.texte) - 1] == '\n') traite_commande();
        EXPECT_EQ(suite_de_partie, c.suite) << c.texte;
        EXPECT_EQ(std::strchr(derniere_position, '\r'), nullptr);
    }
    entree("position startpos moves e2e4 e7e5\r\n");
    traite_commande();
    EXPECT_EQ(fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq");
    EXPECT_STREQ(derniere_position, " moves e2e4 e7e5");
}

// setoption: the name runs up to the word "value", compared without regard to case; the
// value is the rest of the line with its inner blanks; a missing value is an empty one.
TEST_F(Interpreteur, SetoptionNameUpToValueAndValueToTheLineEnd) {
    struct {
        const char* ligne;
        const char* repertoire;  // BookDirectory afterwards
        int ponder, roi;         // option_ponder, option_extension_roi afterwards
        const char* sortie;
    } cas[] = {
        {"setoption name BookDirectory value /tmp/mes livres/ici", "/tmp/mes livres/ici", 0, 0, ""},
        {"setoption name bookdirectory value   /tmp/a  b  ", "/tmp/a  b", 0, 0, ""},
        {"setoption name BOOKDIRECTORY value /tmp/value x", "/tmp/value x", 0, 0, ""},
        {"setoption name BookDirectory", ".", 0, 0, ""},
        // "<empty>", the announced default that GUIs send back, is no text; only as the whole value.
        {"setoption name BookDirectory value <empty>", ".", 0, 0, ""},
        {"setoption name BookDirectory value   <empty>  ", ".", 0, 0, ""},
        {"setoption name BookDirectory value /tmp/<empty>", "/tmp/<empty>", 0, 0, ""},
        {"setoption name TBCompresse value <empty>", "/d", 0, 0, "info string TBCompresse ===> \n"},
        {"setoption name ponder value true", "/d", 1, 0, ""},
        {"setoption name Ponder value true\r", "/d", 1, 0, ""},
        {"setoption\tname\tPonder\tvalue\ttrue", "/d", 1, 0, ""},
        {"setoption name Ponder value True", "/d", 0, 0, ""},
        {"setoption name Ponder", "/d", 0, 0, ""},
        {"setoption name KingSafetyExtension value 2", "/d", 0, 2, ""},
        {"setoption name KingSafetyExtension", "/d", 0, 0, ""},
        {"setoption name TBCompresse value a b  c", "/d", 0, 0, "info string TBCompresse ===> a b  c\n"},
        {"setoption name tbcompresse", "/d", 0, 0, "info string TBCompresse ===> \n"},
        // An unknown name ends with its line: "isready" here is part of the name.
        {"setoption name Nope isready", "/d", 0, 0, ""},
        {"setoption name Nope value isready", "/d", 0, 0, ""},
        {"setoption", "/d", 0, 0, ""},
    };
    for (const auto& c : cas) {
        fixe_repertoire_bibliotheque("/d");
        option_ponder = 0;
        option_extension_roi = 0;
        testing::internal::CaptureStdout();
        commande(c.ligne);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.sortie) << c.ligne;
        EXPECT_STREQ(repertoire_bibliotheque, c.repertoire) << c.ligne;
        EXPECT_EQ(option_ponder, c.ponder) << c.ligne;
        EXPECT_EQ(option_extension_roi, c.roi) << c.ligne;
    }
    option_ponder = 0;
}

// Each spin is held to the range its "uci" line announces (Hash aside: its allocation
// bounds the size and says so): below the minimum gives the minimum, above the maximum
// the maximum, and the announced default sets the default back.
TEST_F(Interpreteur, SpinsAreHeldToTheirAnnouncedRange) {
    struct {
        const char* nom;
        std::int64_t (*valeur)();
    } cas[] = {
        {"NalimovCache", [] { return std::int64_t(taille_cache_tb / 1048576); }},
        {"Move Overhead", [] { return option_surcout_coup; }},
        {"MultiPV", [] { return std::int64_t(option_multipv); }},
        {"SyzygyProbeDepth", [] { return std::int64_t(syzygy_profondeur_sonde); }},
        {"SyzygyProbeLimit", [] { return std::int64_t(syzygy_limite_sonde); }},
        {"UCI_Elo", [] { return std::int64_t(option_elo); }},
    };
    testing::internal::CaptureStdout();
    commande("uci");
    const std::string reponse = testing::internal::GetCapturedStdout();
    for (const auto& c : cas) {
        const std::size_t debut = reponse.find(std::string("option name ") + c.nom + " type spin ");
        ASSERT_NE(debut, std::string::npos) << c.nom;
        const std::string ligne = reponse.substr(debut, reponse.find('\n', debut) - debut);
        auto nombre = [&](const char* mot) {
            const std::size_t p = ligne.find(mot);
            EXPECT_NE(p, std::string::npos) << ligne;
            return p == std::string::npos ? 0 : std::stoi(ligne.substr(p + std::strlen(mot)));
        };
        const int min = nombre(" min "), max = nombre(" max "), defaut = nombre(" default ");
        ASSERT_LE(min, defaut) << ligne;
        ASSERT_LE(defaut, max) << ligne;
        const std::string nom = std::string("setoption name ") + c.nom + " value ";
        commande(nom + std::to_string(std::int64_t(min) - 1));
        EXPECT_EQ(c.valeur(), min) << ligne;
        commande(nom + std::to_string(std::int64_t(max) + 1));
        EXPECT_EQ(c.valeur(), max) << ligne;
        commande(nom + std::to_string(defaut));
        EXPECT_EQ(c.valeur(), defaut) << ligne;
    }
}

// The option's name is the whole of it: "Hash" in any case sizes the tables, and a value
// up to the announced maximum is taken (beyond it, see the hash tests).
TEST_F(Interpreteur, HashInAnyCaseAndItsCapSaysSo) {
    struct {
        const char* ligne;
        std::int64_t octets_max;
        const char* sortie;
    } cas[] = {
        {"setoption name hash value 2", 2 << 20, ""},
        {"setoption name HASH value 1", 1 << 20, ""},
        {"setoption name Hash value 0", 65536, "info string Il faut au moins 64 Ko\n"},
        {"setoption name Hash", 65536, "info string Il faut au moins 64 Ko\n"},
        {"setoption name Hash value 4096", std::int64_t(4096) << 20, ""},
        {"setoption name Hash value 1", 1 << 20, ""},
    };
    for (const auto& c : cas) {
        testing::internal::CaptureStdout();
        commande(c.ligne);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.sortie) << c.ligne;
        const std::int64_t octets = std::int64_t(48) * entrees_hash;
        // The largest power of two that fits: twice as many entries would not.
        EXPECT_LE(octets, c.octets_max) << c.ligne;
        EXPECT_GT(2 * octets, c.octets_max) << c.ligne;
    }
}

TEST_F(Interpreteur, BookCounterComesBackToOneForANewOrShorterGame) {
    struct {
        int avant;
        const char* commande;
        int apres;
    } cas[] = {
        {0, "position startpos moves e2e4", 0},       // no book open: stays closed
        {5, "position startpos moves e2e4", 1},       // 1 ply < 5
        {5, "position startpos", 1},
        {2, "position startpos moves e2e4 e7e5 g1f3", 2},  // 3 plies: the game went on
        {3, "position startpos moves e2e4 e7e5 g1f3", 3},
        {4, "position startpos moves e2e4 e7e5 g1f3", 1},
    };
    for (const auto& c : cas) {
        recherches_depuis_livre = c.avant;
        commande(c.commande);
        EXPECT_EQ(recherches_depuis_livre, c.apres) << c.avant << " " << c.commande;
    }
    recherches_depuis_livre = 0;
}

TEST_F(Interpreteur, GoLimits) {
    // Black to move in both positions below. duree: the time per move asked (ms), -1 for
    // none; restant: the clock printed (s); increment: Black's (ms).
    const std::string noirs = "position startpos moves e2e4";
    struct {
        const char* go;
        int restant;
        std::int64_t increment;
        bool temps_fixe;
        std::int64_t duree;
        int profondeur_max;
        bool mort_subite;
        int ponder;
    } cas[] = {
        {"wtime 300000 btime 300000", 300, 0, false, 30000, 64, true, 0},
        {"wtime 300000 btime 999 winc 2000 binc 1000", 0, 1000, false, 30000, 64, true, 0},
        {"btime 60000 binc 2500 movestogo 20", 60, 2500, false, 30000, 64, false, 0},
        {"depth 3", 0, 0, true, -1, 3, true, 0},
        {"", 0, 0, true, 30000, 64, true, 0},  // nothing carries over: 30 s a move, as at start-up
        {"depth 5 movetime 3000", 0, 0, true, 3000, 64, true, 0},
        {"movetime 3000 depth 5", 0, 0, true, -1, 5, true, 0},
        {"infinite", 0, 0, true, -1, 64, true, 0},
        {"ponder btime 5000", 5, 0, false, 30000, 64, true, 1},
        // A mate or a node budget alone searches without a time limit; a value that is
        // missing counts as a malformed one (0): depth 0.
        {"searchmoves e7e5 mate 3 nodes 1000 depth", 0, 0, true, -1, 0, true, 0},
        {"nodes 5000", 0, 0, true, -1, 64, true, 0},
        {"movetime 2000 nodes 5000", 0, 0, true, 2000, 64, true, 0},
        {"btime 60000 mate 2", 60, 0, false, 30000, 64, true, 0},
        {"searchmoves e7e5 d7d5", 0, 0, true, 30000, 64, true, 0},
        {"depth 7 wtime", 0, 0, false, -1, 7, true, 0},
        // Absurd clocks are held where the clock arithmetic cannot overflow (found by fuzzing).
        {"wtime 60000 btime 60000 winc 1000 binc 19999999999999999000", 60, 1000000000, false, 30000, 64, true, 0},
        {"btime 99999999999999 movetime -5", 1000000, 0, true, 0, 64, true, 0},
    };
    for (const auto& c : cas) {
        commande(noirs);
        char ligne[TAILLE_TAMPON];
        std::snprintf(ligne, sizeof ligne, "%s", c.go);
        prepare_recherche(ligne);
        EXPECT_EQ(recherche_moteur.limites_temps.restant_s, c.restant) << c.go;
        EXPECT_EQ(recherche_moteur.limites_temps.increment_ms, c.increment) << c.go;
        EXPECT_EQ(recherche_moteur.limites_temps.temps_fixe, c.temps_fixe) << c.go;
        EXPECT_EQ(recherche_moteur.limites_go.duree_fixe_ms, c.duree) << c.go;
        EXPECT_EQ(recherche_moteur.limites_go.profondeur, c.profondeur_max) << c.go;
        EXPECT_EQ(recherche_moteur.limites_temps.mort_subite, c.mort_subite) << c.go;
        EXPECT_EQ(recherche_moteur.mode_ponder, c.ponder) << c.go;
        EXPECT_EQ(fil.pos.camp_programme, NOIR) << c.go;
    }
}

// The search's own stops come from the "go" line alone, and none carries over.
TEST(LimitesDeGo, NodesMateAndSearchmovesFromTheLineAlone) {
    struct {
        const char* go;
        std::int64_t noeuds;
        int mat;
        std::vector<std::string> coups;
    } cas[] = {
        {"nodes 5000", 5000, 0, {}},
        {"mate 3", 0, 3, {}},
        {"searchmoves e2e4 d2d4 g1f3", 0, 0, {"e2e4", "d2d4", "g1f3"}},
        {"searchmoves e2e4 depth 5 nodes 100", 100, 0, {"e2e4"}},
        {"wtime 1000 searchmoves a7a8q e1g1 ponder", 0, 0, {"a7a8q", "e1g1"}},
        {"searchmoves e2e4xx e2e4 infinite", 0, 0, {"e2e4"}},
        {"searchmoves", 0, 0, {}},
        {"nodes", 0, 0, {}},
        {"nodes -5 mate -1", 0, 0, {}},
        {"mate 2 nodes 123456789012", 123456789012, 2, {}},
        {"", 0, 0, {}},
    };
    for (const auto& c : cas) {
        LimitesGo l;
        l.noeuds = 77;  // whatever was there before is forgotten
        l.nb_coups_choisis = 1;
        lit_limites_go(c.go, l);
        EXPECT_EQ(l.noeuds, c.noeuds) << c.go;
        EXPECT_EQ(l.mat, c.mat) << c.go;
        std::vector<std::string> coups(l.coups_choisis, l.coups_choisis + l.nb_coups_choisis);
        EXPECT_EQ(coups, c.coups) << c.go;
    }
}

TEST_F(Interpreteur, MovesToGoNotesTheClockAndNeverDividesByNothing) {
    commande("position startpos");
    const struct {
        const char* go;
        int coups_a_jouer;
    } cas[] = {
        {"wtime 100000 movestogo 1", 1},
        {"wtime 100000 movestogo 0", 1},
        {"wtime 100000 winc 99999999999 movestogo 99999999999", 1000},
    };
    for (const auto& c : cas) {
        char ligne[TAILLE_TAMPON];
        std::snprintf(ligne, sizeof ligne, "%s", c.go);
        prepare_recherche(ligne);
        EXPECT_EQ(recherche_moteur.limites_go.coups_a_jouer, c.coups_a_jouer) << c.go;
        EXPECT_FALSE(recherche_moteur.limites_temps.mort_subite) << c.go;
        EXPECT_EQ(recherche_moteur.limites_temps.restant_s, 100) << c.go;
        EXPECT_GT(recherche_moteur.limites_temps.limite_ms, 0) << c.go;
    }
}

TEST_F(Interpreteur, NewGameClearsTheHistoryAndTheLearningReference) {
    commande("position startpos moves e2e4");
    fil.rech.historique[0][12 + 64 * 28] = 1234;
    score_apprentissage = 55;
    commande("position startpos moves e2e4 e7e5");  // continues
    char vide[] = "";
    prepare_recherche(vide);
    EXPECT_EQ(fil.rech.historique[0][12 + 64 * 28], 1234);
    EXPECT_EQ(score_apprentissage, 55);
    commande("position startpos moves d2d4");  // another game
    char vide2[] = "";
    prepare_recherche(vide2);
    EXPECT_EQ(fil.rech.historique[0][12 + 64 * 28], 0);
    EXPECT_EQ(score_apprentissage, 30001);
}

// A control period in force ends with its "go": the next "go" without movestogo plays
// sudden death on its own clock, as a fresh engine would.
TEST_F(Interpreteur, AGoWithoutMovestogoIsSuddenDeath) {
    commande("position startpos");
    char periode[] = "wtime 100000 movestogo 5";
    prepare_recherche(periode);
    EXPECT_FALSE(recherche_moteur.limites_temps.mort_subite);
    char seul[] = "wtime 100000";
    prepare_recherche(seul);
    const LimitesTemps apres = recherche_moteur.limites_temps;
    EXPECT_TRUE(apres.mort_subite);
    LimitesGo frais;
    lit_limites_go("wtime 100000", frais);
    const LimitesTemps attendu = limites_de_temps(frais, BLANC, 0, surcout_par_coup());
    EXPECT_EQ(apres.limite_s, attendu.limite_s);
    EXPECT_EQ(apres.limite_absolue_s, attendu.limite_absolue_s);
}

// "Move Overhead" is kept back from the clock of every move to come: with a second a
// move on a 20 s clock, the limits shrink.
TEST_F(Interpreteur, MoveOverheadShrinksTheLimits) {
    LimitesTemps avec[2];
    const char* surcouts[] = {"0", "1000"};
    for (int i = 0; i < 2; i++) {
        commande(std::string("setoption name Move Overhead value ") + surcouts[i]);
        char go[] = "wtime 20000";
        prepare_recherche(go);
        avec[i] = recherche_moteur.limites_temps;
    }
    commande("setoption name Move Overhead value " + std::to_string(SURCOUT_COUP_DEFAUT));
    EXPECT_LT(avec[1].limite_ms, avec[0].limite_ms);
    EXPECT_LT(avec[1].limite_absolue_ms, avec[0].limite_absolue_ms);
}

TEST_F(Interpreteur, StopAndPonderhitSetTheirFlags) {
    arret_recherche = 0;
    commande("stop");
    EXPECT_EQ(arret_recherche, 1);
    arret_recherche = 0;
    recherche_moteur.mode_ponder = 1;
    commande("ponderhit");
    EXPECT_EQ(recherche_moteur.mode_ponder, 0);
}

// During a search, commands that would change the position or the options are kept
// with their line and carried out, in order, once the search has answered; the ones
// meant for a running search act at once.
TEST_F(Interpreteur, CommandsThatWouldDisturbASearchWaitForItsEnd) {
    commande("position startpos moves e2e4");
    entree("position startpos moves d2d4 d7d5\n"
           "setoption name TBCompresse value plus-tard\n"
           "ucinewgame\n"
           "isready\n"
           "stop\n");
    recherche_en_cours = 1;
    arret_recherche = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; i++) traite_commande();
    std::string pendant = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pendant, "readyok\n");
    EXPECT_EQ(arret_recherche, 1);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");

    recherche_en_cours = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; i++) traite_commande();
    std::string apres = testing::internal::GetCapturedStdout();
    EXPECT_EQ(apres, "info string TBCompresse ===> plus-tard\n");
    EXPECT_EQ(fen(), "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq");
    EXPECT_EQ(partie.nb_coups, 2);
}

TEST_F(Interpreteur, EndOfInputDuringASearchStopsItInsteadOfEndingAtOnce) {
    entree("");
    recherche_en_cours = 1;
    arret_recherche = 0;
    traite_commande();
    EXPECT_EQ(arret_recherche, 1);
    recherche_en_cours = 0;
}

TEST_F(Interpreteur, EndOfInputWhileIdleEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            entree("isready\n");
            for (;;) traite_commande();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            entree("quit\n");
            traite_commande();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Interpreteur, LongWordsAndLinesAreCutNotOverflowed) {
    std::string geant(10000, 'a');
    entree(geant + " suite\n" + "position startpos " + geant + "\nisready\n");
    char ligne[TAILLE_TAMPON];
    ASSERT_TRUE(lit_ligne(ligne));
    EXPECT_EQ(std::strlen(ligne), TAILLE_TAMPON - 1u);
    const char* curseur = ligne;
    char mot[TAILLE_TAMPON];
    lit_mot(curseur, mot);
    EXPECT_EQ(std::strlen(mot), TAILLE_TAMPON - 1u);
    lit_mot(curseur, mot);
    EXPECT_STREQ(mot, "");  // " suite" lay beyond the cut
    traite_commande();      // the long "position" line
    EXPECT_EQ(std::strlen(derniere_position), TAILLE_TAMPON - 1u - std::strlen("position startpos"));
    EXPECT_EQ(fen(), DEPART);
    testing::internal::CaptureStdout();
    traite_commande();  // the rest of the long line is gone: this is "isready"
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
}

// A game longer than the record can hold starts again from its current position.
TEST_F(Interpreteur, VeryLongMoveListsKeepTheRightPosition) {
    std::string ligne = "position startpos moves";
    for (int i = 0; i < 150; i++) ligne += " g1f3 g8f6 f3g1 f6g8";  // 600 plies
    ligne += " e2e4";
    commande(ligne);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");
    EXPECT_LT(partie.nb_coups, PLIS_PARTIE_MAX + 1);
    fil.pos.cle_position = cle_plateau(partie.courante.cases);
    EXPECT_EQ(partie.cles[partie.nb_coups], fil.pos.cle_position);
}

// A pawn move of each side every 78 plies, knights going out and back between them:
// the positions repeat every four plies from the last pawn move on.
std::vector<std::string> partie_longue_repetee(int plis) {
    const char* pions[][2] = {{"a2a3", "a7a6"}, {"b2b3", "b7b6"}, {"c2c3", "c7c6"},
                              {"d2d3", "d7d6"}, {"g2g3", "g7g6"}, {"h2h3", "h7h6"}};
    const char* cavaliers[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> coups;
    for (int b = 0; static_cast<int>(coups.size()) < plis; b++) {
        coups.push_back(pions[b][0]);
        coups.push_back(pions[b][1]);
        for (int i = 0; i < 76 && static_cast<int>(coups.size()) < plis; i++) coups.push_back(cavaliers[i % 4]);
    }
    coups.resize(static_cast<std::size_t>(plis));
    return coups;
}

// The record starts again at PLIS_PARTIE_MAX plies. Here the last pawn move is at ply
// 392, and the position it leaves comes back at 396, ..., 440 and 444: its third time
// is one move after the restart, which must keep the plies since that pawn move.
TEST_F(Interpreteur, ARepetitionAcrossTheRecordsRestartIsSeen) {
    ASSERT_EQ(PLIS_PARTIE_MAX, 440);
    std::string ligne = "position startpos moves";
    for (const std::string& c : partie_longue_repetee(444)) ligne += " " + c;
    commande(ligne);
    EXPECT_EQ(fen(), "rnbqkbnr/4pp2/pppp2pp/8/8/PPPP2PP/4PP2/RNBQKBNR w KQkq");
    EXPECT_EQ(partie.nb_coups, 444 - 392);
    const std::uint64_t cle = cle_plateau(partie.courante.cases);
    EXPECT_EQ(partie.cles[partie.nb_coups], cle);
    EXPECT_EQ(partie.cles[0], cle_plateau(partie.initiale.cases));
    EXPECT_EQ(repetitions(partie.cles, cle, partie.nb_coups - 4, partie.courante.dernier_irreversible, 2), 2);
    // The kept moves replay from the record's first position to the same one.
    Echiquier copie = partie;
    restaure_echiquier(&copie);
    for (int i = 0; i < partie.nb_coups; i++) {
        const std::uint32_t c = partie.coups[i];
        joue_coup_partie(fil.pos, &copie, int(c % 64), int(c / 64 % 64), ' ');
    }
    EXPECT_EQ(cle_plateau(copie.courante.cases), cle);
    EXPECT_EQ(copie.nb_coups, partie.nb_coups);
}

TEST(ConvertitEntier, LeadingDigitsOnly) {
    struct {
        const char* texte;
        int valeur;
    } cas[] = {{"42", 42},       {"-12abc", -12},         {"+7", 7},          {"abc", 0},
               {"", 0},          {"99999999999999999999", 2147483647},
               {"-99999999999999999999", -2147483647 - 1}, {"3.9", 3}, {"- 3", 0}};
    for (const auto& c : cas) EXPECT_EQ(convertit_entier(c.texte), c.valeur) << c.texte;
}

// Start-up gives what the options announce before any "setoption": the tables of
// Hash 1 (MB) and OwnBook on (here no book files, so no book is open).
TEST(Demarrage, AnnouncedDefaultsLearningOffStartPosition) {
    initialise_programme();
    EXPECT_LE(std::int64_t(48) * entrees_hash, 1 << 20);
    EXPECT_GT(std::int64_t(48) * entrees_hash, 1 << 19);
    EXPECT_EQ(recherches_depuis_livre, 0);
    EXPECT_EQ(option_bibliotheque, 1);
    EXPECT_EQ(option_apprentissage, 0);
    EXPECT_EQ(fin_programme, 0);
    EXPECT_EQ(ecrit_fen(&partie), std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"));
    EXPECT_EQ(partie.nb_coups, 0);
}

// The book directory at start-up: the working directory, as announced, unless it has no
// book and the installed engine's data folder has one.
TEST(Demarrage, BookDirectoryIsTheInstalledOneOnlyWhenTheWorkingDirectoryHasNoBook) {
    char modele[] = TALVOR_BINARY_DIR "/tmp-demarrage-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    const std::string racine = modele, travail = racine + "/travail", systeme = racine + "/systeme";
    ASSERT_EQ(mkdir(travail.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(systeme.c_str(), 0755), 0);
    char t[4096];
    const std::string ancien = getcwd(t, sizeof t) ? t : ".";
    ASSERT_EQ(chdir(travail.c_str()), 0);
    const std::string travail_reel = getcwd(t, sizeof t) ? t : travail;
    const std::string systeme_avant = repertoire_systeme;
    auto livre = [](const std::string& dossier, bool present) {
        const std::string chemin = dossier + "/Talvor.bib";
        if (!present) {
            std::remove(chemin.c_str());
            return;
        }
        std::FILE* f = std::fopen(chemin.c_str(), "wb");
        const unsigned char cle[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::fwrite(cle, 1, sizeof cle, f);
        std::fclose(f);
    };
    struct Cas {
        bool ici, installe, systeme_connu, attendu_systeme;
    } cas[] = {{false, false, true, false}, {true, false, true, false}, {true, true, true, false},
               {false, true, true, true}, {false, true, false, false}};
    for (const Cas& k : cas) {
        livre(travail, k.ici);
        livre(systeme, k.installe);
        repertoire_systeme = k.systeme_connu ? systeme : "";
        initialise_programme();
        EXPECT_STREQ(repertoire_bibliotheque, (k.attendu_systeme ? systeme : travail_reel).c_str())
            << k.ici << k.installe << k.systeme_connu;
        // OwnBook is on from the start: the book found is open.
        EXPECT_EQ(recherches_depuis_livre, k.ici || k.attendu_systeme ? 1 : 0) << k.ici << k.installe;
        ferme_bibliotheque();
    }
    repertoire_systeme = systeme_avant;
    ASSERT_EQ(chdir(ancien.c_str()), 0);
    std::remove((travail + "/Talvor.bib").c_str());
    std::remove((systeme + "/Talvor.bib").c_str());
    rmdir(travail.c_str());
    rmdir(systeme.c_str());
    rmdir(racine.c_str());
    initialise_programme();
}

TEST(Demarrage, HashOptionSizesTheTablesInMegabytes) {
    initialise_programme();
    struct {
        const char* valeur;
        std::int64_t octets_max;
    } cas[] = {{"16", 16 << 20}, {"1", 1 << 20}, {"0", 65536}, {"abc", 65536}, {"3", 3 << 20}};
    for (const auto& c : cas) {
        testing::internal::CaptureStdout();
        commande(std::string("setoption name Hash value ") + c.valeur);
        testing::internal::GetCapturedStdout();
        std::int64_t octets = std::int64_t(48) * entrees_hash;
        EXPECT_LE(octets, c.octets_max) << c.valeur;
        EXPECT_GT(2 * octets, c.octets_max) << c.valeur;  // the largest power of two that fits
    }
    commande("setoption name Hash value 0");
}
