// The tablebase step of a node: which nodes probe, and the score they return.
#include "banc.h"
#include "tablebases/tables_finales.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

namespace {

// Debian's gaviotatb package: the 3-piece tables.
const char* const CHEMIN_TABLES = "/usr/share/gaviotatb/gtb1";

class TablesFinales : public ::testing::Test {
protected:
    void SetUp() override {
        banc::initialise();
        if (init_tables_finales(CHEMIN_TABLES).pieces_max == 0) MANQUE(std::string("no tablebases in ") + CHEMIN_TABLES);
    }
    void TearDown() override { tb_pieces_max = 0; }

    // The node at ply `ply` of KQ against K, reached by `arrivee_par`.
    int cherche(const char* fen, int ply, Coup arrivee_par, int profondeur) {
        banc::pose(fen);
        banc::prepare_ply(ply);
        fil.rech.coup_courant[ply - 1] = arrivee_par;
        return recherche(fil, banc::trait(), profondeur, ply, -INFINI, INFINI, 0);
    }
};

const Coup PRISE = fait_coup(D4, D5, DAME, TOUR);  // the rook that was on d5 is gone
const Coup CALME = fait_coup(D4, D5, DAME);
const Coup PROMOTION = fait_coup(D7, D8, PION, VIDE, DAME);

TEST_F(TablesFinales, NodeReachedByACaptureReturnsTheTableScore) {
    const int v = cherche("8/8/8/3Q4/8/8/2k5/6K1 w - -", 2, PRISE, 40);
    EXPECT_GT(v, SEUIL_MAT);   // a won ending: a mate score for the side to move...
    EXPECT_LT(v, MAT - 2);     // ...that counts the plies from the root
    EXPECT_EQ(fil.rech.type_noeud[2], NOEUD_TABLES_FINALES);
    EXPECT_EQ(fil.rech.longueur_pv[2], 2);
    EXPECT_EQ(fil.compteurs.sondes_tb, 1);
    EXPECT_EQ(fil.compteurs.succes_tb, 1);
    EXPECT_EQ(fil.compteurs.noeuds_recherche, 1);
}

TEST_F(TablesFinales, LosingSideSeesTheMateComing) {
    const int v = cherche("8/8/8/3Q4/8/8/2k5/6K1 b - -", 3, PROMOTION, 40);
    EXPECT_LT(v, -SEUIL_MAT);
    EXPECT_GT(v, 3 - MAT);
    EXPECT_EQ(fil.rech.type_noeud[3], NOEUD_TABLES_FINALES);
}

// Depth 0: the children are quiescence nodes (or, after a check, full-width nodes
// reached by a quiet move), so only this node could probe.
TEST_F(TablesFinales, QuietMoveBelowPlyOneIsNotProbed) {
    cherche("8/8/8/3Q4/8/8/2k5/6K1 w - -", 2, CALME, 0);
    EXPECT_EQ(fil.compteurs.sondes_tb, 0);
    EXPECT_GT(fil.compteurs.noeuds_recherche, 1);
}

TEST_F(TablesFinales, PlyOneIsAlwaysProbed) {
    cherche("8/8/8/3Q4/8/8/2k5/6K1 w - -", 1, CALME, 0);
    EXPECT_EQ(fil.compteurs.sondes_tb, 1);
    EXPECT_EQ(fil.rech.type_noeud[1], NOEUD_TABLES_FINALES);
}

// White can neither capture nor check: only the node itself could probe.
TEST_F(TablesFinales, AtMostFivePiecesAreProbed) {
    cherche("k7/pp6/8/8/8/8/7P/7K w - -", 1, PRISE, 0);
    EXPECT_EQ(fil.compteurs.sondes_tb, 1);  // five pieces: asked (no such table here)
    EXPECT_EQ(fil.compteurs.succes_tb, 0);
    cherche("k7/ppp5/8/8/8/8/7P/7K w - -", 1, PRISE, 0);
    EXPECT_EQ(fil.compteurs.sondes_tb, 0);  // six: never asked
}

}  // namespace
