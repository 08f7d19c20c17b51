// Search threads and MultiPV on real positions. Helper threads must leave the answer
// legal and the counts whole whatever the timing; several lines must come in the
// order Stockfish gives them.
#include "search/fils.h"

#include "board/generation.h"
#include "board/texte_coup.h"
#include "search/crochets.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "tests/commun/processus.h"
#include "tests/commun/racine.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::string texte(Coup m) {
    char t[8];
    return texte_coup(m, t);
}

// One search of `profondeur` plies from cleared tables, its output thrown away.
int cherche(const char* fen, int profondeur) {
    place_position(fen);
    prepare_profondeur_fixe(recherche_moteur, fil, profondeur);
    testing::internal::CaptureStdout();
    const int score = cherche_meilleur_coup(recherche_moteur, fil, partie);
    recherche_moteur.aides.attend();
    testing::internal::GetCapturedStdout();
    return score;
}

struct Fils : testing::Test {
    Crochets avant;
    void SetUp() override {
        demarre_une_fois();
        avant = recherche_moteur.crochets;
    }
    void TearDown() override {
        recherche_moteur.aides.fixe_nombre(1);
        option_multipv = 1;
        recherche_moteur.intervalle_lignes_ms = 1000;
        recherche_moteur.crochets = avant;
    }
};

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
};

// With 2 and 4 threads: a legal answer (Stockfish's list), the nodes of every thread,
// and the same pool of helpers from one search to the next, across a Hash change.
TEST_F(Fils, AnswersAreLegalAndNodesCountEveryThread) {
    for (int n : {2, 4}) {
        recherche_moteur.aides.fixe_nombre(n);
        ASSERT_EQ(recherche_moteur.aides.nombre_fils(), n);
        std::int64_t noeuds_des_aides = 0;
        for (const char* fen : positions) {
            cherche(fen, 6);
            const auto legaux = coups_legaux_stockfish(std::string("fen ") + fen);
            ASSERT_FALSE(legaux.empty()) << "Stockfish gave no move list";
            EXPECT_NE(std::find(legaux.begin(), legaux.end(), texte(fil.rech.pv[0][0])), legaux.end())
                << n << " threads: " << texte(fil.rech.pv[0][0]) << " in " << fen;
            ASSERT_GE(noeuds_total(fil), static_cast<std::int64_t>(fil.compteurs.noeuds));
            noeuds_des_aides += noeuds_total(fil) - fil.compteurs.noeuds;
        }
        // A loaded machine may not run a helper before a short search ends: longer ones
        // then, until a helper has had the time to count its nodes.
        for (int profondeur = 8; noeuds_des_aides == 0 && profondeur <= 14; profondeur += 2) {
            cherche(positions[1], profondeur);
            noeuds_des_aides += noeuds_total(fil) - fil.compteurs.noeuds;
        }
        EXPECT_GT(noeuds_des_aides, 0) << "the helpers searched too";
        alloue_hash(std::int64_t(2) << 20);  // while they wait
        efface_hash();
    }
    alloue_hash(std::int64_t(1) << 20);
}

// Whichever thread finishes the depth first gives the answer: the line is then a
// helper's, so every move of it must be legal in turn (Stockfish's lists), from this
// search's root and not an earlier one's, and the depth is never short of the one asked.
TEST_F(Fils, TheAnswerLineIsLegalWhicheverThreadFinishedFirst) {
    for (int n : {2, 4}) {
        recherche_moteur.aides.fixe_nombre(n);
        for (int profondeur : {1, 6}) {
            for (const char* fen : positions) {
                cherche(fen, profondeur);
                EXPECT_GE(recherche_moteur.profondeur_terminee, profondeur) << n << " threads: " << fen;
                std::string suite = std::string("fen ") + fen;
                ASSERT_GE(fil.rech.longueur_pv[0], 1) << fen;
                for (int i = 0; i < fil.rech.longueur_pv[0] && i < 8 && fil.rech.pv[0][i] != 0; i++) {
                    const std::string coup = texte(fil.rech.pv[0][i]);
                    const auto legaux = coups_legaux_stockfish(suite);
                    ASSERT_NE(std::find(legaux.begin(), legaux.end(), coup), legaux.end())
                        << n << " threads, depth " << profondeur << ": move " << i + 1 << " " << coup << " after "
                        << suite;
                    suite += (i == 0 ? " moves " : " ") + coup;
                }
            }
        }
    }
}

// The helpers find the mate the main thread reports, and a stop ends them all.
TEST_F(Fils, MateFoundWithHelpers) {
    recherche_moteur.aides.fixe_nombre(4);
    EXPECT_EQ(cherche("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 5), MAT - 1);
    EXPECT_EQ(texte(fil.rech.pv[0][0]), "d1d8");
}

TEST_F(Fils, OneThreadAgainIsTheSameSearch) {
    cherche(positions[1], 6);
    const std::int64_t seul = noeuds_total(fil);
    recherche_moteur.aides.fixe_nombre(3);
    cherche(positions[1], 6);
    recherche_moteur.aides.fixe_nombre(1);
    cherche(positions[1], 6);
    EXPECT_EQ(noeuds_total(fil), seul) << "no helper left behind, nothing of theirs counted";
}

// MultiPV: the lines in Stockfish's order (depth 12 to 16, MultiPV 4), best first.
struct CasLignes {
    const char* fen;
    int lignes;
    std::set<std::string> premiers;  // the moves of the first lines, in any order among them
    int mats;                        // how many of the lines are mates in one
    int ecart;                       // the last of `premiers` beats the next line by this much
};

TEST_F(Fils, MultiPvLinesInStockfishsOrder) {
    const CasLignes cas[] = {
        // Four mates in one (Stockfish: mate 1 four times), then the queen's other moves.
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", 5, {"f7g7", "f7h7", "f7e8", "f7f8"}, 4, 0},
        // One mate on the back rank (Stockfish: mate 1, then +6.32 and +6.31).
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, {"d1d8"}, 1, 0},
        // The pawn takes the queen (Stockfish: +6.26, then +1.08 and +1.01).
        {"rnb1kbnr/pppp1ppp/8/4p3/5P1q/6P1/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, {"g3h4"}, 0, 300},
    };
    for (const CasLignes& c : cas) {
        option_multipv = c.lignes;
        const int score = cherche(c.fen, 5);
        ASSERT_EQ(recherche_moteur.nombre_lignes, c.lignes) << c.fen;
        std::set<std::string> vus;
        for (int i = 0; i < c.lignes; i++) {
            const LigneMultiple& l = recherche_moteur.lignes_multiples[i];
            ASSERT_GT(l.longueur, 0) << c.fen << " line " << i + 1;
            EXPECT_EQ(l.profondeur, recherche_moteur.profondeur_terminee) << "lines of one iteration (a mate ends it early)";
            vus.insert(texte(l.coups[0]));
            if (i > 0) {
                EXPECT_LE(l.score, recherche_moteur.lignes_multiples[i - 1].score) << "best first: " << c.fen;
            }
            const bool premier = i < int(c.premiers.size());
            if (premier) {
                EXPECT_TRUE(c.premiers.count(texte(l.coups[0]))) << texte(l.coups[0]) << " in " << c.fen;
            }
            EXPECT_EQ(l.score == MAT - 1, i < c.mats) << c.fen << " line " << i + 1;
        }
        EXPECT_EQ(int(vus.size()), c.lignes) << "one root move per line: " << c.fen;
        const int k = int(c.premiers.size());
        EXPECT_GE(recherche_moteur.lignes_multiples[k - 1].score - recherche_moteur.lignes_multiples[k].score, c.ecart) << c.fen;
        EXPECT_EQ(fil.rech.pv[0][0], recherche_moteur.lignes_multiples[0].coups[0]) << "the answer is the first line's move";
        EXPECT_EQ(score, recherche_moteur.lignes_multiples[0].score);
    }
}

// One line ends the search as soon as it is a mate; with several, a mate in the first
// leaves the others deepening to the limit, until every line is a mate too.
TEST_F(Fils, MultiPvMateEndsTheSearchOnlyWhenEveryLineIsOne) {
    struct {
        const char* fen;
        int lignes;
        int profondeur;  // the last iteration completed, with a limit of 6
        int mats;        // lines that are mates
    } cas[] = {
        // Mate in two (Nf6+ gxf6 Bxf7#); Stockfish's next lines: Nxf7 -5.4, Bxe7 -6.4.
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 1, 1, 1},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 3, 6, 1},
        // Four mates in one: four lines, four mates, nothing left to resolve.
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", 4, 1, 4},
        // One mate on the back rank, then two lines a rook up (Stockfish: +6.32, +6.31).
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, 6, 1},
    };
    for (const auto& c : cas) {
        option_multipv = c.lignes;
        const int score = cherche(c.fen, 6);
        EXPECT_GT(score, SEUIL_MAT) << c.fen;
        EXPECT_EQ(recherche_moteur.profondeur_terminee, c.profondeur) << c.fen << ", " << c.lignes << " lines";
        if (c.lignes == 1) continue;
        int mats = 0;
        for (int i = 0; i < c.lignes; i++) {
            EXPECT_EQ(recherche_moteur.lignes_multiples[i].profondeur, c.profondeur) << c.fen << " line " << i + 1;
            mats += recherche_moteur.lignes_multiples[i].score > SEUIL_MAT;
        }
        EXPECT_EQ(mats, c.mats) << c.fen;
    }
}

// More lines than moves: one line per legal move.
TEST_F(Fils, MultiPvNoMoreLinesThanMoves) {
    option_multipv = 10;
    cherche("7k/8/5K2/8/8/8/8/1R6 b - - 0 1", 4);  // Kg8 and Kh7 only
    ASSERT_EQ(fil.racine.nombre_coups_racine, 2);
    EXPECT_EQ(recherche_moteur.nombre_lignes, 2);
    EXPECT_GT(recherche_moteur.lignes_multiples[1].longueur, 0);
}

// MultiPV and helper threads together: the main thread's lines, helpers searching alongside.
TEST_F(Fils, MultiPvWithThreads) {
    recherche_moteur.aides.fixe_nombre(2);
    option_multipv = 3;
    cherche("rnb1kbnr/pppp1ppp/8/4p3/5P1q/6P1/PPPPP2P/RNBQKBNR w KQkq - 1 3", 5);
    EXPECT_EQ(texte(recherche_moteur.lignes_multiples[0].coups[0]), "g3h4");
    EXPECT_EQ(fil.rech.pv[0][0], recherche_moteur.lignes_multiples[0].coups[0]);
}

// What the search printed, one entry per set of lines.
std::vector<std::vector<LigneMultiple>> impressions;

void note_impression(const Fil&, const LigneMultiple* lignes, int nombre) {
    impressions.emplace_back(lignes, lignes + nombre);
}

// A long iteration shows each line as it is found, the other moves at the depth before:
// with no interval, a set of lines after every line; with an interval longer than the
// search, a set after each iteration only. Every set has one line per move, this depth's
// lines first, and the last set is the search's (shown as its iteration ended, not twice).
TEST_F(Fils, MultiPvShowsLinesAsTheyAreFound) {
    recherche_moteur.crochets.affiche_lignes = note_impression;
    option_multipv = 3;
    const int profondeur = 6;
    // Not the default interval: a slow build may take longer than that.
    for (int intervalle : {1000000, 0}) {
        impressions.clear();
        recherche_moteur.intervalle_lignes_ms = intervalle;
        cherche(positions[3], profondeur);
        ASSERT_EQ(recherche_moteur.profondeur_terminee, profondeur);
        const std::size_t attendues = intervalle == 0 ? 3 * profondeur : profondeur;
        ASSERT_EQ(impressions.size(), attendues) << "interval " << intervalle;
        for (std::size_t k = 0; k < impressions.size(); k++) {
            const std::vector<LigneMultiple>& lignes = impressions[k];
            ASSERT_EQ(lignes.size(), 3u);
            const int faites = intervalle == 0 ? int(k % 3) + 1 : 3;  // lines of this depth
            const int d = intervalle == 0 ? int(k / 3) + 1 : int(k) + 1;
            std::set<Coup> premiers;
            for (int i = 0; i < 3; i++) {
                const LigneMultiple& l = lignes[i];
                if (d == 1 && i >= faites) {
                    EXPECT_EQ(l.longueur, 0) << "no depth before the first";
                    continue;
                }
                ASSERT_GT(l.longueur, 0) << "set " << k << " line " << i + 1;
                premiers.insert(l.coups[0] & MASQUE_SANS_ECHEC);
                if (k + 1 < impressions.size()) {
                    EXPECT_EQ(l.profondeur, i < faites ? d : d - 1) << "set " << k << " line " << i + 1;
                }
            }
            EXPECT_EQ(premiers.size(), std::size_t(d == 1 ? faites : 3)) << "one line per move, set " << k;
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(impressions.back()[i].coups[0], recherche_moteur.lignes_multiples[i].coups[0]);
            EXPECT_EQ(impressions.back()[i].profondeur, profondeur);
        }
    }
}

// Each line is searched without the moves of the lines before it, so a later line can
// find a better score than an earlier one of the same depth: here the third line of
// depth 4 scores above the second. Whatever order they come in, an iteration's lines are
// shown best first, and the answer is the best line's move.
TEST_F(Fils, MultiPvSortsLinesFoundOutOfOrder) {
    recherche_moteur.crochets.affiche_lignes = note_impression;
    recherche_moteur.intervalle_lignes_ms = 0;  // a set of lines after every line found
    option_multipv = 4;
    impressions.clear();
    cherche(positions[3], 6);
    int desordres = 0, iterations = 0;
    for (const std::vector<LigneMultiple>& lignes : impressions) {
        const int d = lignes[0].profondeur;
        int faites = 0;  // this depth's lines come first, in the order found until the last
        while (faites < 4 && lignes[faites].profondeur == d) faites++;
        for (int i = 1; i < faites; i++) {
            if (faites < 4)
                desordres += lignes[i].score > lignes[i - 1].score;
            else
                EXPECT_GE(lignes[i - 1].score, lignes[i].score) << "depth " << d << " line " << i + 1;
        }
        iterations += faites == 4;
    }
    EXPECT_GT(desordres, 0) << "no line found out of order any more: the test needs another position";
    EXPECT_GE(iterations, 6);
    EXPECT_EQ(fil.rech.pv[0][0], recherche_moteur.lignes_multiples[0].coups[0]);
    for (int i = 1; i < 4; i++) EXPECT_GE(recherche_moteur.lignes_multiples[i - 1].score, recherche_moteur.lignes_multiples[i].score);
}

}  // namespace
