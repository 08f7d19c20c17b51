// A short match through UCI against Stockfish at a fast clock: every move judged by
// Stockfish's legal-move list and the PGN replayed by pgn-extract. The long runs
// (dozens of games, several time controls) use the same script by hand.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(Match, DeuxPartiesRapidesSansFaute) {
    const std::string repertoire = std::string(TALVOR_BINARY_DIR) + "/match";
    const std::string commande = "mkdir -p '" + repertoire + "' && python3 '" TALVOR_SOURCE_DIR
                                 "/tests/match/match.py' --talvor '" TALVOR_BINARY_DIR
                                 "/talvor' --opponent stockfish --elo 1350 --games 2 --tc 1+0.01"
                                 " --max-plies 200 --pgn '" +
                                 repertoire + "/ci.pgn' > '" + repertoire + "/ci.txt' 2>&1";
    const int statut = std::system(commande.c_str());
    ASSERT_TRUE(WIFEXITED(statut));
    std::ifstream f(repertoire + "/ci.txt");
    std::stringstream s;
    s << f.rdbuf();
    // 77: match.py found a tool missing (2 would be a mistaken command line, a failure).
    if (WEXITSTATUS(statut) == 77) MANQUE("Stockfish or pgn-extract missing:\n" + s.str());
    if (WEXITSTATUS(statut) == 127) MANQUE("python3 missing");
    EXPECT_EQ(WEXITSTATUS(statut), 0) << s.str();
    EXPECT_NE(s.str().find("Talvor: illegal moves 0, crashes/hangs 0, time forfeits 0"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("PGN check: pgn-extract replayed all 2 games"), std::string::npos) << s.str();
}

}  // namespace
