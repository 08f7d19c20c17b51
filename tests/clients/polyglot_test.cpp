// Talvor behind polyglot, the UCI-to-xboard adapter that xboard and many GUIs use: a
// scripted xboard-protocol session must get legal moves back, and end cleanly.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include "tests/commun/processus.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../uci/moteur.h"

namespace {

const char* const POLYGLOT = "/usr/games/polyglot";
const char* const STOCKFISH = "/usr/games/stockfish";

// The legal moves after the start position and `coups`, sorted, from Stockfish's
// "go perft 1": an oracle we did not write.
std::vector<std::string> coups_legaux(const std::string& coups) {
    std::vector<std::string> r = coups_legaux_stockfish("startpos moves " + coups, STOCKFISH);
    std::sort(r.begin(), r.end());
    return r;
}

// The engine's next "move X" line, the lines before it ignored.
std::string coup_du_moteur(Moteur& m, int delai_ms) {
    auto lignes = m.jusqua("move ", delai_ms);
    if (lignes.empty()) return "";
    return lignes.back().substr(5);
}

}  // namespace

TEST(Polyglot, XboardSessionGetsLegalMovesBack) {
    if (access(POLYGLOT, X_OK) != 0 || access(STOCKFISH, X_OK) != 0)
        MANQUE("polyglot and stockfish (Debian packages) are needed");
    Moteur m({POLYGLOT, "-noini", "-ec", std::string(TALVOR_BINARY_DIR) + "/talvor"}, TALVOR_BINARY_DIR);
    ASSERT_TRUE(m.demarre());
    m.envoie("xboard\nprotover 2\n");
    auto annonce = m.jusqua("feature done=1", 10000);
    ASSERT_FALSE(annonce.empty()) << "polyglot did not finish its feature list";
    bool nom = false;
    for (auto& l : annonce) nom = nom || l.find("myname=\"Talvor 4.5 CF\"") != std::string::npos;
    EXPECT_TRUE(nom) << "polyglot takes the engine's name from its UCI identity";

    // A game of 10 seconds each with 0.1 s increments: we play White, the engine Black.
    m.envoie("new\nlevel 0 0:10 0.1\npost\nhard\n");
    std::string partie;
    int centisecondes = 1000;
    for (int demi = 0; demi < 8; demi++) {
        auto nos_coups = coups_legaux(partie);
        ASSERT_FALSE(nos_coups.empty());
        // Our move: a legal one chosen by the ply number, so the game varies a little.
        std::string notre = nos_coups[(demi * 7) % nos_coups.size()];
        partie += (partie.empty() ? "" : " ") + notre;
        m.envoie("time " + std::to_string(centisecondes) + "\notim " + std::to_string(centisecondes) +
                 "\nusermove " + notre + "\n");
        std::string reponse = coup_du_moteur(m, 20000);
        ASSERT_FALSE(reponse.empty()) << "no answer after " << partie;
        auto legaux = coups_legaux(partie);
        ASSERT_TRUE(std::binary_search(legaux.begin(), legaux.end(), reponse))
            << "illegal answer " << reponse << " after " << partie;
        partie += " " + reponse;
        centisecondes -= 20;
    }

    // "force" then "go": the engine takes the side to move (White here) and plays it.
    auto nos_coups = coups_legaux(partie);
    partie += " " + nos_coups.front();
    m.envoie("force\nusermove " + nos_coups.front() + "\ngo\n");
    std::string reponse = coup_du_moteur(m, 20000);
    auto legaux = coups_legaux(partie);
    EXPECT_TRUE(std::binary_search(legaux.begin(), legaux.end(), reponse))
        << "illegal answer " << reponse << " after " << partie;

    m.envoie("result 1/2-1/2 {test over}\nquit\n");
    EXPECT_EQ(m.attend_fin(10000), 0);
}
