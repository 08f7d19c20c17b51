// The learning flow: which searches are announced, when the ten-scores report and
// the fall reports are filed, and what happens with the option off or no place to write.
#include "learning/apprentissage.h"

#include "book/bibliotheque.h"

#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// A real game: the engine plays White's moves, the interface sends Black's.
const char* const coups_partie[] = {
    "e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6", "c1e3", "e7e5",
    "d4b3", "c8e6", "f2f3", "f8e7", "d1d2", "e8g8", "e1c1", "b8d7", "g2g4", "b7b5", "g4g5", "b5b4",
    "c3e2", "f6e8", "f3f4", "a6a5", "f4f5", "e6b3",
};

struct Recherche {
    bool livre;  // the book gave the move
    int score;
    int profondeur;
};

class Apprentissage : public ::testing::Test {
protected:
    void SetUp() override {
        option_apprentissage = 1;
        score_apprentissage = SANS_REFERENCE;
        recherches_depuis_livre = 0;
        for (std::int32_t& s : scores_apprentissage) s = 0;
        libere_classification();
        nom_ouverture[0] = '\0';
        prepare_partie("", {});
        ply_ = 0;
    }
    void TearDown() override { option_apprentissage = 0; }

    // One "go": the root's book counter, the learning calls with the engine's move
    // (before it is played), then the engine's and the opponent's moves go into the game.
    std::string cherche(const Recherche& r) {
        recherches_depuis_livre = r.livre ? 1 : recherches_depuis_livre + 1;
        const char* coup = coups_partie[ply_];
        testing::internal::CaptureStdout();
        note_apprentissage(fil.pos, &partie, coup, r.score, r.profondeur);
        chute_apprentissage(fil.pos, &partie, coup, r.score, r.profondeur);
        const std::string sortie = testing::internal::GetCapturedStdout();
        std::vector<std::string> suite;
        for (int i = 0; i <= ply_ + 1; i++) suite.push_back(coups_partie[i]);
        ply_ += 2;
        prepare_partie("", suite);
        return sortie;
    }

    RepertoireTemporaire repertoire;
    int ply_;
};

std::string annonce(int k, int score, int profondeur) {
    return "info string Apprentissage : " + std::to_string(k) + " valeur=" + std::to_string(score) +
           " prof=" + std::to_string(profondeur) + "\n";
}

std::string chute(int reference, int score) {
    return "info string Apprentissage Valeur : " + std::to_string(reference) + " ---> " + std::to_string(score) +
           "\n";
}

// Falls of 35 and 34 are filed; falls of 30 and exactly 33 are not; rises never are.
const int scores_hors_livre[10] = {40, 5, 20, 40, 10, 15, -18, 50, 16, 80};

TEST_F(Apprentissage, FirstTenSearchesOutOfBookAreAnnouncedFiledAndWatched) {
    EXPECT_EQ(cherche({true, 12, 5}), "");
    EXPECT_EQ(score_apprentissage, SANS_REFERENCE);
    for (int k = 0; k < 10; k++) {
        SCOPED_TRACE("k = " + std::to_string(k));
        const int s = scores_hors_livre[k];
        std::string attendu = annonce(k, s, 6 + k);
        if (k == 1) attendu += chute(40, 5);
        if (k == 8) attendu += chute(50, 16);
        EXPECT_EQ(cherche({false, s, 6 + k}), attendu);
        EXPECT_EQ(score_apprentissage, s);
        EXPECT_EQ(scores_apprentissage[k], s);
        EXPECT_EQ(repertoire.contient("apprentissage.txt"), k == 9);
        EXPECT_EQ(repertoire.contient("Position.txt"), k >= 1);
    }

    // One ten-scores entry, after the tenth search: the game so far, the engine's move, the scores.
    const std::string dix = repertoire.contenu("apprentissage.txt");
    EXPECT_EQ(occurrences(dix, "{\\rtf1"), 1);
    EXPECT_EQ(occurrences(dix, "************************************\\par\n"), 1);
    EXPECT_TRUE(dix.ends_with("\\par\n9. d1d2 e8g8 10. e1c1 b8d7 11. g2g4\\par\n"
                              " 40  5  20  40  10  15  -18  50  16  80 \\par\n}"))
        << dix;

    // Two fall entries, each with the move the engine was about to play.
    const std::string chutes = repertoire.contenu("Position.txt");
    EXPECT_EQ(occurrences(chutes, "{\\rtf1"), 1);
    EXPECT_EQ(occurrences(chutes, "************************************\\par\n"), 2);
    EXPECT_EQ(occurrences(chutes, "Valeur : "), 2);
    EXPECT_EQ(occurrences(chutes, "2. g1f3 d7d6 3. d2d4\\par\nValeur : 40 ---> 5 (profondeur : 7)\\par\n\\par\n"), 1);
    EXPECT_EQ(
        occurrences(chutes, "\\par\n9. d1d2 e8g8 10. e1c1\\par\nValeur : 50 ---> 16 (profondeur : 14)\\par\n\\par\n"),
        1)
        << chutes;

    // The eleventh search since the book is not watched, and forgets the reference.
    EXPECT_EQ(cherche({false, -300, 12}), "");
    EXPECT_EQ(score_apprentissage, SANS_REFERENCE);
    EXPECT_EQ(scores_apprentissage[9], 80);
}

TEST_F(Apprentissage, FirstSearchAfterABookMoveOnlySetsTheReference) {
    EXPECT_EQ(cherche({true, 0, 4}), "");
    EXPECT_EQ(cherche({false, 100, 8}), annonce(0, 100, 8));
    EXPECT_EQ(cherche({true, 0, 4}), "");
    EXPECT_EQ(cherche({false, -200, 8}), annonce(0, -200, 8));
    EXPECT_EQ(score_apprentissage, -200);
    EXPECT_EQ(cherche({false, -150, 9}), annonce(1, -150, 9));
    EXPECT_FALSE(repertoire.contient("Position.txt"));
    EXPECT_FALSE(repertoire.contient("apprentissage.txt"));
}

TEST_F(Apprentissage, WithoutABookTheFirstSearchCountsAsTheBookMove) {
    // No book open: the counter starts at 0 and the root adds 1 before every search.
    std::vector<std::string> sorties;
    for (int i = 0; i < 3; i++) sorties.push_back(cherche({false, 50 - 40 * i, 6}));
    EXPECT_EQ(sorties[0], "");
    EXPECT_EQ(sorties[1], annonce(0, 10, 6));
    EXPECT_EQ(sorties[2], annonce(1, -30, 6) + chute(10, -30));
    EXPECT_EQ(occurrences(repertoire.contenu("Position.txt"), "Valeur : "), 1);
}

TEST_F(Apprentissage, OptionOffPrintsAndWritesNothing) {
    option_apprentissage = 0;
    cherche({true, 0, 4});
    for (int k = 0; k < 11; k++) EXPECT_EQ(cherche({false, scores_hors_livre[k % 10], 6}), "");
    EXPECT_EQ(score_apprentissage, SANS_REFERENCE);
    EXPECT_TRUE(std::filesystem::is_empty(repertoire.chemin()));
}

TEST_F(Apprentissage, UnwritableDirectoryStillAnnouncesAndUpdatesTheReference) {
    // The working directory disappears under the engine, and there is no user's folder
    // to fall back on: no report can be created.
    DossierUtilisateur utilisateur;
    utilisateur.aucun();
    std::filesystem::create_directory("disparu");
    std::filesystem::current_path("disparu");
    std::filesystem::remove(repertoire.chemin() / "disparu");
    cherche({true, 0, 4});
    for (int k = 0; k < 10; k++) {
        std::string attendu = annonce(k, scores_hors_livre[k], 6);
        if (k == 1) attendu += chute(40, 5);
        if (k == 8) attendu += chute(50, 16);
        EXPECT_EQ(cherche({false, scores_hors_livre[k], 6}), attendu);
        EXPECT_EQ(score_apprentissage, scores_hors_livre[k]);
    }
    std::filesystem::current_path(repertoire.chemin());
    EXPECT_TRUE(std::filesystem::is_empty(repertoire.chemin()));
}

}  // namespace
