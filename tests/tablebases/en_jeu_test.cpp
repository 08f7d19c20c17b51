// The tablebases in play: the probe of the search position, and the engine
// itself driven through its pipes with and without NalimovPath.
#include "tests/commun/tables.h"
#include "../uci/moteur.h"
#include "fen_tb.h"
#include "tablebases/tables_finales.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Loaded through init_tables_finales this path must report three pieces at most, and the engine
// tests hand the same path over as NalimovPath.
const char* const TABLES_CP4 = "/usr/share/gaviotatb/gtb4";

// King and queen against king and rook: no table for it here, but the captures
// of the search reach KQK and KRK.
const char* const KQKR = "8/8/3k4/8/2r5/8/3K4/4Q3 w - - 0 1";

// Builds the board tables and the starting position of fil.pos once, guarded by the static flag;
// every call then resets partie to the start before reading the FEN, and only then loads the
// result into fil.pos, the position the search probes.
void installe_fen(const char* fen) {
    static bool fait = false;
    if (!fait) {
        construit_tables();
        met_position_depart(fil.pos);
        fait = true;
    }
    init_echiquier(&partie, position_depart, BLANC);
    lit_epd(fen);
    restaure_echiquier(&partie);
    charge_position(fil.pos, &partie);
}

// The search position's own probe agrees with the probe of the same lists.
TEST(TablesEnJeu, SearchPositionProbeAgreesWithTheLists) {
    // Unlike a skip, a missing or different table directory fails the whole test here, before any
    // comparison.
    ASSERT_EQ(3, init_tables_finales(TABLES_CP4).pieces_max);
    for (const char* fen : {
             "8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1",
             "8/3k4/2q5/8/5K2/8/8/8 b - - 0 1",
             "8/R7/2K5/8/8/8/k7/8 b - - 0 1",
             "8/K7/8/8/8/2k5/r7/8 w - - 0 1",
             "8/8/7K/3k4/8/7p/8/8 w - - 0 1",
             "7k/8/5N2/8/8/8/8/K7 b - - 0 1",
         }) {
        installe_fen(fen);
        const int camp = partie.courante.trait;
        // The 12345 seed makes a probe that reports success without writing its score show up as a
        // mismatch.
        int attendu = 0, score = 12345;
        ASSERT_EQ(1, sonde_fen(fen, &attendu)) << fen;
        ASSERT_EQ(1, sonde_tables_finales(fil.pos, camp, &score)) << fen;
        EXPECT_EQ(attendu, score) << fen;
    }
    // Four pieces are past the three-piece tables, so the probe answers 0, as it does for the
    // starting position below.
    installe_fen(KQKR);
    int score = 12345;
    EXPECT_EQ(0, sonde_tables_finales(fil.pos, partie.courante.trait, &score));
    installe_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(0, sonde_tables_finales(fil.pos, BLANC, &score));
}

// A working directory of its own for the engine's log.
class Repertoire {
public:
    // The name joins the process id and the test name so that concurrent runs and the two engine
    // tests never share a log; the directory is emptied first so that a log left behind is not
    // read.
    Repertoire() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        chemin_ = fs::temp_directory_path() / ("talvor-tb-jeu-" + std::to_string(getpid()) + "-" + test->name());
        fs::remove_all(chemin_);
        fs::create_directories(chemin_);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Repertoire() {
        std::error_code e;
        fs::remove_all(chemin_, e);
    }
    std::string texte() const { return chemin_.string(); }
    // If the engine wrote no log, the failed stream yields nothing and this returns an empty
    // string.
    std::string journal() const {
        std::ifstream f(chemin_ / "Talvor.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    fs::path chemin_;
};

// A substring match: true as soon as any line holds the text.
bool contient(const std::vector<std::string>& lignes, const std::string& texte) {
    for (const std::string& l : lignes)
        if (l.find(texte) != std::string::npos) return true;
    return false;
}

// "go" on king and queen (or rook) against king: the mate distance Stockfish
// gives, from the second iteration (the first sends the quiet root moves to
// the quiescence search, which does not probe).
TEST(TablesEnJeu, GoOnAMatingEndgameReportsTheMateDistance) {
    struct Cas {
        const char* fen;
        const char* mat;
    };
    const Cas cas[] = {
        {"8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1", " score mate 7 "},
        {"8/3k4/2q5/8/5K2/8/8/8 b - - 0 1", " score mate 7 "},
        {"8/8/8/8/4R3/1k6/8/5K2 w - - 0 1", " score mate 8 "},
        {"1R6/8/8/3k4/8/8/8/7K w - - 0 1", " score mate 16 "},
        {"5k2/8/1K6/4r3/8/8/8/8 b - - 0 1", " score mate 8 "},
    };
    Moteur moteur;
    ASSERT_TRUE(moteur.demarre());
    moteur.envoie(std::string("setoption name NalimovPath value ") + TABLES_CP4 + "\n");
    for (const Cas& c : cas) {
        moteur.envoie(std::string("ucinewgame\nposition fen ") + c.fen + "\ngo depth 6\n");
        // An empty result means no bestmove arrived within the wait.
        const std::vector<std::string> lignes = moteur.jusqua("bestmove", 20000);
        ASSERT_FALSE(lignes.empty()) << c.fen;
        std::string derniere;
        for (const std::string& l : lignes)
            if (l.find(" score ") != std::string::npos) derniere = l;
        // rfind at position 0 is a prefix test: the last line with a score must be the depth-2
        // one, so no deeper iteration reports another score.
        EXPECT_EQ(0u, derniere.rfind("info depth 2 ", 0)) << c.fen << ": " << derniere;
        EXPECT_NE(std::string::npos, derniere.find(c.mat)) << c.fen << " wants " << c.mat << ", got " << derniere;
    }
    moteur.envoie("quit\n");
    EXPECT_EQ(0, moteur.attend_fin(5000));
}

// Searches of more than a second, so that lines are written while the search runs.
std::vector<std::string> cherche_kqkr(Moteur& moteur) {
    moteur.envoie(std::string("position fen ") + KQKR + "\ngo infinite\n");
    // Sleeping 1.5 s before stop lets the engine write its periodic lines, with nps and tbhits,
    // while the search still runs.
    usleep(1500 * 1000);
    moteur.envoie("stop\n");
    return moteur.jusqua("bestmove", 20000);
}

TEST(TablesEnJeu, TablebaseHitsAreReportedAndLogged) {
    Repertoire repertoire;
    {
        Moteur moteur(repertoire.texte());
        ASSERT_TRUE(moteur.demarre());
        moteur.envoie(std::string("setoption name LogFile value true\nsetoption name NalimovPath value ") +
                      TABLES_CP4 + "\n");
        const std::vector<std::string> lignes = cherche_kqkr(moteur);
        ASSERT_FALSE(lignes.empty());
        bool nps_tbhits = false;
        for (const std::string& l : lignes)
            nps_tbhits |= l.find(" nps ") != l.npos && l.find(" tbhits ") != l.npos && l.find(" tbhits 0 ") == l.npos;
        EXPECT_TRUE(nps_tbhits);
        moteur.envoie("quit\n");
        EXPECT_EQ(0, moteur.attend_fin(5000));
    }
    // The log is read after the engine scope closes, so quit and attend_fin have already run.
    EXPECT_NE(std::string::npos, repertoire.journal().find("Nombre evaluation finale : ")) << repertoire.journal();
}

TEST(TablesEnJeu, WithoutNalimovPathNothingIsProbed) {
    Repertoire repertoire;
    {
        Moteur moteur(repertoire.texte());
        ASSERT_TRUE(moteur.demarre());
        moteur.envoie("setoption name LogFile value true\n");
        std::vector<std::string> lignes = cherche_kqkr(moteur);
        ASSERT_FALSE(lignes.empty());
        EXPECT_TRUE(contient(lignes, " nps "));
        for (const std::string& l : lignes) {
            if (l.find(" score ") != l.npos) {
                EXPECT_NE(l.find(" tbhits 0 "), l.npos) << l;
            }
        }
        // Tables taken up, then a path without tables: none again.
        moteur.envoie(std::string("setoption name NalimovPath value ") + TABLES_CP4 +
                      "\nsetoption name NalimovPath value /nonexistent\n");
        lignes = cherche_kqkr(moteur);
        ASSERT_FALSE(lignes.empty());
        for (const std::string& l : lignes) {
            if (l.find(" score ") != l.npos) {
                EXPECT_NE(l.find(" tbhits 0 "), l.npos) << l;
            }
        }
        moteur.envoie("quit\n");
        EXPECT_EQ(0, moteur.attend_fin(5000));
    }
    const std::string journal = repertoire.journal();
    EXPECT_NE(std::string::npos, journal.find("Nombre noeuds")) << journal;
    // With logging on, the node count is written but the final-evaluation count, which appeared in
    // the run with tables, never is.
    EXPECT_EQ(std::string::npos, journal.find("Nombre evaluation finale")) << journal;
}

}  // namespace
