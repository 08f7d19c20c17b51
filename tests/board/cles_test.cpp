// Keys: the generator's fixed sequence and the key values the book files depend on.
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

namespace {

TEST(Alea, PremiersTiragesDuGenerateur) {
    initialise_plateau();  // init_cles has drawn 1804 words; the sequence below is the start
    EXPECT_EQ(cle_piece[+1][A1], 0x4890D6A4039B11BFull);  // the first alea64: draws 1 and 2
    // Draws 3 and 4 (37539B8A, A7E3A104) make the second alea64, the black pawn's key on a1.
    EXPECT_EQ(cle_piece[-1][A1], 0xA7E3A10437539B8Aull);
}

TEST(Alea, Alea16SuitLaCongruence) {
    initialise_alea16(1);
    std::uint32_t etat = 1;
    for (int i = 0; i < 5; i++) {
        etat = etat * 1103515245u + 12345u;
        EXPECT_EQ(alea16(), int(etat >> 16));
    }
    initialise_alea16(12345);
    int a = alea16();
    initialise_alea16(12345);
    EXPECT_EQ(alea16(), a);
}

TEST(Cles, PositionDeDepart) {
    int camp = installe_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(fil.pos.cle_position, 0xA2D19E4CEE45CA9Eull);
    EXPECT_EQ(fil.pos.cle_pions, 0x8CA1C1D1u);
    EXPECT_EQ(cle_complete(fil.pos, 0, camp), 0x521D63F0B9DBC7F0ull);
    EXPECT_EQ(partie.cles[0], 0xA2D19E4CEE45CA9Eull);
}

TEST(Cles, ApresE4LaCaseEnPassantNeCompteQueSiUnPionPeutPrendre) {
    int camp = installe_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(fil.pos.etat_ply[0].en_passant, E3);
    EXPECT_EQ(fil.pos.cle_position, 0x256678B0CD4C98E4ull);
    EXPECT_EQ(cle_complete(fil.pos, 0, camp), 0xAAE84A1FB5F77856ull);

    // The same position reached by make from the start position.
    installe_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    joue_coup(fil.pos, BLANC, 0, fait_coup(E2, E4, PION));
    EXPECT_EQ(fil.pos.cle_position, 0x256678B0CD4C98E4ull);
    EXPECT_EQ(cle_complete(fil.pos, 1, NOIR), 0xAAE84A1FB5F77856ull);

    for (const char* pion : {"3p4", "5p2"}) {  // a black pawn on d4, then on f4
        std::string fen = std::string("rnbqkbnr/ppp1pppp/8/8/") + (pion[0] == '3' ? "3pP3" : "4Pp2") +
                          "/8/PPPP1PPP/RNBQKBNR b KQkq e3";
        camp = installe_fen(fen);
        ASSERT_EQ(fil.pos.etat_ply[0].en_passant, E3) << fen;
        std::uint64_t avec = cle_complete(fil.pos, 0, camp);
        fil.pos.etat_ply[0].en_passant = AUCUNE_CASE;
        EXPECT_EQ(avec, cle_complete(fil.pos, 0, camp) ^ cle_en_passant[E3]) << fen;
    }
}

TEST(Cles, EnPassantDesBordsNeRegardeQueLeBonCote) {
    // a6: only a pawn on b5 can take; h6: only one on g5.
    struct Cas { const char* fen; int ep; bool compte; };
    const Cas cas[] = {
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6", A6, true},
        {"4k3/8/8/p6P/8/8/8/4K3 w - a6", A6, false},
        {"4k3/8/8/6Pp/8/8/8/4K3 w - h6", H6, true},
        {"4k3/8/8/P6p/8/8/8/4K3 w - h6", H6, false},
    };
    for (const Cas& c : cas) {
        int camp = installe_fen(c.fen);
        fil.pos.etat_ply[0].en_passant = std::uint8_t(c.ep);  // set by hand: the reader may drop unusable squares
        std::uint64_t avec = cle_complete(fil.pos, 0, camp);
        fil.pos.etat_ply[0].en_passant = AUCUNE_CASE;
        std::uint64_t sans = cle_complete(fil.pos, 0, camp);
        EXPECT_EQ(avec != sans, c.compte) << c.fen;
        if (c.compte) {
            EXPECT_EQ(avec ^ sans, cle_en_passant[c.ep]) << c.fen;
        }
    }
}

TEST(Cles, OctetsDeRoque) {
    int camp = installe_fen("r3k2r/8/8/8/8/8/8/R3K2R w - -");
    std::uint64_t aucun = cle_complete(fil.pos, 0, camp);
    struct Cas { int blanc, noir; std::uint64_t attendu; };
    const Cas cas[] = {
        {4, 0, 0},  // has castled: no key
        {6, 0, cle_roque_blanc[1]},
        {5, 0, cle_roque_blanc[0]},
        {3, 3, cle_roque_blanc[0] ^ cle_roque_blanc[1] ^ cle_roque_noir[0] ^ cle_roque_noir[1]},
        {0, 2, cle_roque_noir[1]},
    };
    for (const Cas& c : cas) {
        fil.pos.etat_ply[0].roque_blanc = std::uint8_t(c.blanc);
        fil.pos.etat_ply[0].roque_noir = std::uint8_t(c.noir);
        EXPECT_EQ(cle_complete(fil.pos, 0, camp) ^ aucun, c.attendu) << c.blanc << " " << c.noir;
    }
    fil.pos.etat_ply[0].roque_blanc = fil.pos.etat_ply[0].roque_noir = 0;
    EXPECT_EQ(cle_complete(fil.pos, 0, NOIR) ^ aucun, cle_trait[0] ^ cle_trait[1]);
}

TEST(Cles, CleCompleteNeDependPasDesMisesAJourIncrementales) {
    int camp = installe_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    fil.pos.cle_position ^= 0x1234;  // a drifted key is rebuilt from the board first
    EXPECT_EQ(cle_complete(fil.pos, 0, camp), 0x521D63F0B9DBC7F0ull);
}

TEST(Cles, ClePlateauDuRecord) {
    initialise_plateau();
    fil.pos.cle_position = cle_plateau(position_depart);
    EXPECT_EQ(fil.pos.cle_position, 0xA2D19E4CEE45CA9Eull);
}

}  // namespace
