// Forced mates of the shared suite, found at a fixed depth: a mate in n moves is
// seen by iteration 2n - 1, where the mating check extends the last ply.
#include "banc.h"
#include "tests/commun/donnees.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

struct Mat {
    std::string fen;
    int coups;
    std::vector<std::string> solutions;
    std::string id;
};

std::vector<Mat> suite_mats() {
    std::vector<Mat> r;
    std::ifstream f(chemin_donnees("mates.epd"));
    std::string ligne;
    while (std::getline(f, ligne)) {
        const auto b = ligne.find(" bmuci ");
        const auto d = ligne.find("dm ");
        if (b == std::string::npos || d == std::string::npos) continue;
        Mat m;
        m.fen = ligne.substr(0, b);
        std::istringstream coups(ligne.substr(b + 7, ligne.find(';', b) - b - 7));
        for (std::string c; coups >> c;) m.solutions.push_back(c);
        m.coups = std::atoi(ligne.c_str() + d + 3);
        const auto i = ligne.find("id \"");
        if (i != std::string::npos) m.id = ligne.substr(i + 4, ligne.find('"', i + 4) - i - 4);
        r.push_back(m);
    }
    return r;
}

// Mates in 1 to 3 at the smallest depth that can see them (2n - 1 iterations).
// A mate in 1 is always found. Deeper mates are not all seen that early: in a
// zero window the null move's quiescence cannot see a quiet mating threat, so a
// quiet first move may be pruned until a later iteration. What is never allowed
// is a mate shorter than the true one, or the right distance with a wrong move.
TEST(Mats, SharedSuiteAtFixedDepth) {
    EXIGE_DONNEES("mates.epd");
    const auto suite = suite_mats();
    ASSERT_FALSE(suite.empty()) << "no mate read from " << chemin_donnees("mates.epd");
    int profonds = 0;
    int trouves_profonds = 0;
    int trouves = 0;
    for (const auto& m : suite) {
        if (m.coups > 3) continue;
        banc::pose(m.fen.c_str());
        const int plies = 2 * m.coups - 1;
        const int score = banc::cherche_fixe(plies);
        const std::string coup = banc::texte(fil.rech.pv[0][0] & MASQUE_SANS_ECHEC);
        const bool bon_coup = std::find(m.solutions.begin(), m.solutions.end(), coup) != m.solutions.end();
        EXPECT_LE(score, MAT - plies) << m.id << ": a mate shorter than the forced one";
        const bool exact = score == MAT - plies;
        if (exact) {
            EXPECT_TRUE(bon_coup) << m.id << " played " << coup;
            trouves++;
        }
        if (m.coups == 1) {
            EXPECT_TRUE(exact && bon_coup) << m.id << " " << m.fen << " played " << coup << " score " << score;
        } else {
            profonds++;
            if (exact && bon_coup) trouves_profonds++;
        }
    }
    std::printf("mates in 1 to 3 found at the minimal depth: %d\n", trouves);
    EXPECT_GE(2 * trouves_profonds, profonds) << "fewer than half of the mates in 2 and 3";
}

}  // namespace
