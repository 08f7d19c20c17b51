// The game review's judgement: the win/draw/loss model's shape, the public accuracy
// formula at known points, and a real review of short games by the in-process search.
#include "tools/analyse_moteur.h"
#include "tools/analyse_revue.h"
#include "uci/wdl.h"

#include "book/pgn.h"
#include "book/san.h"
#include "board/echiquier.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(ModeleWdl, SommeSymetrieEtMonotonie) {
    for (int materiel : {6, 30, 80}) {
        int gain_precedent = -1;
        for (int cp = -2000; cp <= 2000; cp += 25) {
            const Wdl w = wdl_du_score(cp, materiel);
            const Wdl inverse = wdl_du_score(-cp, materiel);
            EXPECT_EQ(w.gain + w.nulle + w.perte, 1000) << cp;
            EXPECT_GE(w.nulle, 0) << cp;
            EXPECT_EQ(w.gain, inverse.perte) << cp << " " << materiel;
            EXPECT_GE(w.gain, gain_precedent) << cp;
            gain_precedent = w.gain;
        }
        EXPECT_EQ(esperance_wdl(wdl_du_score(0, materiel)), 500);
        EXPECT_GT(wdl_du_score(2000, materiel).gain, 950);
    }
    EXPECT_EQ(wdl_du_mat(3).gain, 1000);
    EXPECT_EQ(wdl_du_mat(-2).perte, 1000);
}

// The formula the issue quotes, at points worked by hand.
TEST(FormulePublique, PourcentageEtPrecision) {
    EXPECT_NEAR(pourcentage_gain_formule(0), 50.0, 1e-9);
    EXPECT_NEAR(pourcentage_gain_formule(100), 59.10, 0.01);
    EXPECT_NEAR(pourcentage_gain_formule(-300), 24.89, 0.01);
    // Bounded as the sites bound scores.
    EXPECT_EQ(pourcentage_gain_formule(5000), pourcentage_gain_formule(BORNE_CP));
    EXPECT_NEAR(precision_coup(0), 100.0, 1e-3);
    EXPECT_NEAR(precision_coup(10), 63.58, 0.01);
    EXPECT_EQ(precision_coup(100), 0.0);
    EXPECT_EQ(precision_coup(-5), precision_coup(0));
}

struct Revue {
    std::unique_ptr<PositionRecherche> pos = std::make_unique<PositionRecherche>();
    PartieRevue revue;

    explicit Revue(const std::string& pgn) { charge(pgn); }

    void charge(const std::string& pgn) {
        static bool pret = false;
        if (!pret) {
            ReglagesMoteur r;
            r.profondeur = 7;
            r.hash_mo = 16;
            std::string erreur;
            ASSERT_TRUE(prepare_moteur(r, erreur)) << erreur;
            pret = true;
        }
        const std::string chemin = testing::TempDir() + "revue_test.pgn";
        std::FILE* f = std::fopen(chemin.c_str(), "w");
        std::fputs(pgn.c_str(), f);
        std::fclose(f);
        LecteurPgn lecteur;
        ASSERT_TRUE(ouvre_pgn(lecteur, chemin.c_str()));
        lecteur.garde_tags = true;
        PartiePgn p;
        ASSERT_TRUE(lit_partie_pgn(*pos, lecteur, p, 400));
        ferme_pgn(lecteur);
        prepare_revue(*pos, p, 1, 400, revue);
        nouvelle_partie_moteur();
        std::vector<Coup> coups;
        for (const CoupRevu& c : revue.coups) coups.push_back(c.coup);
        for (std::size_t i = 0; i < revue.positions.size(); i++) {
            revue.positions[i].r = cherche_position_partie(revue.fen, coups, static_cast<int>(i));
            revue.positions[i].cherchee = true;
        }
        juge_revue(*pos, revue);
    }
};

// Pieces given away for nothing are blunders, whoever stood better before; the better
// line starts from the position of the move.
TEST(Revue, PiecesDonneesSontDesGaffes) {
    const struct {
        const char* pgn;
        int pli;  // the blunder, from 0
        const char* san;
    } cas[] = {
        // The queen for a bishop, into Legal's mate.
        {"1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0\n", 9, "Bxd1"},
        // A rook given to a pawn by the side a rook ahead.
        {"[FEN \"r3k3/8/8/8/8/8/1P6/4K3 b - - 0 1\"]\n\n1... Ra3 2. bxa3 *\n", 0, "Ra3"},
        // The queen takes a pawn the knight defends.
        {"1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Nxe5 *\n", 4, "Qxe5+"},
    };
    for (const auto& c : cas) {
        Revue r(c.pgn);
        ASSERT_GT(static_cast<int>(r.revue.coups.size()), c.pli) << c.pgn;
        const CoupRevu& coup = r.revue.coups[c.pli];
        EXPECT_EQ(coup.san, c.san);
        EXPECT_EQ(coup.jugement, Jugement::gaffe) << c.pgn;
        EXPECT_FALSE(coup.ligne_san.empty());
        EXPECT_NE(coup.meilleur_san, coup.san);
    }
}

// A lone legal move into mate shows the mate, as the search would after it.
TEST(Revue, CoupForceVersLeMat) {
    Revue r("1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0\n");
    const PositionRevue& apres_echec = r.revue.positions[11];  // Black to move, Ke7 forced
    EXPECT_TRUE(apres_echec.r.mat);
    EXPECT_EQ(apres_echec.r.valeur, -1);
    const PositionRevue& fin = r.revue.positions.back();
    EXPECT_TRUE(fin.r.sans_coup && fin.r.mat);
    EXPECT_NE(pgn_annote(r.revue).find("6. Bxf7+ { [%eval #1] }"), std::string::npos) << pgn_annote(r.revue);
}

// Playing the engine's own move costs nothing and is never judged.
TEST(Revue, LeMeilleurCoupNeCouteRien) {
    Revue r("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n");
    for (const CoupRevu& c : r.revue.coups) {
        if (c.meilleur && depart(c.meilleur) == depart(c.coup) && arrivee(c.meilleur) == arrivee(c.coup)) {
            EXPECT_EQ(c.perte_esperance, 0);
            EXPECT_EQ(c.precision, 100.0);
        }
        EXPECT_NE(c.jugement, Jugement::gaffe) << c.san;
    }
}

}  // namespace
