// The engine driven as GUIs and match managers drive it: every command bounded by its
// line, and the "go" limits that analysis and testing tools send (nodes, mate,
// searchmoves), each "go" with the limits of its own line only.
#include <gtest/gtest.h>

#include "tests/commun/donnees.h"
#include "tests/commun/processus.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "moteur.h"

namespace {

bool stockfish_present() { return access("/usr/games/stockfish", X_OK) == 0; }

std::string coup_de(const std::string& ligne_bestmove) {
    std::string reste = ligne_bestmove.substr(std::string("bestmove ").size());
    return reste.substr(0, reste.find(' '));
}

bool contient(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// The node count of the search's last score line (the one just before "bestmove").
long noeuds_finaux(const std::vector<std::string>& lignes) {
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->rfind("info depth ", 0) == 0 && l->find(" score ") != std::string::npos) {
            const auto n = l->find(" nodes ");
            return n == std::string::npos ? -1 : std::atol(l->c_str() + n + 7);
        }
    return -1;
}

const char* const POSITIONS[] = {
    "startpos",
    "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
};

}  // namespace

// A malformed or cut line never swallows the next command: "isready" on the line after
// it is answered at once, whatever the line was.
TEST(LignesBornees, EveryMalformedLineLeavesTheNextCommandAlone) {
    struct {
        const char* ligne;
        const char* avant;  // the line the engine writes before "readyok", if any
    } cas[] = {
        {"setoption", nullptr},
        {"setoption name", nullptr},
        {"setoption name Hash", "info string Il faut au moins 64 Ko"},
        {"setoption name Hash value", "info string Il faut au moins 64 Ko"},
        {"setoption name BookDirectory value", nullptr},
        {"setoption name NalimovPath value", nullptr},
        {"setoption name Ponder value", nullptr},
        {"setoption name Nope isready", nullptr},
        {"position", nullptr},
        {"position fen", nullptr},
        {"position startpos moves", nullptr},
        {"position startpos mo", nullptr},
        {"position fen rnbqkbnr/pppp", nullptr},
        {"debug", nullptr},
        {"go depth", "bestmove"},
        {"go depth 1 searchmoves", "bestmove"},
        {"go nodes", nullptr},  // no node budget: the 30 s of a bare go, stopped below
        {"go wtime", "bestmove"},
        {"go movetime", "bestmove"},
    };
    for (const auto& c : cas) {
        Moteur m;
        m.envoie(std::string(c.ligne) + "\nisready\n");
        auto lignes = m.jusqua("readyok", 1000);
        ASSERT_FALSE(lignes.empty()) << "no readyok within a second after: " << c.ligne;
        bool vu = false;
        for (const auto& l : lignes) {
            if (c.avant) vu = vu || l.rfind(c.avant, 0) == 0;
            if (!c.avant && l.rfind("info", 0) != 0) {
                EXPECT_EQ(l, "readyok") << c.ligne;
            }
        }
        // isready is answered during a search, so a short search's answer may come
        // just after readyok.
        if (c.avant && !vu && std::string(c.avant) == "bestmove")
            for (const auto& l : m.jusqua("bestmove", 1000)) vu = vu || l.rfind("bestmove", 0) == 0;
        if (c.avant) {
            EXPECT_TRUE(vu) << c.ligne;
        }
        m.envoie("stop\nquit\n");
        EXPECT_EQ(m.attend_fin(5000), 0) << c.ligne;
    }
}

// "go nodes N" stops within a few hundred nodes of N, with a legal move.
TEST(GoNodes, StopsWithinAFewNodesOfTheBudget) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    for (const char* position : POSITIONS) {
        const auto legaux = coups_legaux_stockfish(position);
        for (long budget : {700L, 5000L, 40000L}) {
            Moteur m;
            m.envoie(std::string("position ") + position + "\ngo nodes " + std::to_string(budget) + "\n");
            auto lignes = m.jusqua("bestmove", 20000);
            ASSERT_FALSE(lignes.empty()) << position << " " << budget;
            const long n = noeuds_finaux(lignes);
            EXPECT_GE(n, budget) << position;
            EXPECT_LE(n, budget + 500) << position;
            EXPECT_TRUE(contient(legaux, coup_de(lignes.back()))) << position << ": " << lignes.back();
        }
    }
}

// "searchmoves": only the moves named are searched; illegal ones are dropped, and when
// none is legal the whole list is.
TEST(GoSearchmoves, OnlyTheMovesNamed) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    struct {
        const char* position;
        const char* coups;
        std::vector<std::string> permis;  // empty: any legal move
    } cas[] = {
        {"startpos", "a2a3", {"a2a3"}},
        {"startpos", "h2h3 a2a3 b1a3", {"h2h3", "a2a3", "b1a3"}},
        {"startpos", "e2e5 a2a3 zz", {"a2a3"}},
        {"startpos", "e2e5 e7e5 e1g1", {}},
        // The mate in one is not among them: the answer is still one of those named.
        {"fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a2 g1f1", {"a1a2", "g1f1"}},
        {"fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8", {"a1a8"}},
        // Promotion letters count.
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n e1d2", {"b7b8n", "e1d2"}},
    };
    for (const auto& c : cas) {
        const auto legaux = coups_legaux_stockfish(c.position);
        Moteur m;
        m.envoie(std::string("position ") + c.position + "\ngo depth 5 searchmoves " + c.coups + "\n");
        auto lignes = m.jusqua("bestmove", 20000);
        ASSERT_FALSE(lignes.empty()) << c.position << " / " << c.coups;
        const std::string coup = coup_de(lignes.back());
        EXPECT_TRUE(contient(legaux, coup)) << c.coups << ": " << coup;
        if (!c.permis.empty()) {
            EXPECT_TRUE(contient(c.permis, coup)) << c.coups << ": " << coup;
        }
        // One move named out of many is searched, not answered as a forced move.
        EXPECT_FALSE(contient(lignes, "info depth 1 nodes 1")) << c.coups;
    }
}

// "go mate 3" on the shared suite's mates in 1 to 3: a search that ends by itself has
// found a mate in 3 moves or fewer, never one shorter than the forced one, and with a
// mating move when it gives the suite's distance. Every mate in 1 is found; the engine
// does not see every deeper one (a quiet first move may be pruned), and a search without
// a mate short enough goes on until "stop", as for any interface.
TEST(GoMate, SharedSuiteMatesInOneToThree) {
    EXIGE_DONNEES("mates.epd");
    std::ifstream f(chemin_donnees("mates.epd"));
    int essais = 0, exacts = 0;
    for (std::string ligne; std::getline(f, ligne);) {
        const auto b = ligne.find(" bmuci "), d = ligne.find("dm ");
        if (b == std::string::npos || d == std::string::npos) continue;
        const int dm = std::atoi(ligne.c_str() + d + 3);
        if (dm > 3) continue;
        std::vector<std::string> solutions;
        std::istringstream s(ligne.substr(b + 7, ligne.find(';', b) - b - 7));
        for (std::string c; s >> c;) solutions.push_back(c);
        const std::string fen = ligne.substr(0, b);
        Moteur m;
        m.envoie("position fen " + fen + "\ngo mate 3\n");
        auto lignes = m.jusqua("bestmove", 5000);
        const bool seul = !lignes.empty();
        if (!seul) {
            m.envoie("stop\n");
            lignes = m.jusqua("bestmove", 5000);
        }
        ASSERT_FALSE(lignes.empty()) << fen;
        int mat = 0;
        for (const auto& l : lignes)
            if (l.find(" score mate ") != std::string::npos) mat = std::atoi(l.c_str() + l.find(" score mate ") + 12);
        const std::string coup = coup_de(lignes.back());
        if (seul) {
            EXPECT_GE(mat, dm) << fen;
            EXPECT_LE(mat, 3) << fen << ": ended by itself without a mate short enough";
            if (mat == dm) {
                EXPECT_TRUE(contient(solutions, coup)) << fen << ": " << coup;
            }
        }
        if (mat == dm && contient(solutions, coup)) exacts++;
        if (dm == 1) {
            EXPECT_TRUE(seul && mat == 1 && contient(solutions, coup)) << fen;
        }
        essais++;
    }
    EXPECT_GT(essais, 20);
    EXPECT_GE(2 * exacts, essais);
}

// Each "go" has the limits of its own line: after "go infinite" a "go nodes" ends by
// itself, and after "searchmoves" a "go" without it may play any move.
TEST(GoLimites, NothingCarriesOverFromAnEarlierGo) {
    Moteur m;
    m.envoie("position startpos\ngo infinite\n");
    usleep(100000);
    m.envoie("stop\n");
    ASSERT_FALSE(m.jusqua("bestmove", 3000).empty());
    m.envoie("position startpos\ngo nodes 3000\n");
    auto lignes = m.jusqua("bestmove", 3000);
    ASSERT_FALSE(lignes.empty()) << "a go nodes after go infinite must end by itself";
    m.envoie("position startpos\ngo nodes 3000 searchmoves h2h4\n");
    lignes = m.jusqua("bestmove", 3000);
    ASSERT_FALSE(lignes.empty());
    EXPECT_EQ(coup_de(lignes.back()), "h2h4");
    m.envoie("position startpos\ngo nodes 3000\n");
    lignes = m.jusqua("bestmove", 3000);
    ASSERT_FALSE(lignes.empty());
    EXPECT_NE(coup_de(lignes.back()), "h2h4");
}
