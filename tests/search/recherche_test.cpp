// One node of the search: mate and stalemate, repetitions, table cut-offs,
// killers and history, null move and extensions.
#include "banc.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {

int cherche_noeud(int ply, int profondeur, int alpha, int beta, int en_echec) {
    banc::prepare_ply(ply);
    return recherche(fil, banc::trait(), profondeur, ply, alpha, beta, en_echec);
}

TEST(Recherche, CheckmateScoresByPly) {
    banc::pose("7k/6Q1/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(cherche_noeud(3, 8, -INFINI, INFINI, 1), 3 - 30000);
    EXPECT_EQ(fil.rech.type_noeud[3], NOEUD_NORMAL);
    EXPECT_EQ(fil.rech.longueur_pv[3], 3);
}

TEST(Recherche, StalemateIsADraw) {
    banc::pose("7k/5Q2/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(cherche_noeud(3, 8, -INFINI, INFINI, 0), 0);
    EXPECT_EQ(fil.rech.type_noeud[3], NOEUD_PAT);
    EXPECT_EQ(fil.rech.longueur_pv[3], 3);
}

TEST(Recherche, PastTheFiftyMoveLimitIsStillSearched) {
    banc::pose("7k/6Q1/6K1/8/8/8/8/8 b - -");
    fil.pos.debut_repetitions = fil.pos.indice_historique - 101;
    EXPECT_EQ(test_repetition(fil), Repetition::CINQUANTE_COUPS);
    EXPECT_EQ(cherche_noeud(3, 8, -INFINI, INFINI, 1), 3 - 30000);
}

// Knights out and back: after the search's own reply the start position is there
// again, as in the game history.
TEST(Recherche, RepetitionAgainstTheGameHistory) {
    banc::initialise();
    init_echiquier(&partie, position_depart, 0);
    for (const char* c : {"g1f3", "g8f6", "f3g1"}) joue_coup_texte(fil.pos, &partie, c);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    prepare_evaluation(fil);
    banc::efface_etat();
    EXPECT_EQ(test_repetition(fil), Repetition::AUCUNE);
    const Coup retour = banc::coup_de("f6g8");
    ASSERT_NE(retour, 0u);
    banc::prepare_ply(1);
    joue_coup(fil.pos, NOIR, 0, retour);
    fil.rech.coup_courant[0] = retour;
    EXPECT_EQ(test_repetition(fil), Repetition::DEJA_VUE);
    EXPECT_EQ(recherche(fil, BLANC, 24, 1, -50, 50, 0), 0);
    EXPECT_EQ(fil.rech.type_noeud[1], NOEUD_REPETITION);
    EXPECT_EQ(fil.rech.longueur_pv[1], 1);
    dejoue_coup(fil.pos, NOIR, 0, retour);
}

TEST(Recherche, RepetitionInsideTheSearchLine) {
    banc::pose("4k3/8/8/8/8/8/8/R3K3 w - -");
    const char* ligne[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
    int ply = 0;
    banc::prepare_ply(4);
    for (const char* t : ligne) {
        fil.pos.debut_coups[ply] = 0;
        const int fin = genere_coups(fil.pos, ply & 1, ply);
        Coup m = 0;
        for (int i = 0; i < fin; i++)
            if (banc::texte(fil.pos.pile_coups[i]) == t) m = fil.pos.pile_coups[i];
        ASSERT_NE(m, 0u) << t;
        joue_coup(fil.pos, ply & 1, ply, m);
        ply++;
    }
    EXPECT_EQ(test_repetition(fil), Repetition::DEJA_VUE);
}

TEST(Recherche, LowerBoundAtBetaCutsWithoutMoves) {
    banc::pose("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const Coup m = banc::coup_de("f1b5");
    banc::prepare_ply(1);
    stocke_hash(fil.pos, BLANC, 0, 10, 500, m, 80, 1, 0);
    fil.compteurs.noeuds_recherche = 0;
    EXPECT_EQ(recherche(fil, BLANC, 40, 1, -100, 100, 0), 500);
    EXPECT_EQ(fil.rech.type_noeud[1], NOEUD_TABLE);
    EXPECT_EQ(fil.rech.pv[1][0], m);
    EXPECT_EQ(fil.compteurs.noeuds_recherche, 1);
}

TEST(Recherche, ShallowEntryDoesNotCut) {
    banc::pose("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const Coup m = banc::coup_de("f1b5");
    banc::prepare_ply(1);
    stocke_hash(fil.pos, BLANC, 0, 10, 500, m, 8, 1, 0);
    fil.compteurs.noeuds_recherche = 0;
    recherche(fil, BLANC, 16, 1, -100, 100, 0);
    EXPECT_GT(fil.compteurs.noeuds_recherche, 1);
}

TEST(Historique, SaturatesInsteadOfWrapping) {
    banc::pose("4k3/8/8/8/8/8/8/R3K3 w - -");
    const Coup m = banc::coup_de("a1a7");
    int32_t& h = fil.rech.historique[BLANC][A1 + 64 * A7];
    h = 2147483000;
    met_a_jour_historique(fil, BLANC, 2, 200, m);
    EXPECT_EQ(h, 2147483647);
    met_a_jour_historique(fil, BLANC, 2, 200, m);
    EXPECT_EQ(h, 2147483647);
}

TEST(Historique, CapturesTeachNoHistoryNorKillers) {
    banc::pose("4k3/8/8/8/8/8/8/r3K2R w - -");
    const Coup prise_tour = fait_coup(H1, A1, TOUR, TOUR);
    met_a_jour_historique(fil, BLANC, 2, 40, prise_tour);
    EXPECT_EQ(fil.rech.coup_tueur_1[2], 0u);
    EXPECT_EQ(fil.rech.coup_tueur_2[2], 0u);
    EXPECT_EQ(fil.rech.historique[BLANC][H1 + 64 * A1], 0);
}

TEST(Tueurs, TheMoreFrequentLeads) {
    banc::pose("4k3/8/8/8/8/8/8/R3K3 w - -");
    const Coup a = banc::coup_de("a1a7");
    const Coup b = banc::coup_de("a1b1");
    met_a_jour_historique(fil, BLANC, 5, 8, a);  // a: killer 1 after the swap
    EXPECT_EQ(fil.rech.coup_tueur_1[5], a);
    met_a_jour_historique(fil, BLANC, 5, 8, b);  // b enters as killer 2, count 1
    EXPECT_EQ(fil.rech.coup_tueur_1[5], a);
    EXPECT_EQ(fil.rech.coup_tueur_2[5], b);
    met_a_jour_historique(fil, BLANC, 5, 8, b);  // b counts 2 > 1: they swap
    EXPECT_EQ(fil.rech.coup_tueur_1[5], b);
    EXPECT_EQ(fil.rech.coup_tueur_2[5], a);
    EXPECT_EQ(fil.rech.score_tueur_1[5], 2);
    // History grows by depth squared, in eighths of a ply.
    EXPECT_EQ(fil.rech.historique[BLANC][A1 + 64 * B1], 2 * 64);
}

// The null move: when it is not tried.
struct CasCoupNul {
    const char* nom;
    bool en_echec;
    bool nul_avant;
    int resultat_hash;
    int profondeur;
    bool essaye;
};

TEST(CoupNul, Conditions) {
    // White has a rook and a knight (800 in pieces), Black a lone king: the side to
    // move has plenty of material and is far ahead of beta.
    const CasCoupNul cas[] = {
        {"ordinary", 0, 0, HASH_ABSENT, 40, true},
        {"in check", 1, 0, HASH_ABSENT, 40, false},
        {"after a null move", 0, 1, HASH_ABSENT, 40, false},
        {"table says it fails", 0, 0, HASH_SANS_NUL, 40, false},
    };
    for (const auto& c : cas) {
        banc::pose("4k3/8/8/8/8/8/8/R3K1N1 w - -");
        banc::prepare_ply(2);
        fil.selectif.coup_nul_joue[1] = c.nul_avant;
        NoeudSelectif n{BLANC, c.profondeur, 2, -50, -50, 50, c.en_echec, c.resultat_hash, 0, 0};
        int score = 0;
        essaie_coup_nul(fil, n, &score);
        // The null move's own subtree may try more of them.
        EXPECT_EQ(fil.compteurs.essais_coup_nul > 0, c.essaye) << c.nom;
    }
    // A lone rook (500 in pieces) does not risk it deep down, but does near the leaves.
    for (int profondeur : {64, 56}) {
        banc::pose("4k3/8/8/8/8/8/7P/R3K3 w - -");
        banc::prepare_ply(2);
        NoeudSelectif n{BLANC, profondeur, 2, -50, -50, 50, 0, HASH_ABSENT, 0, 0};
        int score = 0;
        essaie_coup_nul(fil, n, &score);
        EXPECT_EQ(fil.compteurs.essais_coup_nul > 0, profondeur < 64) << profondeur;
    }
}

TEST(CoupNul, CutOffEndsTheNode) {
    banc::pose("4k3/8/8/8/8/8/8/R3K1N1 w - -");
    banc::prepare_ply(2);
    NoeudSelectif n{BLANC, 40, 2, -50, -50, 50, 0, HASH_ABSENT, 0, 0};
    int score = 0;
    EXPECT_EQ(essaie_coup_nul(fil, n, &score), 1);
    EXPECT_GE(score, 50);
    EXPECT_EQ(fil.rech.type_noeud[2], NOEUD_COUP_NUL);
    EXPECT_EQ(fil.rech.longueur_pv[2], 2);
    EXPECT_GE(fil.compteurs.coupures_coup_nul, 1);
    EXPECT_EQ(fil.selectif.coup_nul_joue[2], 0);
}

// The position after a null move has no board of its own: its slot in the game
// record holds a key that no board has, whatever an earlier line left there.
TEST(CoupNul, LaissePasDeCleAncienneDansLHistorique) {
    banc::pose("4k3/8/8/8/8/8/8/R3K1N1 w - -");
    banc::prepare_ply(2);
    partie.cles[fil.pos.indice_historique + 1] = fil.pos.cle_position;  // stale: a board the search meets
    NoeudSelectif n{BLANC, 40, 2, -50, -50, 50, 0, HASH_ABSENT, 0, 0};
    int score = 0;
    essaie_coup_nul(fil, n, &score);
    EXPECT_GE(fil.compteurs.essais_coup_nul, 1);
    EXPECT_EQ(partie.cles[fil.pos.indice_historique + 1], CLE_COUP_NUL);
    EXPECT_NE(fil.pos.cle_position, CLE_COUP_NUL);
}

// Extensions of one move, with the move made on the board.
struct CasExtension {
    const char* nom;
    const char* fen;
    const char* coup;
    int ply;
    int iteration;
    const char* coup_precedent;  // the capture that led here, for the recapture rule
    bool menace;
    int attendu;
};

TEST(Extensions, TableOfRules) {
    const CasExtension cas[] = {
        {"quiet move", "4k3/8/8/8/8/8/8/R3K3 w - -", "a1a2", 2, 4, nullptr, 0, 0},
        {"check", "4k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", 2, 4, nullptr, 0, 8},
        {"check beyond twice the iteration", "4k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", 9, 4, nullptr, 0, 4},
        {"pawn to the seventh", "4k3/8/1P6/8/8/8/8/4K3 w - -", "b6b7", 2, 4, nullptr, 0, 6},
        {"pawn capturing onto the seventh", "4k3/2r5/1P6/8/8/8/8/4K3 w - -", "b6c7", 2, 4, nullptr, 0, 6},
        {"black pawn to the second", "4k3/8/8/8/8/1p6/8/4K3 b - -", "b3b2", 2, 4, nullptr, 0, 6},
        {"mate threat", "4k3/8/8/8/8/8/8/R3K3 w - -", "a1a2", 2, 4, nullptr, 1, 6},
        {"recapture", "4k3/8/8/3r4/8/8/8/3RK3 w - -", "d1d5", 2, 4, "d5", 0, 6},
        {"checking recapture, capped", "3k4/8/8/3r4/8/8/8/3RK3 w - -", "d1d5", 2, 4, "d5", 0, 8},
    };
    for (const auto& c : cas) {
        banc::pose(c.fen);
        const int camp = banc::trait();
        Coup m = banc::coup_de(c.coup);
        ASSERT_NE(m, 0u) << c.nom;
        banc::prepare_ply(c.ply);
        fil.racine.iteration = c.iteration;
        if (c.coup_precedent) {
            // The opponent just took a rook on that square.
            const int s = (c.coup_precedent[0] - 'a') + 8 * (c.coup_precedent[1] - '1');
            fil.rech.coup_courant[c.ply - 1] = fait_coup(A8, s, TOUR, TOUR);
            fil.rech.valeur_capture[c.ply - 1] = 5;
        }
        fil.selectif.drapeaux_extension[c.ply] = 0;
        fil.rech.valeur_capture[c.ply] = prise(m) ? (prise(m) == TOUR ? 5 : 1) : 0;
        joue_coup(fil.pos, camp, c.ply, m);
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp ^ 1], camp)) m |= DRAPEAU_ECHEC;
        NoeudSelectif n{camp, 40, c.ply, -50, -50, 50, 0, HASH_ABSENT, c.menace, 0};
        EXPECT_EQ(extension(fil, n, m), c.attendu) << c.nom;
        dejoue_coup(fil.pos, camp, c.ply, m & MASQUE_SANS_ECHEC);
    }
}

TEST(Extensions, SingleReply) {
    // The black rook checks along the first rank; g1 is covered, g2 and h2 are the
    // king's own pawns: the rook's block on b1 is the one legal move.
    banc::pose("1R6/8/8/8/8/k7/6PP/r6K w - -");
    banc::prepare_ply(2);
    demarre_selection(fil, 2, PHASE_CALMES);
    const Coup m = selection_coup_echec(fil, BLANC, 2, 0);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(selection_coup_echec(fil, BLANC, 2, 1), 0u);
    NoeudSelectif n{BLANC, 40, 2, -50, -50, 50, 1, HASH_ABSENT, 0, 0};
    joue_coup(fil.pos, BLANC, 2, m);
    EXPECT_EQ(extension(fil, n, m), 6);
    dejoue_coup(fil.pos, BLANC, 2, m);
    EXPECT_EQ(fil.compteurs.extensions_coup_unique, 1);
}

// Passing would let Black mate on the back rank: every move of the node is
// extended and its table entry carries the threat.
TEST(CoupNul, MateThreatExtendsAndIsRemembered) {
    banc::pose("4r1k1/5ppp/8/8/8/8/5PPP/2B3K1 w - -");
    banc::prepare_ply(2);
    option_iid = 0;
    recherche(fil, BLANC, 40, 2, -300, -100, 0);
    EXPECT_GT(fil.compteurs.extensions_menace_mat, 0);
    int note = 0;
    std::uint32_t coup = 0;
    int menace = 0;
    sonde_hash(fil.pos, BLANC, -100, 0, 2, note, coup, menace);
    EXPECT_NE(menace, 0);
}

TEST(Quiescence, LimitedStopsSixPliesBelowTheHorizon) {
    // White can take a rook; limited, the node six plies down only stands pat.
    banc::pose("4k3/8/8/5r2/8/3Q4/8/4K3 w - -");
    banc::prepare_ply(8);
    fil.rech.ply_horizon = 2;
    option_quiescence_limitee = 1;
    const int pat = evaluation(fil, BLANC, -INFINI, INFINI, 8);
    fil.compteurs.noeuds_quiescence = 0;
    EXPECT_EQ(quiescence(fil, BLANC, 8, -INFINI, INFINI), pat);
    EXPECT_EQ(fil.compteurs.noeuds_quiescence, 1);
    option_quiescence_limitee = 0;
    fil.compteurs.noeuds_quiescence = 0;
    EXPECT_GT(quiescence(fil, BLANC, 8, -INFINI, INFINI), pat);
    EXPECT_GT(fil.compteurs.noeuds_quiescence, 1);
}

// Entries of the singular-move memory in use (it persists across searches).
long entrees_singulieres() {
    long n = 0;
    for (const auto& e : table_singuliers) n += e.cle != 0;
    return n;
}

TEST(Singulier, OnlyWithTheOption) {
    // Queens and rooks on both sides: not an endgame, where the test never runs.
    const char* fen = "r2qk2r/ppp2ppp/2n5/3p4/3P4/2N5/PPP2PPP/R2QK2R w KQkq -";
    banc::pose(fen);
    banc::prepare_ply(1);
    const long avant = entrees_singulieres();
    recherche(fil, BLANC, 48, 1, -30, 30, 0);
    EXPECT_EQ(entrees_singulieres(), avant);
    EXPECT_EQ(fil.compteurs.extensions_singulieres, 0);

    banc::pose(fen);
    banc::prepare_ply(1);
    option_extension_singuliere = 1;
    recherche(fil, BLANC, 48, 1, -30, 30, 0);
    EXPECT_GT(entrees_singulieres(), avant);
    option_extension_singuliere = 0;
}

// Only Rxd4 keeps White near +400; the test names the node's hash move, never another.
TEST(Singulier, TheHashMoveOrNothing) {
    const char* fen = "4k3/8/8/8/3q4/8/8/3RK3 w - -";
    banc::pose(fen);
    banc::prepare_ply(2);
    const Coup prise_dame = banc::coup_de("d1d4");
    fil.rech.coup_hash[2] = prise_dame;
    EXPECT_EQ(coup_singulier(fil, 400, BLANC, 48, 2), prise_dame);
    EXPECT_EQ(fil.rech.coup_hash[2], prise_dame);

    banc::pose(fen);
    banc::prepare_ply(2);
    fil.rech.coup_hash[2] = 0;  // the same single move passes, but there is no hash move to name
    EXPECT_EQ(coup_singulier(fil, 400, BLANC, 48, 2), 0u);

    banc::pose(fen);
    banc::prepare_ply(2);
    fil.rech.coup_hash[2] = prise_dame;
    EXPECT_EQ(coup_singulier(fil, -1000, BLANC, 48, 2), 0u);  // everything passes: nothing singular
}

// King danger counted by hand from its rules. White Kg1 behind f2, g2, h2: shelter
// f2 1, h2 1, g2 in front 2, and 2 for a shelter at all: S = 6; no attack:
// T = 0 - 6 / 3 = -2, D = 0 + 4. Black Ke8 bare, the queen on e6 bearing on d7, e7
// and f7, none of them covered by another black piece: A = 3 x (1 + 1) = 6, D = 12 + 36.
TEST(DangerRoi, CountedByItsRules) {
    banc::pose("4k3/8/4Q3/8/8/8/5PPP/6K1 b - -");  // Black in check: Black moves
    danger_roi(fil, 2);
    EXPECT_EQ(fil.selectif.danger_roi_ply[BLANC][2], 4);
    EXPECT_EQ(fil.selectif.danger_roi_ply[NOIR][2], 48);
    // A king on its sixth rank or beyond has no shelter to count.
    banc::pose("8/8/4K3/8/8/8/8/4k3 w - -");
    danger_roi(fil, 2);
    EXPECT_EQ(fil.selectif.danger_roi_ply[BLANC][2], 0);
}

}  // namespace
