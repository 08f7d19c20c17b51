// The game review's judgement: the win/draw/loss model's shape, the public accuracy
// formula at known points, and a real review of short games by the in-process search.
#include "tools/analyse_moteur.h"
#include "tools/analyse_revue.h"
#include "uci/wdl.h"

#include "book/pgn.h"
#include "book/san.h"
#include "board/cles.h"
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

// At every material, not only three: a width or a draw rate that moves with the material
// can bend the curve at one end of the range.
TEST(ModeleWdl, MonotoneAToutMateriel) {
    for (int materiel = 0; materiel <= MATERIEL_WDL_MAX; materiel++) {
        Wdl avant = wdl_du_score(-4000, materiel);
        for (int cp = -3990; cp <= 4000; cp += 10) {
            const Wdl w = wdl_du_score(cp, materiel);
            EXPECT_GE(w.gain, avant.gain) << cp << " " << materiel;
            EXPECT_LE(w.perte, avant.perte) << cp << " " << materiel;
            EXPECT_GE(w.gain, 0);
            EXPECT_GE(w.perte, 0);
            EXPECT_GE(w.nulle, 0);
            EXPECT_EQ(w.gain + w.nulle + w.perte, 1000);
            // The draw is likeliest at an even score (to a per mille: win and loss are
            // rounded each, the draw is what is left).
            EXPECT_LE(w.nulle, wdl_du_score(0, materiel).nulle + 1) << cp << " " << materiel;
            avant = w;
        }
    }
}

// Points of the fitted model as tests/match/wdl_ajuste.py prints them (fit): a constant
// mistyped or a term dropped here moves them.
TEST(ModeleWdl, PointsDeLAjustement) {
    struct Cas {
        int cp, materiel;
        Wdl attendu;
    };
    const Cas cas[] = {
        // cp, material, win draw loss
        {0, 8, {225, 550, 225}},   {0, 40, {367, 266, 367}},   {0, 78, {461, 78, 461}},     {30, 40, {409, 261, 330}},
        {100, 8, {319, 525, 156}}, {100, 78, {632, 61, 307}},  {250, 40, {729, 150, 121}},  {600, 8, {722, 268, 10}},
        {600, 78, {984, 3, 13}},   {-150, 8, {126, 503, 371}}, {-150, 40, {202, 205, 593}}, {2000, 8, {987, 13, 0}},
    };
    for (const Cas& c : cas) {
        const Wdl w = wdl_du_score(c.cp, c.materiel);
        EXPECT_NEAR(w.gain, c.attendu.gain, 1) << c.cp << " cp, material " << c.materiel;
        EXPECT_NEAR(w.nulle, c.attendu.nulle, 1) << c.cp << " cp, material " << c.materiel;
        EXPECT_NEAR(w.perte, c.attendu.perte, 1) << c.cp << " cp, material " << c.materiel;
    }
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
            revue.positions[i].r = cherche_position_partie(revue.fen, coups, static_cast<int>(i), revue.echecs960);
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
        // Already lost by seven pawns and more, a move into mate that leaves a rook or the
        // queen to be taken (from games of our match script against Stockfish).
        {"[FEN \"r2q1b1r/1pNbkpp1/P3pn1p/n2p4/3P1B2/P2B1N2/2P2PPP/RQ2R1K1 b - - 6 16\"]\n\n16... bxa6 17. Qb4# 1-0\n",
         0, "bxa6"},
        {"[FEN \"rn6/pN2kpp1/1pp1q3/3n2Q1/8/8/PP1K1PPP/R1B1R3 b - - 2 18\"]\n\n18... Kf8 19. Qd8+ Qe8 20. Rxe8# 1-0\n",
         0, "Kf8"},
        // A rook left to a pawn in a game lost by nineteen pawns; and a rook left to a
        // knight's fork that one move would have saved, which the win chances alone call an
        // inaccuracy (from the same games).
        {"[FEN \"3r2k1/5pp1/2R4p/8/p7/1p1B3P/5p2/2K4b w - - 0 38\"]\n\n38. Rc2 bxc2 0-1\n", 0, "Rc2"},
        {"[FEN \"r6r/pppk2pp/4bp2/4p3/2P5/3PRN2/PPn2PPP/RN4K1 w - - 1 16\"]\n\n16. Nc3 Nxa1 *\n", 0, "Nc3"},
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

// A game past what the engine's record holds restarts it at ply 376 of the review's
// replay. A pawn move of each side every 78 plies, knights out and back between them:
// from the last pawn move (ply 314) the position comes back every four plies, at 374
// and again at 378, just after the restart, which must keep what came before.
TEST(Revue, RepetitionAcrossTheRecordsRestart) {
    Revue pret("1. e4 e5 *\n");
    const char* pions[][2] = {{"a2a3", "a7a6"}, {"b2b3", "b7b6"}, {"c2c3", "c7c6"},
                              {"d2d3", "d7d6"}, {"g2g3", "g7g6"}};
    const char* cavaliers[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string pgn;
    int plis = 0;
    for (int b = 0; plis < 378; b++) {
        for (const char* c : pions[b]) pgn += std::string(" ") + c, plis++;
        for (int i = 0; i < 76 && plis < 378; i++) pgn += std::string(" ") + cavaliers[i % 4], plis++;
    }
    const std::string chemin = testing::TempDir() + "revue_longue.pgn";
    std::FILE* f = std::fopen(chemin.c_str(), "w");
    std::fputs(("[Event \"long\"]\n\n" + pgn + " *\n").c_str(), f);
    std::fclose(f);
    LecteurPgn lecteur;
    ASSERT_TRUE(ouvre_pgn(lecteur, chemin.c_str()));
    PartiePgn p;
    ASSERT_TRUE(lit_partie_pgn(*pret.pos, lecteur, p, 400));
    ferme_pgn(lecteur);
    ASSERT_TRUE(p.lisible) << p.erreur;
    ASSERT_EQ(p.coups.size(), 378u);
    cherche_position_partie("", p.coups, 378);
    const std::uint64_t cle = cle_plateau(partie.courante.cases);
    EXPECT_EQ(partie.nb_coups, 378 - 314);
    EXPECT_EQ(partie.cles[partie.nb_coups], cle);
    EXPECT_EQ(repetitions(partie.cles, cle, partie.nb_coups - 4, partie.courante.dernier_irreversible, 2), 2);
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

// Chess960 games: told by their Variant tag or by a FEN whose castling field names files.
// Castling is read and written as O-O / O-O-O, the search answers with it, and the
// annotated game keeps what a reader needs to replay it.
TEST(Revue, PartiesChess960) {
    // White's king c1 with rooks b1 and g1: O-O-O leaves the king on c1 and the rook on d1.
    const char* suite = "1. c3 c6 2. Bc2 Bc7 3. O-O-O O-O-O 4. Kb1 *\n";
    const struct {
        const char* tags;
        const char* variante;  // the Variant tag written: the input's, or the one the review adds
    } cas[] = {
        {"[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1\"]\n",
         "Chess960"},
        // Shredder-FEN alone says Chess960.
        {"[FEN \"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1\"]\n", "Chess960"},
        // X-FEN: K and Q name the outermost rooks once the variant is known.
        {"[Variant \"chess 960\"]\n[FEN \"nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq - 0 1\"]\n", "chess 960"},
    };
    for (const auto& c : cas) {
        Revue r(std::string(c.tags) + "\n" + suite);
        ASSERT_EQ(r.revue.coups.size(), 7u) << c.tags << r.revue.arret;
        EXPECT_TRUE(r.revue.echecs960);
        EXPECT_EQ(r.revue.coups[4].san, "O-O-O");
        EXPECT_EQ(r.revue.coups[5].san, "O-O-O");
        // Castled once: the king may not castle again.
        EXPECT_EQ(r.revue.coups[6].san, "Kb1");
        // After both long castlings: kings on c1/c8, rooks on d1/d8.
        EXPECT_EQ(r.revue.placements[6], "n1krbqrn/ppbppppp/2p5/8/8/2P5/PPBPPPPP/N1KRBQRN");
        for (std::size_t i = 0; i < r.revue.positions.size(); i++)
            EXPECT_FALSE(r.revue.positions[i].r.pv.empty() && !r.revue.positions[i].r.sans_coup) << i;
        const std::string pgn = pgn_annote(r.revue);
        EXPECT_NE(pgn.find("[FEN \"nrkbbqrn/"), std::string::npos) << pgn;
        EXPECT_NE(pgn.find("[SetUp \"1\"]"), std::string::npos) << pgn;
        EXPECT_NE(pgn.find("[Variant \"" + std::string(c.variante) + "\"]"), std::string::npos) << pgn;
        // The annotated game reads back to the same moves.
        Revue relue(pgn);
        ASSERT_EQ(relue.revue.coups.size(), r.revue.coups.size()) << relue.revue.arret;
        for (std::size_t i = 0; i < r.revue.coups.size(); i++)
            EXPECT_EQ(relue.revue.coups[i].coup, r.revue.coups[i].coup) << i;
    }
    // A standard game read next castles as standard chess again.
    Revue standard("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *\n");
    ASSERT_EQ(standard.revue.coups.size(), 7u) << standard.revue.arret;
    EXPECT_FALSE(standard.revue.echecs960);
    EXPECT_EQ(standard.revue.placements[7], "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1");
}

}  // namespace
