// End to end: a book built by talvor-tools from a PGN fixture, then played by the engine
// through UCI, as a graphical interface would drive it.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

std::string moteur() { return std::string(TALVOR_BINARY_DIR) + "/talvor"; }

// The fixture's first moves: e4 in 4 games (3 won, 1 drawn), d4 in 2 (both won).
const std::string ligne_e4 = "info string e2e4 [45.8%] : N=4 87.5% (3,1,0) Elo=2400 Elo Perf=2622";
const std::string ligne_d4 = "info string d2d4 [54.2%] : N=2 100.0% (2,0,0) Elo=2450 Elo Perf=3100";
// After 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6, one game went on with 5.O-O and won.
const std::string partie_8 = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6";
const std::string ligne_roque = "info string e1g1 [100.0%] : N=1 100.0% (1,0,0) Elo=2400 Elo Perf=3100";

std::string livre_du_fixture() {
    if (!existe(outil())) return "";
    std::string dir = repertoire_temporaire("moteur");
    int statut = -1;
    sortie_commande(outil() + " book build --quiet " + dir + " " + donnees("livre.pgn"), &statut);
    return statut == 0 ? dir : "";
}

// The engine's output cut after each "bestmove" line: one piece per "go".
std::vector<std::vector<std::string>> par_recherche(const std::string& sortie) {
    std::vector<std::vector<std::string>> r(1);
    std::istringstream in(sortie);
    for (std::string ligne; std::getline(in, ligne);) {
        r.back().push_back(ligne);
        if (ligne.rfind("bestmove", 0) == 0) r.emplace_back();
    }
    return r;
}

bool contient(const std::vector<std::string>& lignes, const std::string& l) {
    return std::find(lignes.begin(), lignes.end(), l) != lignes.end();
}

std::vector<std::string> lignes_livre(const std::vector<std::string>& lignes) {
    std::vector<std::string> r;
    for (const auto& l : lignes)
        if (l.find("] : N=") != std::string::npos) r.push_back(l);
    return r;
}

std::string meilleur(const std::vector<std::string>& lignes) {
    return lignes.empty() || lignes.back().rfind("bestmove ", 0) ? "" : lignes.back().substr(9, 4);
}

// Runs the engine on the commands; `pause` seconds pass before the commands of `suite`.
std::string joue(const std::string& dir, const std::string& commandes, const std::string& suite = "",
                 double pause = 0) {
    std::string script = dir + "/script.txt", script2 = dir + "/suite.txt";
    ecrit_fichier(script, commandes);
    ecrit_fichier(script2, suite + "quit\n");
    std::ostringstream c;
    // The timeout keeps a stuck engine from hanging the test run.
    c << "cd " << dir << " && (cat script.txt; sleep " << pause << "; cat suite.txt) | timeout 60 " << moteur()
      << " 2>/dev/null";
    return sortie_commande(c.str());
}

class MoteurLivre : public testing::Test {
  protected:
    void SetUp() override {
        if (!existe(moteur())) MANQUE("the talvor engine is not built");
        dir = livre_du_fixture();
        ASSERT_FALSE(dir.empty()) << "talvor-tools book build failed";
    }
    std::string dir;
};

TEST_F(MoteurLivre, PlaysBookMovesWithTheExactLinesFromTheStartAsAnnounced) {
    std::string sortie = joue(dir,
                              "uci\nsetoption name BookDirectory value " + dir +
                                  "\nisready\n"
                                  "position startpos\ngo depth 1\n"
                                  "setoption name OwnBook value true\n"
                                  "position startpos\ngo depth 1\n"
                                  "setoption name Tournament value true\n"
                                  "position startpos\ngo depth 1\n"
                                  "position startpos moves e2e4\ngo depth 1\n"
                                  "setoption name OwnBook value false\n"
                                  "position startpos\ngo depth 1\n");
    auto r = par_recherche(sortie);
    ASSERT_GE(r.size(), 6u) << sortie;
    // Announced as "default true", and so in use before the interface sets it.
    EXPECT_EQ(lignes_livre(r[0]).size(), 2u) << sortie;
    // Both candidates, in the root list's order, each with its exact line.
    auto l1 = lignes_livre(r[1]);
    EXPECT_EQ(l1.size(), 2u) << sortie;
    EXPECT_TRUE(contient(l1, ligne_e4)) << sortie;
    EXPECT_TRUE(contient(l1, ligne_d4)) << sortie;
    EXPECT_TRUE(meilleur(r[1]) == "e2e4" || meilleur(r[1]) == "d2d4") << sortie;
    // A book answer is at once: no search lines.
    for (const auto& l : r[1]) EXPECT_EQ(l.rfind("info depth", 0), std::string::npos) << l;
    // Tournament: the heavier move, always.
    EXPECT_EQ(lignes_livre(r[2]).size(), 2u);
    EXPECT_EQ(meilleur(r[2]), "d2d4");
    // After 1.e4 Black has c5 (two wins for White: W = 0 for Black), e5 (lost), e6 (drawn):
    // nothing with a positive weight, so the engine searches.
    EXPECT_TRUE(lignes_livre(r[3]).empty()) << sortie;
    EXPECT_FALSE(meilleur(r[3]).empty());
    // Off again.
    EXPECT_TRUE(lignes_livre(r[4]).empty()) << sortie;
}

// Started where there are no book files, the engine has no book; a book folder whose
// name has blanks is then taken whole from the rest of the "setoption" line.
TEST_F(MoteurLivre, BookFolderWithBlanksInItsName) {
    const std::string ailleurs = repertoire_temporaire("sans-livre");
    const std::string avec_blancs = ailleurs + "/mes  livres d'ouverture";
    std::filesystem::create_directories(avec_blancs);
    for (const char* f : {"Talvor.bib", "Encyclopedie.bib"})
        std::filesystem::copy_file(dir + "/" + f, avec_blancs + "/" + f);
    std::string sortie = joue(ailleurs,
                              "position startpos\ngo depth 1\n"
                              "setoption name BookDirectory value " + avec_blancs + "\n"
                              "position startpos\ngo depth 1\n");
    auto r = par_recherche(sortie);
    ASSERT_GE(r.size(), 2u) << sortie;
    EXPECT_TRUE(lignes_livre(r[0]).empty()) << sortie;
    EXPECT_EQ(lignes_livre(r[1]).size(), 2u) << sortie;
}

TEST_F(MoteurLivre, NotAskedDuringGoInfinite) {
    std::string sortie = joue(dir,
                              "setoption name BookDirectory value " + dir +
                                  "\nsetoption name OwnBook value true\n"
                                  "position startpos\ngo infinite\n",
                              "stop\nposition startpos\ngo depth 1\n", 0.5);
    auto r = par_recherche(sortie);
    ASSERT_GE(r.size(), 3u) << sortie;
    EXPECT_TRUE(lignes_livre(r[0]).empty()) << sortie;
    EXPECT_EQ(lignes_livre(r[1]).size(), 2u) << sortie;
}

TEST_F(MoteurLivre, CounterStopsAfterFourMissesAndComesBackOnANewGame) {
    std::string sortie = joue(dir,
                              "setoption name BookDirectory value " + dir +
                                  "\nsetoption name OwnBook value true\n"
                                  // the book position itself is answered while the counter is low
                                  + partie_8 +
                                  "\ngo depth 1\n"
                                  // four searches out of the book, each in a longer game
                                  "position startpos moves a2a3\ngo depth 1\n"
                                  "position startpos moves a2a3 a7a6 b2b3\ngo depth 1\n"
                                  "position startpos moves a2a3 a7a6 b2b3 b7b6 c2c3\ngo depth 1\n"
                                  "position startpos moves a2a3 a7a6 b2b3 b7b6 c2c3 c7c6 d2d3\ngo depth 1\n" +
                                  // back in the book, but the counter no longer asks
                                  partie_8 +
                                  "\ngo depth 1\n"
                                  // a new game makes the book eligible again
                                  "position startpos\ngo depth 1\n" +
                                  partie_8 + "\ngo depth 1\n");
    auto r = par_recherche(sortie);
    ASSERT_GE(r.size(), 8u) << sortie;
    EXPECT_EQ(lignes_livre(r[0]), std::vector<std::string>{ligne_roque}) << sortie;
    EXPECT_EQ(meilleur(r[0]), "e1g1");
    for (int i = 1; i <= 4; i++) EXPECT_TRUE(lignes_livre(r[i]).empty()) << i;
    EXPECT_TRUE(lignes_livre(r[5]).empty()) << sortie;
    EXPECT_EQ(lignes_livre(r[6]).size(), 2u) << sortie;
    EXPECT_EQ(lignes_livre(r[7]), std::vector<std::string>{ligne_roque}) << sortie;
}

TEST(OutilLivre, ShowListsTheCandidatesWithTheEngineStatistics) {
    std::string dir = livre_du_fixture();
    if (dir.empty()) MANQUE("talvor-tools is not built");
    int statut = -1;
    std::string sortie = sortie_commande(outil() + " book show " + dir, &statut);
    EXPECT_EQ(statut, 0);
    EXPECT_NE(sortie.find("e2e4  [45.8%] : N=4 87.5% (3,1,0) Elo=2400 Elo Perf=2622\n"), std::string::npos)
        << sortie;
    EXPECT_NE(sortie.find("d2d4  [54.2%] : N=2 100.0% (2,0,0) Elo=2450 Elo Perf=3100\n"), std::string::npos)
        << sortie;
    // After 1.e4 the moves are shown even with weight 0, so a person sees why none is played.
    sortie = sortie_commande(outil() + " book show " + dir + " e4", &statut);
    EXPECT_NE(sortie.find("c7c5  [0.0%] : N=2 0.0% (0,0,2) Elo=2300 Elo Perf=1600\n"), std::string::npos)
        << sortie;
    EXPECT_NE(sortie.find("e7e6  [0.0%] : N=1 50.0% (0,1,0) Elo=2300 Elo Perf=2400\n"), std::string::npos)
        << sortie;
    // The same position as a FEN, and a position out of the book.
    std::string fen = sortie_commande(outil() + " book show " + dir +
                                      " 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1'");
    EXPECT_NE(fen.find("c7c5  [0.0%]"), std::string::npos) << fen;
    sortie = sortie_commande(outil() + " book show " + dir + " a3", &statut);
    EXPECT_NE(sortie.find("not in the book"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("0 book moves"), std::string::npos) << sortie;
    sortie_commande(outil() + " book show " + dir + " e4 Ke2 2>/dev/null", &statut);
    EXPECT_NE(statut, 0);
}

TEST(OutilLivre, BuildReportsSkippedGamesAndSummary) {
    if (!existe(outil())) MANQUE("talvor-tools is not built");
    std::string dir = repertoire_temporaire("outil");
    int statut = -1;
    std::string sortie =
        sortie_commande(outil() + " book build " + dir + " " + donnees("petit.pgn") + " 2>" + dir + "/err", &statut);
    EXPECT_EQ(statut, 0);
    EXPECT_NE(sortie.find("games read       9\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("unreadable       1\n"), std::string::npos) << sortie;
    std::string erreurs = lit_fichier(dir + "/err");
    EXPECT_NE(erreurs.find("petit.pgn:"), std::string::npos) << erreurs;
    EXPECT_NE(erreurs.find("Ke3"), std::string::npos) << erreurs;
    sortie_commande(outil() + " book build " + dir + " 2>/dev/null", &statut);
    EXPECT_EQ(statut, 2);
    sortie_commande(outil() + " book build --max-ply x " + dir + " f.pgn 2>/dev/null", &statut);
    EXPECT_EQ(statut, 2);
}

TEST(OutilEco, BuildsFromScidAndClassifies) {
    const std::string liste = "/usr/share/scid/data/scid_fr.eco";
    if (!existe(outil()) || !existe(liste)) MANQUE("talvor-tools or scid-data missing");
    std::string dir = repertoire_temporaire("outileco");
    int statut = -1;
    std::string sortie = sortie_commande(outil() + " eco build " + liste + " " + dir, &statut);
    EXPECT_EQ(statut, 0);
    EXPECT_NE(sortie.find("unreadable  0\n"), std::string::npos) << sortie;
    // Printed in UTF-8 for a terminal, stored in Latin-1 for the reports.
    sortie = sortie_commande(outil() + " eco classify --dir " + dir + " 1.e4 c5 2.Nf3 d6 3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6",
                             &statut);
    EXPECT_EQ(statut, 0);
    EXPECT_EQ(sortie, "B90\nd\xc3\xa9" "fense sicilienne\nvariante Najdorf\n");
    sortie = sortie_commande(outil() + " eco classify --dir " + dir +
                                 " 'rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6'",
                             &statut);
    EXPECT_EQ(sortie.substr(0, 4), "B90\n");
    sortie = sortie_commande(outil() + " eco classify --dir " + dir + " h4 h5 2>/dev/null", &statut);
    EXPECT_EQ(statut, 1);
}

}  // namespace
