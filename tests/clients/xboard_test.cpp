// xboard itself, headless under Xvfb, plays Talvor (through polyglot) against
// Fairy-Max with a real clock; pgn-extract then replays every move of the saved games.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include "tests/commun/processus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

std::string lit(const std::string& chemin) {
    std::ifstream f(chemin);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string sortie_de(const std::string& commande) { return sortie_commande(commande); }

bool present(const char* programme) { return access(programme, X_OK) == 0; }

}  // namespace

TEST(Xboard, ShortMatchAgainstFairyMaxIsLegalToTheLastMove) {
    if (!present("/usr/games/xboard") || !present("/usr/bin/Xvfb") || !present("/usr/games/fairymax") ||
        !present("/usr/games/polyglot") || !present("/usr/games/pgn-extract"))
        MANQUE("xboard, xvfb, fairymax, polyglot and pgn-extract (Debian packages) are needed");
    const int parties = 2;
    std::string travail = std::string(TALVOR_BINARY_DIR) + "/essais_xboard";
    ASSERT_EQ(std::system(("rm -rf '" + travail + "' && mkdir -p '" + travail + "'").c_str()), 0);
    std::string commande = std::string("'") + TALVOR_SOURCE_DIR + "/tests/clients/match_xboard.sh' '" +
                           TALVOR_BINARY_DIR + "/talvor' '" + travail + "' " + std::to_string(parties);
    ASSERT_EQ(std::system(commande.c_str()), 0) << lit(travail + "/xboard.log");

    std::string pgn = lit(travail + "/match.pgn");
    ASSERT_FALSE(pgn.empty()) << "no games saved; xboard said:\n" << lit(travail + "/xboard.log");
    // Every game finished with a result, and none by a forfeit: no illegal move, no
    // loss on time, no engine that stopped answering.
    std::regex resultat("\\[Result \"(1-0|0-1|1/2-1/2)\"\\]");
    auto debut = std::sregex_iterator(pgn.begin(), pgn.end(), resultat);
    EXPECT_EQ(std::distance(debut, std::sregex_iterator()), parties) << pgn;
    for (const char* forfait : {"llegal", "on time", "time forfeit", "disconnect", "crash", "exited", "Error"})
        EXPECT_EQ(pgn.find(forfait), std::string::npos) << forfait << " in:\n" << pgn;

    // pgn-extract replays each move from the start position and reports any it cannot play.
    std::string verdict = sortie_de("/usr/games/pgn-extract -r '" + travail + "/match.pgn' 2>&1");
    EXPECT_NE(verdict.find(std::to_string(parties) + " games matched out of " + std::to_string(parties)),
              std::string::npos)
        << verdict;
    for (const char* erreur : {"Failed to make move", "Unknown move", "Missing result", "No "})
        EXPECT_EQ(verdict.find(erreur), std::string::npos) << verdict;
}

// The match's opponent runs behind tests/clients/fairymax_filtre.sh: bare, Fairy-Max 5.0b
// dies of SIGSEGV on xboard's "computer" command about one start in two, which made the
// match above fail by a broken pipe. Through the filter it must answer after that command
// every time (twelve starts: a bare Fairy-Max survives them all with odds near 1 in 10^4).
TEST(Xboard, FairyMaxBehindItsFilterSurvivesXboardsComputerCommand) {
    if (!present("/usr/games/fairymax")) MANQUE("fairymax (Debian package) is needed");
    const std::string filtre = std::string("'") + TALVOR_SOURCE_DIR + "/tests/clients/fairymax_filtre.sh'";
    for (int essai = 0; essai < 12; ++essai) {
        int statut = -1;
        std::string sortie = sortie_commande(
            "printf 'xboard\\nprotover 2\\nnew\\nforce\\ncomputer\\nresult 1-0\\nping 7\\nquit\\n' | " + filtre +
                " 2>&1",
            &statut);
        ASSERT_NE(sortie.find("pong 7"), std::string::npos) << "start " << essai << ":\n" << sortie;
        EXPECT_EQ(statut, 0) << sortie;
    }
}
