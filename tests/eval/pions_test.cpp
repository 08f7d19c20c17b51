// Pawn structure: per-pawn terms, passed pawns, outside passers, shelter damage
// and the two caches.
#include "position_test.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {
// Pawn-structure score of the position, computed afresh (not from a cache).
int structure(const char* fen) {
    place(fen);
    efface_hash_pions(fil);
    return evaluation_pions(fil);
}

constexpr std::uint8_t colonne_a = 0x80, colonne_b = 0x40, colonne_c = 0x20, colonne_d = 0x10, colonne_e = 0x08,
                       colonne_f = 0x04, colonne_h = 0x01;
}  // namespace

TEST(Pions, StructureScores) {
    struct Cas {
        const char* fen;
        int score;
        const char* pourquoi;
    };
    const Cas cas[] = {
        {"4k3/8/8/8/8/2P5/2P5/4K3 w - -", 6 + 9 - 3 - 3 - 21,
         "c2 and c3: table 6 and 9, each doubled -3, both isolated: 2 more than Black costs 21"},
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", 15 + 3 + 15, "d4 and e4: d4 gets phalange[3] = 3, e4 nothing"},
        {"4k3/8/8/1p1p4/3P4/2P5/8/4K3 w - -", 9 - 17 + 15 - (9 + 15) + 21,
         "c3 with nothing behind, attacked from b5 and d5 twice, undefended: backward, -17; "
         "black b5 and d5 isolated (2 more than White)"},
        {"4k3/8/8/1p1p4/3P4/2P5/3P4/4K3 w - -", 9 + 15 - 3 - 7 - 3 - (9 + 15) + 21,
         "d2 stands one rank behind c3: not backward; d2 and d4 doubled"},
        {"4k3/8/2p1p3/8/3PP3/8/8/4K3 w - -", 15 + 3 - 10 + 15 - (9 + 12) + 21,
         "d4: attackers c6 and e6, defender e4: -10 (no black pawn on the d-file); c6 and e6 isolated"},
        {"4k3/3p4/2p1p3/8/3PP3/8/8/4K3 w - -", 15 + 3 + 15 - (9 + 12 - 7),
         "with a black pawn on d7 the backward d4 is weak but not penalised; d7 props c6 and e6"},
    };
    for (const Cas& c : cas) EXPECT_EQ(structure(c.fen), c.score) << c.pourquoi;
}

TEST(Pions, WeakPassedAndPawnFiles) {
    structure("4k3/8/2p1p3/8/3PP3/8/8/4K3 w - -");
    EXPECT_EQ(fil.cache_pions.info_pions.faibles_blancs, colonne_d);
    EXPECT_EQ(fil.cache_pions.info_pions.faibles_noirs, colonne_c | colonne_e);
    EXPECT_EQ(fil.cache_pions.info_pions.colonnes_blancs, colonne_d | colonne_e);
    EXPECT_EQ(fil.cache_pions.info_pions.colonnes_noirs, colonne_c | colonne_e);
    EXPECT_EQ(fil.cache_pions.info_pions.passes_blancs, 0);
    EXPECT_EQ(fil.cache_pions.info_pions.passes_noirs, 0);

    structure("4k3/8/8/8/8/2P5/2P5/4K3 w - -");
    EXPECT_EQ(fil.cache_pions.info_pions.faibles_blancs, colonne_c);
    EXPECT_EQ(fil.cache_pions.info_pions.passes_blancs, colonne_c);

    structure("4k3/8/8/8/8/2P5/3P4/4K3 w - -");
    EXPECT_EQ(fil.cache_pions.info_pions.faibles_blancs, 0) << "c3 is supported from d2";
}

TEST(Pions, PassedPawnOnE6IsWorth170) {
    // e6 passed, blocked by a black rook on e7, supported by the king on d6 and
    // linked to f5; the g7 pawn keeps f5 from being passed.
    structure("r3k3/4r1p1/3KP3/5P2/8/8/8/8 w - -");
    ASSERT_EQ(fil.cache_pions.info_pions.passes_blancs, colonne_e);
    ASSERT_EQ(fil.cache_pions.info_pions.passes_noirs, 0);
    EXPECT_EQ(evaluation_pions_passes(fil), 128 - 48 + 50 + 20 + 20);
}

TEST(Pions, PassedPawnTerms) {
    struct Cas {
        const char* fen;
        int valeur;
        const char* pourquoi;
    };
    const Cas cas[] = {
        {"4k3/8/8/8/P7/8/8/4K3 w - -", 32, "a4: rank index 3"},
        {"4k3/8/8/8/8/p7/8/4K3 w - -", -128, "black a3: rank index 5 from Black's side"},
        {"4k3/8/8/P7/N7/8/8/4K3 w - -", 64, "a knight behind does not brake"},
        {"4k3/8/N7/P7/8/8/8/4K3 w - -", 64 - 32 / 2, "an own piece in front brakes by half"},
        {"4k3/8/n7/P7/8/8/8/4K3 w - -", 64 - 32, "an enemy piece in front brakes fully"},
        {"4k3/8/8/KP6/8/8/8/8 w - -", 64 + 10, "king beside on the same rank"},
        {"4k3/8/8/1P6/K7/8/8/8 w - -", 64, "king behind: no support"},
        {"4k3/8/8/8/8/8/1p6/3K4 b - -", -160, "black b2, its king far away"},
        {"8/8/8/8/8/8/1p6/2k2K2 b - -", -(160 + 100), "black b2, its king beside at rank 1"},
    };
    for (const Cas& c : cas) {
        structure(c.fen);
        EXPECT_EQ(evaluation_pions_passes(fil), c.valeur) << c.pourquoi;
    }
}

TEST(Pions, OutsidePasserTable) {
    initialise_moteur();
    EXPECT_EQ(pions_exterieurs[colonne_a][colonne_e | colonne_f | 0x03], 1);
    EXPECT_EQ(pions_exterieurs[colonne_a][colonne_b], 0) << "an enemy pawn one file away";
    EXPECT_EQ(pions_exterieurs[colonne_a][colonne_c], 1) << "two files away is enough";
    EXPECT_EQ(pions_exterieurs[colonne_a][colonne_a], 1) << "the enemy pawn on its own file does not count";
    EXPECT_EQ(pions_exterieurs[colonne_h][0], 1) << "an h-pawn is outside like an a-pawn";
    EXPECT_EQ(pions_exterieurs[colonne_h][colonne_h], 1);
    EXPECT_EQ(pions_exterieurs[colonne_d][0], 1) << "a lone passer counts once";
    EXPECT_EQ(pions_exterieurs[colonne_a | colonne_h][colonne_d | colonne_e], 2) << "both wings";
    EXPECT_EQ(pions_exterieurs[colonne_a | colonne_h][colonne_b | colonne_e], 1);
    EXPECT_EQ(pions_exterieurs[0][0], 0);
}

TEST(Pions, OutsidePasserFlagsAndBonus) {
    struct Cas {
        const char* fen;
        int drapeaux;
        int bonus;
        const char* pourquoi;
    };
    const Cas cas[] = {
        {"4k3/4ppp1/8/8/P7/8/5P2/4K3 w - -", 1, 96, "a4 outside, Black without pieces"},
        {"4k1n1/4ppp1/8/8/P7/8/5P2/4K3 w - -", 1, 48, "the same against one knight"},
        {"4k3/4ppp1/8/8/P7/8/8/4K3 w - -", 0, 0, "a lone pawn does not get flag 1"},
        {"4k3/3pp3/8/8/P6P/8/3P4/4K3 w - -", 2, 192, "passers on both wings: twice the bonus"},
        {"4k3/p3pp2/8/8/7P/8/5P2/4K3 w - -", 0, 0, "both sides have an outside passer: no flag"},
        {"4k3/4ppp1/8/p7/8/8/4PPP1/4K3 w - -", 4, -96, "Black's a-pawn, White without pieces"},
    };
    for (const Cas& c : cas) {
        structure(c.fen);
        if (fil.cache_pions.info_pions.passes_blancs | fil.cache_pions.info_pions.passes_noirs)
            evaluation_pions_passes(fil);
        EXPECT_EQ(fil.cache_pions.info_pions.exterieurs, c.drapeaux) << c.pourquoi;
        EXPECT_EQ(bonus_pions_exterieurs(fil), c.bonus) << c.pourquoi;
    }
}

TEST(Pions, ShelterDamage) {
    struct Cas {
        const char* fen;
        int dame_blanc, roi_blanc, dame_noir, roi_noir;
    };
    const Cas cas[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, 0, 0},
        // g3 one step up (+5); h-pawn gone on both sides (+10 no pawn, +6 open each)
        {"rnbqkbn1/ppppppp1/8/8/8/6P1/PPPPPP2/RNBQKBN1 w Qq -", 0, 5 + 10 + 6, 0, 10 + 6},
        // a4 two steps up (+5), b-pawn on b5, further up (+11), c-file empty of own pawns (+6)
        // (Black's c-, f-, g- and h-files have no White pawn in front: +4, +4, +6, +6)
        {"4k3/pppppppp/8/1P6/P7/8/8/4K3 w - -", 5 + 11 + 6, 10 + 14 + 6, 4, 4 + 6 + 6},
        // no pawn of either side on a wing: the most it can score, 46
        {"4k3/3ppppp/8/8/8/8/3PPPPP/4K3 w - -", 46, 0, 46, 0},
    };
    for (const Cas& c : cas) {
        structure(c.fen);
        EXPECT_EQ(fil.cache_pions.info_pions.abri_dame_blanc, c.dame_blanc) << c.fen;
        EXPECT_EQ(fil.cache_pions.info_pions.abri_roi_blanc, c.roi_blanc) << c.fen;
        EXPECT_EQ(fil.cache_pions.info_pions.abri_dame_noir, c.dame_noir) << c.fen;
        EXPECT_EQ(fil.cache_pions.info_pions.abri_roi_noir, c.roi_noir) << c.fen;
    }
}

TEST(Pions, LastResultAndPawnTable) {
    place("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    fil.cache_pions.appels_pions = fil.cache_pions.reprises_pions = fil.cache_pions.succes_table_pions = 0;
    int premier = evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    // place() cleared the table after the root preparation, but the last result
    // of the root survives: the root's own pawn key is answered from it.
    EXPECT_EQ(fil.cache_pions.appels_pions, 1);
    EXPECT_EQ(fil.cache_pions.reprises_pions, 1);
    // A knight move keeps the pawn key: the last result again, the table untouched.
    joue_coup(fil.pos, BLANC, 0, fait_coup(F3, G5, CAVALIER));
    evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 1);
    dejoue_coup(fil.pos, BLANC, 0, fait_coup(F3, G5, CAVALIER));
    EXPECT_EQ(fil.cache_pions.reprises_pions, 2);
    EXPECT_EQ(fil.cache_pions.succes_table_pions, 0);
    // A pawn move computes and stores. Back at the root, the last result is d3's and
    // the table was cleared, so the root is computed again; d3 then comes from the table.
    joue_coup(fil.pos, BLANC, 0, fait_coup(D2, D3, PION));
    evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 1);
    dejoue_coup(fil.pos, BLANC, 0, fait_coup(D2, D3, PION));
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), premier);
    joue_coup(fil.pos, BLANC, 0, fait_coup(D2, D3, PION));
    evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 1);  // now from the table
    dejoue_coup(fil.pos, BLANC, 0, fait_coup(D2, D3, PION));
    EXPECT_EQ(fil.cache_pions.appels_pions, 5);
    EXPECT_EQ(fil.cache_pions.reprises_pions, 2);
    EXPECT_EQ(fil.cache_pions.succes_table_pions, 1);
}
