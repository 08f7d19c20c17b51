// Make and unmake: every piece of derived state against a rebuild from the board, over
// random games, and the rules of castling rights, en passant and promotion.
#include "commun.h"
#include "board/texte_coup.h"
#include "tests/commun/noms.h"
#include "search/fil.h"
#include "tests/commun/donnees.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <random>
#include <vector>

namespace {

// Everything make and unmake keep, captured for comparison.
struct Etat {
    // Copy of the 64-square board, one signed code per square with black pieces negative, compared
    // byte for byte.
    std::int8_t plateau_[64];
    // Seventeen bitboards in the fixed order that capture packs them, so equality is a single
    // memcmp over the array.
    Bitboard ensembles[17];
    // King squares by side; the capture holds these rather than king bitboards.
    std::int8_t rois[2];
    std::uint64_t cle;
    std::uint32_t cle_p;
    std::int32_t compteurs[6];
    int historique;

    // Reads everything from the global position fil.pos, so it sees whatever the last joue_coup,
    // dejoue_coup, installe_fen or reconstruit left there.
    static Etat capture() {
        Etat e;
        std::memcpy(e.plateau_, fil.pos.plateau, sizeof fil.pos.plateau);
        // Order: both colour occupancies, the five non-king piece sets for white then black, the
        // two slider unions, then the three rotated occupancies.
        const Bitboard b[17] = {fil.pos.occupation[0],
                                fil.pos.occupation[1],
                                fil.pos.pieces[BLANC][PION],
                                fil.pos.pieces[BLANC][CAVALIER],
                                fil.pos.pieces[BLANC][FOU],
                                fil.pos.pieces[BLANC][TOUR],
                                fil.pos.pieces[BLANC][DAME],
                                fil.pos.pieces[NOIR][PION],
                                fil.pos.pieces[NOIR][CAVALIER],
                                fil.pos.pieces[NOIR][FOU],
                                fil.pos.pieces[NOIR][TOUR],
                                fil.pos.pieces[NOIR][DAME],
                                fil.pos.tours_dames,
                                fil.pos.fous_dames,
                                fil.pos.occupation_90,
                                fil.pos.occupation_a8h1,
                                fil.pos.occupation_a1h8};
        std::memcpy(e.ensembles, b, sizeof b);
        e.rois[0] = fil.pos.case_roi[0];
        e.rois[1] = fil.pos.case_roi[1];
        e.cle = fil.pos.cle_position;
        e.cle_p = fil.pos.cle_pions;
        const std::int32_t c[6] = {fil.pos.materiel_blanc, fil.pos.materiel_noir, fil.pos.nb_pions_blancs,
                                   fil.pos.nb_pions_noirs, fil.pos.unites_blanc,  fil.pos.unites_noir};
        std::memcpy(e.compteurs, c, sizeof c);
        e.historique = fil.pos.indice_historique;
        return e;
    }
    // Compares field by field, so the padding bytes between fields (for instance before the 64-bit
    // key) play no part.
    bool operator==(const Etat& o) const {
        return !std::memcmp(plateau_, o.plateau_, sizeof plateau_) &&
               !std::memcmp(ensembles, o.ensembles, sizeof ensembles) && rois[0] == o.rois[0] &&
               rois[1] == o.rois[1] && cle == o.cle && cle_p == o.cle_p &&
               !std::memcmp(compteurs, o.compteurs, sizeof compteurs) && historique == o.historique;
    }
};

// The pawn counts and units that the evaluation's root preparation sets.
void compte_unites() {
    // Indexed by a piece's absolute code; the Promotions test relies on it, where a queen
    // promotion raises unites_blanc by exactly 10, so the pawn it replaces carried no units.
    static const int unites[7] = {0, 0, 3, 3, 5, 10, 0};
    // Zeroed first because the loop below only adds.
    fil.pos.nb_pions_blancs = fil.pos.nb_pions_noirs = fil.pos.unites_blanc = fil.pos.unites_noir = 0;
    for (int s = 0; s < 64; s++) {
        int p = fil.pos.plateau[s];
        if (p == PION) fil.pos.nb_pions_blancs++;
        if (p == -PION) fil.pos.nb_pions_noirs++;
        if (p > 0) fil.pos.unites_blanc += unites[p];
        if (p < 0) fil.pos.unites_noir += unites[-p];
    }
}

// The state rebuilt from the board alone: recalcule_position plus the counters.
Etat reconstruit() {
    // Taken before the rebuild because reconstruit overwrites the live position; callers assert
    // equality right after, so later unmakes run on an identical state.
    const Etat avant = Etat::capture();
    recalcule_position(fil.pos);
    // The counters are recounted from the board the same way prepare sets them, so make's
    // incremental updates face an independent count.
    compte_unites();
    Etat e = Etat::capture();
    // The history index is not derived from the board, so it is copied from before; a comparison
    // with a rebuild therefore always agrees on it, and only the unmake checks test it.
    e.historique = avant.historique;
    return e;
}

// Returns the side to move that installe_fen reports, with the counters set as reconstruit sets
// them, so a fresh position and its rebuild agree.
int prepare(const char* fen) {
    int camp = installe_fen(fen);
    compte_unites();
    return camp;
}

TEST(JoueDejoue, PartiesAleatoiresContreLaReconstruction) {
    const char* departs[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkb1r/pp1p1ppp/4pn2/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6",
    };
    // A fixed seed replays the same games on every run, so a failure's game, ply and move can be
    // reproduced.
    std::mt19937 alea(7);
    long coups_verifies = 0, coups_joues = 0;
    // 60 games over five starts: each start is used 12 times, and the games differ because the
    // generator keeps running between them.
    for (int partie_no = 0; partie_no < 60; partie_no++) {
        int camp = prepare(departs[partie_no % 5]);
        // Kept to check that unwinding the whole played line returns to the start.
        const Etat racine = Etat::capture();
        std::vector<Coup> ligne;
        for (int ply = 0; ply < 60; ply++) {
            const Etat ici = Etat::capture();
            // Copy of this ply's record; unmake must leave it byte-identical, since make writes
            // the next ply's record, as the later tests read etat_ply[1] after a make at ply 0.
            const EtatPly etat_ici = fil.pos.etat_ply[ply];
            // Generation writes moves into pile_coups from debut_coups[ply] up to the returned
            // end; some may leave the king attacked, and the check after make filters them.
            const int fin = genere_coups(fil.pos, camp, ply);
            std::vector<Coup> legaux;
            for (int i = fil.pos.debut_coups[ply]; i < fin; i++) {
                const Coup m = fil.pos.pile_coups[i];
                joue_coup(fil.pos, camp, ply, m);
                const Etat apres = Etat::capture();
                // After make, the history table at the new index must already hold the new
                // position key.
                ASSERT_EQ(partie.cles[fil.pos.indice_historique], fil.pos.cle_position);
                ASSERT_TRUE(apres == reconstruit()) << "make, game " << partie_no << " ply " << ply << " move " << m;
                // A move is legal when, after it is made, the mover's king is not attacked by the
                // other side.
                if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) legaux.push_back(m);
                // Unmade with the same side and ply as the make, before the next generated move is
                // tried.
                dejoue_coup(fil.pos, camp, ply, m);
                ASSERT_TRUE(Etat::capture() == ici) << "unmake, game " << partie_no << " ply " << ply << " move " << m;
                ASSERT_EQ(std::memcmp(&fil.pos.etat_ply[ply], &etat_ici, sizeof etat_ici), 0);
                coups_verifies++;
            }
            // No legal move (mate or stalemate) ends the game early.
            if (legaux.empty()) break;
            const Coup m = legaux[alea() % legaux.size()];
            // The chosen move stays made, so the next ply's generation reads the record this make
            // wrote at ply + 1.
            joue_coup(fil.pos, camp, ply, m);
            ligne.push_back(m);
            coups_joues++;
            camp ^= 1;
        }
        // Unwinds in reverse; the side is flipped before each unmake because after the last move
        // it is the opponent's. Example: after three moves, the first flip gives back the side
        // that played ligne[2].
        for (int ply = int(ligne.size()) - 1; ply >= 0; ply--) {
            camp ^= 1;
            dejoue_coup(fil.pos, camp, ply, ligne[ply]);
        }
        ASSERT_TRUE(Etat::capture() == racine) << "game " << partie_no;
    }
    // At most 60 × 60 = 3600 moves can be played, so above 2000 means the games last over 33 plies
    // on average rather than ending at once.
    EXPECT_GT(coups_joues, 2000);
    EXPECT_GT(coups_verifies, 50000);
}

// Chess960: random games from the shared file's starts, castling played whenever the
// draw offers it half the time. After every make and unmake the derived state matches a
// rebuild and the record's key the position's; coup_possible takes every generated
// move; a castling leaves the has-castled mark; the line unwinds to the start.
TEST(JoueDejoue, PartiesAleatoiresChess960) {
    EXIGE_DONNEES("chess960.epd");
    std::ifstream f(chemin_donnees("chess960.epd"));
    std::vector<std::string> departs;
    // Each line holding " ;" contributes the text before it as a start; other lines are skipped.
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.find(" ;") != std::string::npos) departs.push_back(ligne.substr(0, ligne.find(" ;")));
    ASSERT_EQ(departs.size(), 100u);
    std::mt19937 alea(960);
    long coups_joues = 0, roques_joues = 0;
    // 300 games over the 100 starts, three per start.
    for (int partie_no = 0; partie_no < 300; partie_no++) {
        // A start with the king on e1 and the rooks in the corners castles as standard chess.
        int camp = prepare(departs[partie_no % 100].c_str());
        const Etat racine = Etat::capture();
        std::vector<Coup> ligne;
        // Plies stay below the per-ply state's depth; a game that ends sooner ends.
        for (int ply = 0; ply < NB_ETATS_PLY - 2; ply++) {
            const Etat ici = Etat::capture();
            const int fin = genere_coups(fil.pos, camp, ply);
            std::vector<Coup> legaux, roques;
            for (int i = fil.pos.debut_coups[ply]; i < fin; i++) {
                const Coup m = fil.pos.pile_coups[i];
                // coup_possible is the check used for moves that come from outside generation; it
                // must accept every generated move at this ply.
                ASSERT_TRUE(coup_possible(fil.pos, ply, camp, m)) << departs[partie_no % 100] << " ply " << ply;
                // Castling is recognised as a king move onto its own rook. This is tested before
                // make, because afterwards that square no longer holds the rook.
                const bool roque = piece(m) == ROI && fil.pos.plateau[arrivee(m)] == (camp == BLANC ? TOUR : -TOUR);
                joue_coup(fil.pos, camp, ply, m);
                ASSERT_EQ(partie.cles[fil.pos.indice_historique], fil.pos.cle_position);
                ASSERT_TRUE(Etat::capture() == reconstruit()) << "make, " << departs[partie_no % 100] << " ply " << ply;
                if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
                    legaux.push_back(m);
                    if (roque) roques.push_back(m);
                }
                dejoue_coup(fil.pos, camp, ply, m);
                ASSERT_TRUE(Etat::capture() == ici) << "unmake, " << departs[partie_no % 100] << " ply " << ply;
            }
            if (legaux.empty()) break;
            // When a legal castling exists, one is played half the time; otherwise any legal move
            // is drawn.
            const bool roque = !roques.empty() && alea() % 2;
            const Coup m = roque ? roques[alea() % roques.size()] : legaux[alea() % legaux.size()];
            joue_coup(fil.pos, camp, ply, m);
            if (roque) {
                roques_joues++;
                // The mover's castling field in the next ply's record must hold the has-castled
                // mark.
                EXPECT_EQ(camp == BLANC ? fil.pos.etat_ply[ply + 1].roque_blanc : fil.pos.etat_ply[ply + 1].roque_noir,
                          A_ROQUE);
            }
            ligne.push_back(m);
            coups_joues++;
            camp ^= 1;
        }
        for (int ply = int(ligne.size()) - 1; ply >= 0; ply--) {
            camp ^= 1;
            dejoue_coup(fil.pos, camp, ply, ligne[ply]);
        }
        ASSERT_TRUE(Etat::capture() == racine) << departs[partie_no % 100];
    }
    EXPECT_GT(coups_joues, 15000);
    // At least 150 castlings in 300 games: on average one every two games.
    EXPECT_GT(roques_joues, 150);
    std::printf("%ld moves played, %ld of them castlings\n", coups_joues, roques_joues);
}

TEST(JoueDejoue, CaseEnPassantDuDoublePas) {
    prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    joue_coup(fil.pos, BLANC, 0, fait_coup(E2, E4, PION));
    // A double step sets the en passant square to the square passed over, in the record of the
    // next ply.
    EXPECT_EQ(fil.pos.etat_ply[1].en_passant, E3);
    // The rights stay at 3, the full value that the rook cases in Roques reduce to 1 or 2.
    EXPECT_EQ(fil.pos.etat_ply[1].roque_blanc, 3);
    EXPECT_EQ(fil.pos.etat_ply[1].roque_noir, 3);
    EXPECT_EQ(partie.cles[fil.pos.indice_historique], fil.pos.cle_position);
    // One make advances the history index from 0 to 1, and the unmake below takes it back.
    EXPECT_EQ(fil.pos.indice_historique, 1);
    dejoue_coup(fil.pos, BLANC, 0, fait_coup(E2, E4, PION));
    EXPECT_EQ(fil.pos.indice_historique, 0);
    joue_coup(fil.pos, BLANC, 0, fait_coup(E2, E3, PION));
    // A single step sets no en passant square.
    EXPECT_EQ(fil.pos.etat_ply[1].en_passant, AUCUNE_CASE);
}

TEST(JoueDejoue, PriseEnPassant) {
    prepare("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    ASSERT_EQ(fil.pos.etat_ply[0].en_passant, D6);
    const Etat avant = Etat::capture();
    // The destination d6 is empty; the move names a pawn as the capture, and make must take it
    // from d5.
    const Coup m = fait_coup(E5, D6, PION, PION);
    joue_coup(fil.pos, BLANC, 0, m);
    EXPECT_EQ(fil.pos.plateau[D5], 0);
    EXPECT_EQ(fil.pos.plateau[D6], PION);
    EXPECT_EQ(fil.pos.pieces[NOIR][PION], 0ull);
    // Black has only its king left, and its material is 0, so the king adds nothing to material.
    EXPECT_EQ(fil.pos.materiel_noir, 0);
    dejoue_coup(fil.pos, BLANC, 0, m);
    EXPECT_EQ(fil.pos.plateau[D5], -PION);
    EXPECT_EQ(fil.pos.plateau[D6], 0);
    EXPECT_TRUE(Etat::capture() == avant);
}

// The search's test of its king after a move made out of no check: it looks at the
// enemy only for king moves, pawns taking pawns and pieces leaving the king's lines, so
// the cases where the danger comes from elsewhere than the piece that moved.
TEST(JoueDejoue, RoiExposeApresLeCoup) {
    struct Cas {
        const char* fen;
        Coup coup;
        bool expose;
    };
    const Cas cas[] = {
        // En passant lifts the taken pawn off the bishop's diagonal to h1, the taker being off it.
        {"b3k3/8/8/3pP3/8/8/8/7K w - d6", fait_coup(E5, D6, PION, PION), true},
        {"4k3/8/8/3pP3/8/8/8/7K w - d6", fait_coup(E5, D6, PION, PION), false},
        // The same on a rank: the two pawns were the only pieces between the rook and the king.
        {"4k3/8/8/K2pP2r/8/8/8/8 w - d6", fait_coup(E5, D6, PION, PION), true},
        // A pinned knight, and one that leaves a line no enemy slider holds.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", fait_coup(E2, C3, CAVALIER), true},
        {"4k3/4r3/8/8/8/7N/4P3/4K3 w - -", fait_coup(H3, G5, CAVALIER), false},
        // The king into the rook's rank, and beside it.
        {"4k3/8/8/8/8/8/r7/4K3 w - -", fait_coup(E1, E2, ROI), true},
        {"4k3/8/8/8/8/8/r7/4K3 w - -", fait_coup(E1, F1, ROI), false},
        // Black: a bishop pinned on the queen's diagonal, and a rook moving along its own pin.
        {"4k3/3b4/8/1Q6/8/8/8/4K3 b - -", fait_coup(D7, C6, FOU), false},
        {"4k3/3b4/8/1Q6/8/8/8/4K3 b - -", fait_coup(D7, E6, FOU), true},
        {"4k3/4r3/8/8/8/8/8/4RK2 b - -", fait_coup(E7, E4, TOUR), false},
    };
    // Each case must start out of check, the situation roi_expose_apres is for; its answer and a
    // full attack test must both give the expected value.
    for (const Cas& c : cas) {
        const int camp = prepare(c.fen);
        ASSERT_FALSE(case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) << c.fen;
        joue_coup(fil.pos, camp, 0, c.coup);
        EXPECT_EQ(roi_expose_apres(fil.pos, camp, c.coup), c.expose) << c.fen;
        EXPECT_EQ(case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1), c.expose) << c.fen;
        dejoue_coup(fil.pos, camp, 0, c.coup);
    }
}

// One castling-rights case: a move from a position, the rights expected in the ply-1 record
// afterwards, and for a castling, the rook's squares.
struct CasRoque {
    const char* fen;
    int camp;
    Coup coup;
    int roque_blanc_apres, roque_noir_apres;
    int tour_de, tour_vers;  // the rook that moves along, or -1
};

class Roques : public ::testing::TestWithParam<CasRoque> {};

TEST_P(Roques, DroitsEtTour) {
    const CasRoque& c = GetParam();
    prepare(c.fen);
    const Etat avant = Etat::capture();
    joue_coup(fil.pos, c.camp, 0, c.coup);
    EXPECT_EQ(fil.pos.etat_ply[1].roque_blanc, c.roque_blanc_apres) << c.fen;
    EXPECT_EQ(fil.pos.etat_ply[1].roque_noir, c.roque_noir_apres) << c.fen;
    // Only castling rows name a rook square; for those, the rook has moved and the king ends on
    // the move's destination.
    if (c.tour_de >= 0) {
        EXPECT_EQ(fil.pos.plateau[c.tour_de], 0);
        EXPECT_EQ(fil.pos.plateau[c.tour_vers], c.camp == BLANC ? TOUR : -TOUR);
        EXPECT_EQ(fil.pos.case_roi[c.camp], arrivee(c.coup));
    }
    EXPECT_TRUE(Etat::capture() == reconstruit());
    dejoue_coup(fil.pos, c.camp, 0, c.coup);
    EXPECT_TRUE(Etat::capture() == avant);
}

// All four rooks in their corners with every right, so each row changes exactly one thing.
const char* const COINS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// Expected rights: a castling gives the mover 4, a move of the a1 rook gives 1, h1 taking h8 costs
// both sides their h-side right (2 and 2), a8 taking a1 costs both sides their a-side right (1 and
// 1), and any king move gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cas, Roques,
    ::testing::Values(CasRoque{COINS, BLANC, PETIT_ROQUE_BLANC, 4, 3, H1, F1},
                      CasRoque{COINS, BLANC, GRAND_ROQUE_BLANC, 4, 3, A1, D1},
                      CasRoque{COINS, NOIR, PETIT_ROQUE_NOIR, 3, 4, H8, F8},
                      CasRoque{COINS, NOIR, GRAND_ROQUE_NOIR, 3, 4, A8, D8},
                      // The same code castles without rights: make trusts the move.
                      CasRoque{"r3k2r/8/8/8/8/8/8/R3K2R w - -", BLANC, PETIT_ROQUE_BLANC, 4, 0, H1, F1},
                      CasRoque{COINS, BLANC, fait_coup(A1, B1, TOUR), 1, 3, -1, -1},
                      CasRoque{COINS, BLANC, fait_coup(H1, H8, TOUR, TOUR), 2, 2, -1, -1},
                      CasRoque{COINS, NOIR, fait_coup(A8, A1, TOUR, TOUR), 1, 1, -1, -1},
                      CasRoque{COINS, BLANC, fait_coup(E1, D1, ROI), 0, 3, -1, -1},
                      CasRoque{COINS, BLANC, fait_coup(E1, F2, ROI), 0, 3, -1, -1}),
    [](const auto& cas_) {
        char tampon[8];
        return nom_de_cas(cas_.index, texte_coup(cas_.param.coup, tampon));
    });

// After castling, white's mark 4 survives a rook move at ply 2 but is cleared to 0 by the king's
// move at ply 4; black loses rights to 1 with its a8 rook, then to 0 with its king.
TEST(JoueDejoue, LaMarqueDuRoqueSurvitAuxToursPasAuRoi) {
    prepare("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    joue_coup(fil.pos, BLANC, 0, PETIT_ROQUE_BLANC);
    joue_coup(fil.pos, NOIR, 1, fait_coup(A8, B8, TOUR));
    joue_coup(fil.pos, BLANC, 2, fait_coup(F1, F2, TOUR));
    EXPECT_EQ(fil.pos.etat_ply[3].roque_blanc, 4);
    EXPECT_EQ(fil.pos.etat_ply[3].roque_noir, 1);
    joue_coup(fil.pos, NOIR, 3, fait_coup(E8, E7, ROI));
    joue_coup(fil.pos, BLANC, 4, fait_coup(G1, H1, ROI));
    EXPECT_EQ(fil.pos.etat_ply[5].roque_blanc, 0);
    EXPECT_EQ(fil.pos.etat_ply[5].roque_noir, 0);
}

TEST(JoueDejoue, Promotions) {
    // With the black king on e8 the push is blocked; this position is the baseline for the
    // capture-promotion below.
    prepare("3rk3/4P3/8/8/8/8/8/4K3 w - -");
    const Etat avant = Etat::capture();
    const int mb = fil.pos.materiel_blanc, mn = fil.pos.materiel_noir, ub = fil.pos.unites_blanc,
              un = fil.pos.unites_noir, pb = fil.pos.nb_pions_blancs;

    // A push to e8 needs the black king elsewhere.
    const Coup dame = fait_coup(E7, E8, PION, 0, DAME);
    // A second position with the black king on a2 frees e8 for the push.
    prepare("3r4/4P3/8/8/8/8/k7/4K3 w - -");
    const int mb2 = fil.pos.materiel_blanc, ub2 = fil.pos.unites_blanc, pb2 = fil.pos.nb_pions_blancs;
    joue_coup(fil.pos, BLANC, 0, dame);
    // The material rises by 800 (the queen's value less the pawn's); the pawn count falls by one
    // and the units rise by the queen's 10.
    EXPECT_EQ(fil.pos.materiel_blanc - mb2, 800);
    EXPECT_EQ(fil.pos.nb_pions_blancs - pb2, -1);
    EXPECT_EQ(fil.pos.unites_blanc - ub2, 10);
    EXPECT_EQ(fil.pos.plateau[E8], DAME);
    EXPECT_TRUE(Etat::capture() == reconstruit());
    dejoue_coup(fil.pos, BLANC, 0, dame);

    // Reinstalling the first position must recreate the baseline exactly, since the queen case ran
    // on another board.
    prepare("3rk3/4P3/8/8/8/8/8/4K3 w - -");
    ASSERT_TRUE(Etat::capture() == avant);
    Coup cavalier = fait_coup(E7, D8, PION, TOUR, CAVALIER);
    joue_coup(fil.pos, BLANC, 0, cavalier);
    // The knight taking the d8 rook: white gains 200 in material and 3 units, black loses the
    // rook's 500 and 5 units.
    EXPECT_EQ(fil.pos.materiel_blanc - mb, 200);
    EXPECT_EQ(fil.pos.materiel_noir - mn, -500);
    EXPECT_EQ(fil.pos.unites_blanc - ub, 3);
    EXPECT_EQ(fil.pos.unites_noir - un, -5);
    EXPECT_EQ(fil.pos.nb_pions_blancs - pb, -1);
    EXPECT_TRUE(Etat::capture() == reconstruit());
    dejoue_coup(fil.pos, BLANC, 0, cavalier);
    EXPECT_TRUE(Etat::capture() == avant);
}

}  // namespace
