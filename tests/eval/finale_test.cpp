// Endgame knowledge: dead draws, the may-not-win and same-coloured-bishop flags,
// and the endgame piece score.
#include "eval/finale.h"

#include "eval/pieces.h"
#include "position_test.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {
// M + P before the flags act: the material balance with its minor-piece
// imbalance, and the endgame sum of terms.
int score_avant_drapeaux() {
    int m = materiel_vu_par(BLANC);
    int p = score_pions(fil);
    if (fil.cache_pions.info_pions.passes_blancs | fil.cache_pions.info_pions.passes_noirs)
        p += evaluation_pions_passes(fil);
    p += bonus_pions_exterieurs(fil);
    p += evaluation_finale(fil);
    return m + p;
}
}  // namespace

TEST(Finale, InsufficientMaterial) {
    struct Cas {
        const char* fen;
        bool insuffisant;
    };
    const Cas cas[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", true},  {"4k3/8/8/8/8/8/8/3NK3 w - -", true},
        {"4k3/8/8/8/8/8/8/3BK3 w - -", true}, {"3nk3/8/8/8/8/8/8/4K3 w - -", true},
        {"4k3/8/8/8/8/8/8/2NNK3 w - -", false}, {"3nk3/8/8/8/8/8/8/3BK3 w - -", false},
        {"4k3/8/8/8/8/8/8/3RK3 w - -", false}, {"4k3/8/8/8/8/8/P7/4K3 w - -", false},
        {"4k3/p7/8/8/8/8/8/3NK3 w - -", false},
    };
    for (const Cas& c : cas) {
        place(c.fen);
        EXPECT_EQ(materiel_insuffisant(fil.pos), c.insuffisant) << c.fen;
    }
}

TEST(Finale, TwoKnightsAreScoredNormally) {
    place("4k3/8/8/8/8/8/8/2NNK3 w - -");
    DrapeauxFinale d;
    drapeaux_finale(fil, d);
    EXPECT_TRUE(d.blanc_peut_gagner);
    EXPECT_TRUE(d.noir_peut_gagner);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), score_avant_drapeaux());
}

TEST(Finale, BishopAndPawnAgainstKingIsOrdinary) {
    place("4k3/8/8/8/8/8/4P3/3BK3 w - -");
    DrapeauxFinale d;
    drapeaux_finale(fil, d);
    EXPECT_TRUE(d.blanc_peut_gagner);
    EXPECT_TRUE(d.noir_peut_gagner);
    EXPECT_FALSE(d.fous_meme_couleur);
    int attendu = score_avant_drapeaux();
    EXPECT_GT(attendu, 300);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), attendu);
}

TEST(Finale, LoneMinorPieceCannotWin) {
    // King and bishop against king and pawn: M = 300 - 100 + 100 > 0, White may not win.
    place("4k3/4p3/8/8/8/8/8/3BK3 w - -");
    EXPECT_EQ(materiel_vu_par(BLANC), 300);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), 0);
    EXPECT_EQ(evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 0), 0);
    // The pawn's side keeps its score when it is ahead: a knight against two pawns and
    // a knight... here Black, with only a knight and no pawn, may not win.
    place("3nk3/8/8/8/8/8/PP6/4K3 w - -");
    DrapeauxFinale d;
    drapeaux_finale(fil, d);
    EXPECT_TRUE(d.blanc_peut_gagner);
    EXPECT_FALSE(d.noir_peut_gagner);
}

TEST(Finale, SameColouredBishopsHalveTheScore) {
    // c1 and f8 are both dark. Before the flag the sum is odd and negative, so the
    // arithmetic shift rounds it down (-101 gives -51, not -50).
    place("4kb2/ppp5/8/8/8/8/PP6/2B1K3 w - -");
    DrapeauxFinale d;
    drapeaux_finale(fil, d);
    ASSERT_TRUE(d.fous_meme_couleur);
    int brut = score_avant_drapeaux();
    ASSERT_LT(brut, 0);
    ASSERT_NE(brut % 2, 0);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), brut >> 1);
    EXPECT_EQ(evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 0), -(brut >> 1));
    // Opposite colours (c8 is light): no halving.
    place("2b1k3/ppp5/8/8/8/8/PP6/2B1K3 w - -");
    d = DrapeauxFinale{};
    drapeaux_finale(fil, d);
    EXPECT_FALSE(d.fous_meme_couleur);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), score_avant_drapeaux());
}

TEST(Finale, EndgamePieceScore) {
    // Bishop c1: table 0 (no development penalty in the ending), diagonals 5 away
    // from e8: 2 x (4 - 5), distance 7: -10; three pawns on its dark squares: -12.
    // Kings: e1 reads -10, e8 reads the mirrored d1, -10.
    place("4k3/8/8/8/8/8/1P1P1P2/2B1K3 w - -");
    ASSERT_EQ(fil.racine_eval.phase_jeu, FINALE);
    EXPECT_EQ(evaluation_finale(fil), (0 - 2 - 10) - 12 + (-10) - (-10));
    EXPECT_EQ(fil.eval.nb_fous[BLANC], 1);
    EXPECT_EQ(
        fil.eval.nb_cavaliers[BLANC] + fil.eval.nb_tours[BLANC] + fil.eval.nb_dames[BLANC] + fil.eval.nb_fous[NOIR], 0);
    // A knight hitting a weak pawn gets 10 in the ending (5 in the middle game).
    place("4k3/8/3p4/8/4N3/8/8/4K3 w - -");
    EXPECT_EQ(evaluation_finale(fil), (12 - 1 + 10) + (-10) - (-10) + 0);
}
