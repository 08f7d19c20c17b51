// The learning through the engine itself: UCI commands in, "info string" lines and
// reports out, as an interface would see them. No book is open: the first search
// counts as the book move, and a new game starts the count again.
#include "commun.h"
#include "tests/commun/donnees.h"

#include <cstdio>
#include <sstream>

#include <sys/wait.h>

namespace {

std::string moteur() { return std::string(TALVOR_BINARY_DIR) + "/talvor"; }

// Runs the engine in the current directory on the commands; returns its output.
std::string joue(const std::string& commandes) {
    std::FILE* f = std::fopen("commandes.txt", "wb");
    if (!f) return "";
    std::fputs(commandes.c_str(), f);
    std::fclose(f);
    std::string sortie;
    std::FILE* p = popen((moteur() + " < commandes.txt 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char bloc[4096];
    for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, p)) > 0;) sortie.append(bloc, n);
    pclose(p);
    std::filesystem::remove("commandes.txt");
    return sortie;
}

// The output cut after each "bestmove": one piece per search, learning lines only.
std::vector<std::vector<std::string>> apprentissage_par_recherche(const std::string& sortie) {
    std::vector<std::vector<std::string>> r(1);
    std::istringstream in(sortie);
    for (std::string ligne; std::getline(in, ligne);) {
        if (ligne.rfind("bestmove", 0) == 0) r.emplace_back();
        else if (ligne.rfind("info string Apprentissage", 0) == 0) r.back().push_back(ligne);
    }
    r.pop_back();  // what follows the last bestmove
    return r;
}

std::string partie_de(int recherches) {
    std::string s;
    for (int i = 0; i < recherches; i++) s += "go depth 2\n";
    return s;
}

// A game in which the engine has White and the interface sends every move; White
// gives its queen away on move 3 (Qxf7+ Kxf7), so the score must fall.
const char* const coups_partie[] = {
    "e2e4", "e7e5", "d1h5", "b8c6", "h5f7", "e8f7", "g1f3", "g8f6", "f1c4", "d7d5", "c4d5", "f6d5",
    "e4d5", "d8d5", "b1c3", "d5d8", "d2d3", "f8e7", "c1e3", "h8f8", "e1g1", "f7g8",
};

// "position" with the first `plies` moves of the game, then a search.
std::string coup_suivant(int plies) {
    std::string s = "position startpos";
    if (plies > 0) s += " moves";
    for (int i = 0; i < plies; i++) s += std::string(" ") + coups_partie[i];
    return s + "\ngo depth 2\n";
}

class MoteurApprentissage : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(moteur().c_str(), X_OK) != 0) MANQUE("the talvor engine is not built");
    }
    RepertoireTemporaire repertoire;
};

TEST_F(MoteurApprentissage, FirstTenSearchesOutOfBookThroughUci) {
    std::string commandes = "uci\nsetoption name Apprentissage value true\n";
    for (int plies = 0; plies <= 22; plies += 2) commandes += coup_suivant(plies);
    commandes += coup_suivant(0) + coup_suivant(2) + "quit\n";  // a new game
    const std::string sortie = joue(commandes);
    const auto r = apprentissage_par_recherche(sortie);
    ASSERT_EQ(r.size(), 14u) << sortie;

    EXPECT_TRUE(r[0].empty()) << sortie;  // counted as the book move: only sets the counter
    std::vector<int> valeurs;
    std::vector<int> chutes;
    for (int k = 0; k < 10; k++) {
        SCOPED_TRACE("k = " + std::to_string(k));
        const auto& lignes = r[k + 1];
        ASSERT_FALSE(lignes.empty()) << sortie;
        int kk = -1, valeur = 0, prof = 0;
        ASSERT_EQ(std::sscanf(lignes[0].c_str(), "info string Apprentissage : %d valeur=%d prof=%d", &kk, &valeur,
                              &prof),
                  3)
            << lignes[0];
        EXPECT_EQ(kk, k);
        EXPECT_EQ(prof, 2);
        valeurs.push_back(valeur);
        if (k > 0 && valeurs[k - 1] - valeur > 33) {
            chutes.push_back(k);
            ASSERT_EQ(lignes.size(), 2u);
            EXPECT_EQ(lignes[1], "info string Apprentissage Valeur : " + std::to_string(valeurs[k - 1]) + " ---> " +
                                     std::to_string(valeur));
        } else {
            EXPECT_EQ(lignes.size(), 1u) << lignes.back();
        }
    }
    ASSERT_FALSE(chutes.empty());
    EXPECT_EQ(chutes[0], 2) << "the queen given away on move 3";
    EXPECT_TRUE(r[11].empty()) << sortie;  // the eleventh search since the book is not watched

    // A new game: the counter starts again.
    ASSERT_EQ(r[12].size(), 1u) << sortie;
    EXPECT_EQ(r[12][0].rfind("info string Apprentissage : 0 valeur=", 0), 0u);
    ASSERT_EQ(r[13].size(), 1u) << sortie;
    EXPECT_EQ(r[13][0].rfind("info string Apprentissage : 1 valeur=", 0), 0u);

    // The ten-scores report, filed at the tenth search, after twenty plies.
    std::string scores = " ";
    for (int k = 0; k < 10; k++) {
        if (k > 0) scores += " ";
        scores += std::to_string(valeurs[k]);
        scores += " ";
    }
    const std::string dix = repertoire.contenu("apprentissage.txt");
    EXPECT_EQ(dix.rfind(fixture("entete.txt"), 0), 0u);
    EXPECT_EQ(occurrences(dix, "************************************\\par\n"), 1);
    EXPECT_EQ(occurrences(dix, "\\par\n9. d2d3 f8e7 10. c1e3 h8f8 11. "), 1) << dix;
    EXPECT_TRUE(dix.ends_with(scores + "\\par\n}")) << dix;

    // One fall entry per announced fall; the first right after the queen was lost.
    const std::string texte = repertoire.contenu("Position.txt");
    EXPECT_EQ(occurrences(texte, "{\\rtf1"), 1);
    EXPECT_EQ(occurrences(texte, "(profondeur : 2)\\par\n"), static_cast<int>(chutes.size())) << texte;
    const std::string premiere = "\\par\n1. e2e4 e7e5 2. d1h5 b8c6 3. h5f7 e8f7 4. ";
    const std::string valeur = "\\par\nValeur : " + std::to_string(valeurs[1]) + " ---> " + std::to_string(valeurs[2]) +
                               " (profondeur : 2)\\par\n\\par\n";
    const std::size_t p = texte.find(premiere);
    ASSERT_NE(p, std::string::npos) << texte;
    EXPECT_EQ(texte.find(valeur, p), p + premiere.size() + 4) << texte;  // after the engine's 4-letter move
}

TEST_F(MoteurApprentissage, BookMoveIsNotWatchedAndTheNextSearchIsTheFirst) {
    // The book of the book tests: after 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 it knows 5.O-O.
    const std::string outil = std::string(TALVOR_BINARY_DIR) + "/talvor-tools";
    if (access(outil.c_str(), X_OK) != 0) MANQUE("talvor-tools is not built");
    const std::string pgn = std::string(TALVOR_SOURCE_DIR) + "/tests/book/donnees/livre.pgn";
    ASSERT_EQ(std::system((outil + " book build --quiet . " + pgn + " > /dev/null 2>&1").c_str()), 0);
    const std::string ouverture = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6";
    const std::string sortie = joue("uci\nsetoption name BookDirectory value " + repertoire.chemin().string() +
                                    "\nsetoption name OwnBook value true\nsetoption name Apprentissage value true\n" +
                                    ouverture + "\ngo depth 2\n" + ouverture + " e1g1 b7b5\ngo depth 2\n" +
                                    ouverture + " e1g1 b7b5 a4b3 d7d6\ngo depth 2\nquit\n");
    const auto r = apprentissage_par_recherche(sortie);
    ASSERT_EQ(r.size(), 3u) << sortie;
    EXPECT_NE(sortie.find("bestmove e1g1"), std::string::npos) << sortie;
    EXPECT_TRUE(r[0].empty()) << sortie;
    ASSERT_EQ(r[1].size(), 1u) << sortie;  // no reference yet: never a fall here
    EXPECT_EQ(r[1][0].rfind("info string Apprentissage : 0 valeur=", 0), 0u);
    ASSERT_GE(r[2].size(), 1u) << sortie;
    EXPECT_EQ(r[2][0].rfind("info string Apprentissage : 1 valeur=", 0), 0u);
    EXPECT_FALSE(repertoire.contient("apprentissage.txt"));
}

TEST_F(MoteurApprentissage, BookOpensAfterSearchesWithoutOne) {
    // The counter has run on without a book; switching OwnBook on must still open it.
    const std::string outil = std::string(TALVOR_BINARY_DIR) + "/talvor-tools";
    if (access(outil.c_str(), X_OK) != 0) MANQUE("talvor-tools is not built");
    const std::string pgn = std::string(TALVOR_SOURCE_DIR) + "/tests/book/donnees/livre.pgn";
    ASSERT_EQ(std::system((outil + " book build --quiet . " + pgn + " > /dev/null 2>&1").c_str()), 0);
    const std::string sortie = joue("uci\nsetoption name BookDirectory value " + repertoire.chemin().string() +
                                    "\nposition startpos moves a2a3\n" + partie_de(3) +
                                    "setoption name OwnBook value true\n"
                                    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6\n"
                                    "go depth 2\nquit\n");
    EXPECT_EQ(occurrences(sortie, "bestmove "), 4) << sortie;
    EXPECT_TRUE(sortie.ends_with("info string e1g1 [100.0%] : N=1 100.0% (1,0,0) Elo=2400 Elo Perf=3100\n"
                                 "bestmove e1g1\n"))
        << sortie;
}

TEST_F(MoteurApprentissage, OptionOffPrintsAndWritesNothing) {
    const std::string sortie = joue("uci\nsetoption name Apprentissage value true\n"
                                    "setoption name Apprentissage value false\nposition startpos\n" +
                                    partie_de(12) + "quit\n");
    EXPECT_EQ(occurrences(sortie, "bestmove "), 12) << sortie;
    EXPECT_EQ(occurrences(sortie, "Apprentissage"), occurrences(sortie, "option name Apprentissage"));
    EXPECT_TRUE(std::filesystem::is_empty(repertoire.chemin()));
}

}  // namespace
