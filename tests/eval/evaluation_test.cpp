// The driver: dead draws, the minor-piece imbalance, the lazy exits, tempo,
// the margin and the game phase.
#include "position_test.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(Evaluation, DeadDrawsScoreZeroBeforeAnyCounter) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/3NK3 w - -", "4k3/8/8/8/8/8/8/3BK3 b - -",
                            "3nk3/8/8/8/8/8/8/4K3 w - -", "3bk3/8/8/8/8/8/8/4K3 b - -"}) {
        place(fen);
        fil.eval.compteur_evaluations = 0;
        EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), 0) << fen;
        EXPECT_EQ(evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 0), 0) << fen;
        EXPECT_EQ(fil.eval.compteur_evaluations, 0) << fen;
    }
}

TEST(Evaluation, TwoKnightsOrAMinorAgainstAMinorAreNotDeadDraws) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/2NNK3 w - -", "3nk3/8/8/8/8/8/8/3NK3 w - -"}) {
        place(fen);
        fil.eval.compteur_evaluations = 0;
        evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
        EXPECT_EQ(fil.eval.compteur_evaluations, 1) << fen;
    }
}

TEST(Evaluation, MinorPieceImbalance) {
    struct Cas {
        const char* fen;
        int materiel_blanc;  // M from White's side, imbalance included
    };
    const Cas cas[] = {
        // a knight against three pawns, rooks and queens equal: 300 - 300 + 100
        {"r2qk3/pppppppp/8/8/8/8/PPPPP3/R2QK1N1 w - -", 100},
        // a rook against bishop and knight (heavy units differ by 1, minors by 2): 500 - 600 - 100
        {"2b1kn2/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - -", -200},
        // a rook against one minor and two pawns: no imbalance
        {"2b1k3/pppppppp/8/8/8/8/PPPPPP2/R3K3 w - -", 0},
        // a queen and three knights against nothing: heavy units differ by 2, minors by 3
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/1N1QK1NN w - -", 900 + 900 + 100},
        // the same with a queen and a rook: heavy units differ by 3, no imbalance
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK1NN w - -", 1400 + 900},
        // equal minors: nothing
        {"1n2k3/pppppppp/8/8/8/8/PPPPPPPP/4KB2 w - -", 0},
        // one minor more with equal heavy pieces, for either side
        {"1n2kb2/pppppppp/8/8/8/8/PPPPPPPP/4KB2 w - -", -300 - 100},
    };
    for (const Cas& c : cas) {
        place(c.fen);
        EXPECT_EQ(materiel_vu_par(BLANC), c.materiel_blanc) << c.fen;
        EXPECT_EQ(materiel_vu_par(NOIR), -c.materiel_blanc) << c.fen;
    }
}

TEST(Evaluation, FirstLazyExitReturnsMaterialMinusMarginWithoutCounting) {
    place("4k3/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - -");
    fil.eval.compteur_evaluations = 0;
    fil.eval.marge_paresseuse = 250;
    EXPECT_EQ(evaluation(fil, BLANC, -100, 0, 0), 900 - 250);
    EXPECT_EQ(evaluation(fil, NOIR, 0, 100, 0), -900 + 250);  // far below alpha: -M + margin
    EXPECT_EQ(fil.eval.compteur_evaluations, 0);
    // Within the margin the evaluation goes on and counts.
    EXPECT_NE(evaluation(fil, BLANC, 600, 800, 0), 900 - 250);
    EXPECT_EQ(fil.eval.compteur_evaluations, 1);
}

TEST(Evaluation, SecondLazyExitSkipsTheBoardWalk) {
    place("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    int complet = evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    // M = 0: with a wide margin the first exit lets a window of 600-700 through,
    // and M + P before the pieces, far below 600 - 200, leaves at the second.
    fil.eval.marge_paresseuse = 1000;
    fil.eval.sorties_rapides = 0;
    fil.eval.compteur_evaluations = 0;
    int rapide = evaluation(fil, BLANC, 600, 700, 0);
    EXPECT_EQ(fil.eval.compteur_evaluations, 1);
    EXPECT_EQ(fil.eval.sorties_rapides, 1);
    EXPECT_LT(rapide, 400);
    EXPECT_NE(rapide, complet);  // no pieces, bishops or tempo in it
    EXPECT_EQ(fil.eval.marge_paresseuse, 1000);
}

TEST(Evaluation, TempoMakesBothSidesSumToTenOutsideTheEndgame) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
        place(fen);
        ASSERT_NE(fil.racine_eval.phase_jeu, FINALE);
        EXPECT_EQ(
            evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0) + evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 0),
            10)
            << fen;
    }
    place("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -");
    ASSERT_EQ(fil.racine_eval.phase_jeu, FINALE);
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0) + evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 0),
              0);
}

TEST(Evaluation, MarginGrowsToTheLargestPositionalSumOfTheSearch) {
    // Two far-advanced connected passers: a positional sum well above 200.
    place("6k1/1P6/2P5/1K6/8/8/8/8 w - -");
    ASSERT_EQ(fil.eval.marge_paresseuse, 200);
    int score = evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    int p = score - materiel_vu_par(BLANC);
    ASSERT_GT(p, 200);
    EXPECT_EQ(fil.eval.marge_paresseuse, p);
    // A quieter position later in the same search does not shrink it.
    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    fil.eval.marge_paresseuse = p;
    evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    EXPECT_EQ(fil.eval.marge_paresseuse, p);
}

TEST(Evaluation, PhaseRule) {
    struct Cas {
        const char* fen;
        int plies;
        int phase;
    };
    const Cas cas[] = {
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 19, OUVERTURE},  // no right left, but early
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 20, MILIEU},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K -", 25, OUVERTURE},   // the side to move may castle
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w k -", 25, MILIEU},      // only the other side may
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b k -", 25, OUVERTURE},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", 40, MILIEU},
        // a queen and a rook (15 units) against a queen and a bishop (13): the ending
        {"3qkb2/pppppppp/8/8/8/8/PPPPPPPP/3QK2R w K -", 0, FINALE},
        {"3qkr2/pppppppp/8/8/8/8/PPPPPPPP/3QK2R w K -", 0, OUVERTURE},
    };
    for (const Cas& c : cas) {
        place(c.fen, c.plies);
        EXPECT_EQ(fil.racine_eval.phase_jeu, c.phase) << c.fen << " after " << c.plies << " plies";
    }
}

TEST(Evaluation, RootPreparationCountsAndRootMaterial) {
    place("3qkr2/ppp5/8/8/8/8/PPPPP3/1N1QK2R w K -");
    EXPECT_EQ(fil.pos.nb_pions_blancs, 5);
    EXPECT_EQ(fil.pos.nb_pions_noirs, 3);
    EXPECT_EQ(fil.pos.unites_blanc, 3 + 10 + 5);
    EXPECT_EQ(fil.pos.unites_noir, 10 + 5);
    // On this scale a queen counts 1000.
    EXPECT_EQ(fil.racine_eval.materiel_racine, (18 - 15 + 5 - 3) * 100);
}

TEST(Evaluation, PhaseChangeClearsThePawnTable) {
    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0);
    // Leave a pawn-table entry behind for the structure after e2-e4.
    joue_coup(fil.pos, BLANC, 0, fait_coup(E2, E4, PION));
    std::uint32_t cle = fil.pos.cle_pions;
    evaluation(fil, NOIR, FENETRE_MIN, FENETRE_MAX, 1);
    dejoue_coup(fil.pos, BLANC, 0, fait_coup(E2, E4, PION));
    const InfoPions& entree = fil.cache_pions.table_hash_pions[cle & (TAILLE_HASH_PIONS - 1)];
    ASSERT_EQ(entree.cle, cle);

    fil.pos.indice_historique = 10;  // same phase: the entry stays
    prepare_evaluation(fil);
    EXPECT_EQ(entree.cle, cle);
    fil.pos.indice_historique = 60;  // the middle game now: the table is cleared
    prepare_evaluation(fil);
    ASSERT_EQ(fil.racine_eval.phase_jeu, MILIEU);
    EXPECT_EQ(entree.cle, 0u);
}

TEST(Evaluation, PawnlessPositionDoesNotLeaveAStaleLastPawnResult) {
    // After a pawnless evaluation, the same pawns coming back must be scored again,
    // not read as the zeroed pawnless information.
    place("4k3/8/8/8/8/8/4P3/R3K3 w - -");
    int avec_pion = evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    fil.pos.plateau[E2] = 0;
    recalcule_position(fil.pos);
    fil.pos.nb_pions_blancs = 0;
    evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0);
    fil.pos.plateau[E2] = PION;
    recalcule_position(fil.pos);
    fil.pos.nb_pions_blancs = 1;
    EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 0), avec_pion);
}

namespace {
// Evaluation with the pawn caches and the evaluation cache out of the way.
int evaluation_sans_cache(int camp, int ply) {
    efface_hash_pions(fil);
    efface_cache_evaluation(fil);
    fil.cache_pions.derniere_cle_pions = ~fil.pos.cle_pions;
    return evaluation(fil, camp, FENETRE_MIN, FENETRE_MAX, ply);
}

unsigned graine = 12345;
unsigned hasard() { return graine = graine * 1103515245u + 12345u, graine >> 16; }

// Plays a legal move of camp drawn at random at `ply` and returns it; 0 when it has none.
Coup joue_au_hasard(int camp, int ply) {
    if (ply == 0) fil.pos.debut_coups[0] = 0;
    const int debut = fil.pos.debut_coups[ply];
    const int fin = genere_coups(fil.pos, camp, ply);
    Coup legaux[256];
    int n = 0;
    for (int i = debut; i < fin && n < 256; i++) {
        joue_coup(fil.pos, camp, ply, fil.pos.pile_coups[i]);
        if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) legaux[n++] = fil.pos.pile_coups[i];
        dejoue_coup(fil.pos, camp, ply, fil.pos.pile_coups[i]);
    }
    if (n == 0) return 0;
    const Coup m = legaux[hasard() % n];
    joue_coup(fil.pos, camp, ply, m);
    return m;
}
}  // namespace

TEST(Evaluation, CachesNeverChangeTheScore) {
    // Random games from a few roots: at every node the score through the caches,
    // kept up by make and unmake, equals the score computed from nothing.
    const char* racines[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    };
    int noeuds = 0;
    for (const char* fen : racines) {
        for (int partie_no = 0; partie_no < 6; partie_no++) {
            place(fen);
            int camp = partie.courante.trait;
            Coup joues[40];
            int ply = 0;
            for (; ply < 40; ply++) {
                joues[ply] = joue_au_hasard(camp, ply);
                if (joues[ply] == 0) break;
                camp ^= 1;
                int avec = evaluation(fil, camp, FENETRE_MIN, FENETRE_MAX, ply + 1);
                ASSERT_EQ(avec, evaluation_sans_cache(camp, ply + 1)) << fen << " game " << partie_no << " ply " << ply;
                // And once more through the last result, as a sibling would.
                ASSERT_EQ(evaluation(fil, camp, FENETRE_MIN, FENETRE_MAX, ply + 1), avec);
                noeuds++;
            }
            while (ply-- > 0) {
                camp ^= 1;
                dejoue_coup(fil.pos, camp, ply, joues[ply]);
            }
            EXPECT_EQ(fil.pos.cle_position, partie.cles[partie.nb_coups]);
        }
    }
    EXPECT_GT(noeuds, 500);
}

namespace {
// What an evaluation leaves behind for the next one and for the search's statistics.
struct Traces {
    int score, marge, compteur, rapides, danger_blanc, danger_noir;
    int nb[2][4];
    std::int64_t appels_pions, reprises_pions;
    bool operator==(const Traces&) const = default;
};

Traces evalue(int camp, int alpha, int beta, int ply) {
    Traces t{};
    t.score = evaluation(fil, camp, alpha, beta, ply);
    t.marge = fil.eval.marge_paresseuse;
    t.compteur = int(fil.eval.compteur_evaluations);
    t.rapides = int(fil.eval.sorties_rapides);
    t.danger_blanc = fil.eval.danger_roi_blanc;
    t.danger_noir = fil.eval.danger_roi_noir;
    for (int c = 0; c < 2; c++) {
        t.nb[c][0] = fil.eval.nb_cavaliers[c], t.nb[c][1] = fil.eval.nb_fous[c];
        t.nb[c][2] = fil.eval.nb_tours[c], t.nb[c][3] = fil.eval.nb_dames[c];
    }
    t.appels_pions = fil.cache_pions.appels_pions;
    t.reprises_pions = fil.cache_pions.reprises_pions;
    return t;
}

std::string decrit(const Traces& t) {
    return "score " + std::to_string(t.score) + " margin " + std::to_string(t.marge) + " counted " +
           std::to_string(t.compteur) + " quick " + std::to_string(t.rapides) + " danger " +
           std::to_string(t.danger_blanc) + "/" + std::to_string(t.danger_noir);
}
}  // namespace

TEST(Evaluation, CachedEvaluationLeavesWhatAFreshOneLeaves) {
    // Random games; at each node a run of windows, wide and narrow around the score, so
    // that the lazy exits are taken in every order: the first time a position is met, the
    // board walk skipped at the second exit and done later, then replayed. Each call
    // through the cache must return and leave exactly what the same call leaves with
    // every cache emptied first, from the same state.
    const char* racines[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "6k1/1P3pp1/2P5/1K6/8/8/5PPP/3r2R1 w - -",
    };
    graine = 777;
    int noeuds = 0, sorties_rapides = 0, completes = 0;
    for (const char* fen : racines) {
        for (int partie_no = 0; partie_no < 3; partie_no++) {
            place(fen);
            fil.eval.compteur_evaluations = fil.eval.sorties_rapides = 0;
            int camp = partie.courante.trait;
            Coup joues[30];
            int ply = 0;
            for (; ply < 30; ply++) {
                joues[ply] = joue_au_hasard(camp, ply);
                if (joues[ply] == 0) break;
                camp ^= 1;
                // The windows around the score, met first with the position unknown to the cache.
                const EtatEvaluation debut_noeud = fil.eval;
                const int centre = evaluation(fil, camp, FENETRE_MIN, FENETRE_MAX, ply + 1);
                fil.eval = debut_noeud;
                efface_cache_evaluation(fil);
                const int fenetres[][2] = {{centre + 350, centre + 360}, {centre - 360, centre - 350},
                                           {FENETRE_MIN, FENETRE_MAX},   {centre - 20, centre + 20},
                                           {centre + 350, centre + 360}, {FENETRE_MIN, FENETRE_MAX}};
                for (const auto& f : fenetres) {
                    const int cote = int(hasard() % 4) ? camp : camp ^ 1;
                    const EtatEvaluation avant = fil.eval;
                    const InfoPions info_avant = fil.cache_pions.info_pions;
                    const std::uint32_t cle_avant = fil.cache_pions.derniere_cle_pions;
                    const std::int64_t appels_avant = fil.cache_pions.appels_pions;
                    const std::int64_t reprises_avant = fil.cache_pions.reprises_pions;
                    const Traces par_cache = evalue(cote, f[0], f[1], ply + 1);
                    // The same call from the same state, with the evaluation cache empty; the
                    // cache as it was afterwards, for the next windows.
                    std::vector<EntreeEvaluation> garde(fil.cache_evaluation,
                                                        fil.cache_evaluation + TAILLE_CACHE_EVALUATION);
                    fil.eval = avant;
                    fil.cache_pions.info_pions = info_avant;
                    fil.cache_pions.derniere_cle_pions = cle_avant;
                    fil.cache_pions.appels_pions = appels_avant;
                    fil.cache_pions.reprises_pions = reprises_avant;
                    efface_cache_evaluation(fil);
                    const Traces sans_cache = evalue(cote, f[0], f[1], ply + 1);
                    std::copy(garde.begin(), garde.end(), fil.cache_evaluation);
                    ASSERT_EQ(par_cache.score, sans_cache.score) << fen << " game " << partie_no << " ply " << ply;
                    ASSERT_TRUE(par_cache == sans_cache)
                        << fen << " game " << partie_no << " ply " << ply << ": cached " << decrit(par_cache)
                        << ", fresh " << decrit(sans_cache);
                }
                noeuds++;
            }
            sorties_rapides += int(fil.eval.sorties_rapides);
            completes += int(fil.eval.compteur_evaluations);
            while (ply-- > 0) {
                camp ^= 1;
                dejoue_coup(fil.pos, camp, ply, joues[ply]);
            }
        }
    }
    EXPECT_GT(noeuds, 200);
    // Both lazy exits and full evaluations were met.
    EXPECT_GT(sorties_rapides, 50);
    EXPECT_GT(completes, sorties_rapides + 50);
}

TEST(Evaluation, CacheTellsTheNodesCastlingStatesApart) {
    // The same pieces at nodes whose castling states differ score differently (a king
    // that castled, or one that walked and shut its rook in; rights kept or given up):
    // each state, met after the others, scores as it does alone.
    struct Cas {
        const char* fen;
        std::uint8_t blanc, noir;  // castling states of the node
    };
    const Cas cas[] = {
        {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - -", A_ROQUE, A_ROQUE},
        {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - -", 0, A_ROQUE},
        {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - -", A_ROQUE, 0},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -", 3, 3},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -", 0, 3},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -", 1, 2},
    };
    for (const char* fen : {cas[0].fen, cas[3].fen}) {
        place(fen);
        fil.pos.etat_ply[0].roque_blanc = fil.pos.etat_ply[0].roque_noir = 3;  // rights at the root
        int seuls[std::size(cas)], differents = 0;
        for (std::size_t i = 0; i < std::size(cas); i++) {
            if (cas[i].fen != fen) continue;
            fil.pos.etat_ply[1] = fil.pos.etat_ply[0];
            fil.pos.etat_ply[1].roque_blanc = cas[i].blanc;
            fil.pos.etat_ply[1].roque_noir = cas[i].noir;
            seuls[i] = evaluation_sans_cache(BLANC, 1);
        }
        for (int tour = 0; tour < 2; tour++)
            for (std::size_t i = 0; i < std::size(cas); i++) {
                if (cas[i].fen != fen) continue;
                fil.pos.etat_ply[1].roque_blanc = cas[i].blanc;
                fil.pos.etat_ply[1].roque_noir = cas[i].noir;
                EXPECT_EQ(evaluation(fil, BLANC, FENETRE_MIN, FENETRE_MAX, 1), seuls[i]) << fen << " case " << i;
                if (seuls[i] != seuls[i == 0 || i == 3 ? i + 1 : i - 1]) differents++;
            }
        EXPECT_GT(differents, 0) << fen;
    }
}
