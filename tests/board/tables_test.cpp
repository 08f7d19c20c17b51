// Bit layout, masks and attack tables, against the rules they encode.
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The OR of single-square masks; order and duplicates make no difference.
Bitboard cases(std::initializer_list<int> liste) {
    Bitboard b = 0;
    for (int s : liste) b |= masque_case[s];
    return b;
}

// initialise_plateau fills every table before each test.
class Tables : public ::testing::Test {
protected:
    void SetUp() override { initialise_plateau(); }
};

TEST_F(Tables, BitDeChaqueCaseEtBalayages) {
    // Square 0 (a1) is the most significant bit and h8 is bit 0; index 64 is an empty mask, and
    // the scans return 64 for an empty set.
    EXPECT_EQ(masque_case[A1], 0x8000000000000000ull);
    EXPECT_EQ(masque_case[H8], 1ull);
    EXPECT_EQ(masque_case[64], 0ull);
    EXPECT_EQ(premiere_case(0), 64);
    EXPECT_EQ(derniere_case(0), 64);
    EXPECT_EQ(premiere_case(cases({A1, H8})), A1);
    EXPECT_EQ(derniere_case(cases({A1, H8})), H8);
    EXPECT_EQ(premiere_case(cases({C3, E5})), C3);
    EXPECT_EQ(derniere_case(cases({C3, E5})), E5);
    // Eight squares of the rank mask plus h8 give 9.
    EXPECT_EQ(compte_bits(masque_rangee[1] | masque_case[H8]), 9);
}

// entre holds the squares strictly between two squares on a line; adjacent squares give 0, and
// unaligned or equal squares give all ones.
TEST_F(Tables, EntreEtDirection) {
    EXPECT_EQ(entre[A1][H8], cases({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(entre[A1][B3], ~0ull);
    EXPECT_EQ(entre[E4][E5], 0ull);
    EXPECT_EQ(entre[E4][E4], ~0ull);
    EXPECT_EQ(entre[H1][A1], cases({B1, C1, D1, E1, F1, G1}));
    // direction is the square-index step along the line: +9 up a diagonal, +7 from h1 towards a8,
    // ±1 on a rank, ±8 on a file, and 0 when the squares are not aligned.
    EXPECT_EQ(direction[A1][H8], 9);
    EXPECT_EQ(direction[H8][A1], -9);
    EXPECT_EQ(direction[H1][A8], 7);
    EXPECT_EQ(direction[A1][B3], 0);
    EXPECT_EQ(direction[E4][E8], 8);
    EXPECT_EQ(direction[E4][A4], -1);
    EXPECT_EQ(direction[E4][E4], 0);
}

// The offsets are triangular numbers: diagonals of length 1, 2, 3, … start at bits 0, 1, 3, 6, 10,
// 15, 21, 28 of the rotated layout, so the long diagonal begins at 28.
TEST_F(Tables, DecalagesDesDiagonales) {
    const int a8h1_1[8] = {63, 61, 58, 54, 49, 43, 36, 28}, a8h1_2[8] = {61, 58, 54, 49, 43, 36, 28, 21};
    const int a8h1_8[8] = {28, 21, 15, 10, 6, 3, 1, 0};
    const int a1h8_1[8] = {28, 36, 43, 49, 54, 58, 61, 63}, a1h8_2[8] = {21, 28, 36, 43, 49, 54, 58, 61};
    const int a1h8_8[8] = {0, 1, 3, 6, 10, 15, 21, 28};
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(decalage_a8h1[f], a8h1_1[f]);
        EXPECT_EQ(decalage_a8h1[8 + f], a8h1_2[f]);
        EXPECT_EQ(decalage_a8h1[56 + f], a8h1_8[f]);
        EXPECT_EQ(decalage_a1h8[f], a1h8_1[f]);
        EXPECT_EQ(decalage_a1h8[8 + f], a1h8_2[f]);
        EXPECT_EQ(decalage_a1h8[56 + f], a1h8_8[f]);
    }
    // Positions in the layouts: a1 = 0, a2 = 1, b1 = 2, ... for a8h1; h1 = 0, g1 = 1, h2 = 2 for a1h8.
    EXPECT_EQ(masque_a8h1[A1], 1ull << 63);
    EXPECT_EQ(masque_a8h1[A2], 1ull << 62);
    EXPECT_EQ(masque_a8h1[B1], 1ull << 61);
    // a8 opens the long a8h1 diagonal at position 28; h1 closes it at 28 + 7 = 35.
    EXPECT_EQ(masque_a8h1[A8], 1ull << (63 - 28));
    EXPECT_EQ(masque_a8h1[H1], 1ull << (63 - 35));
    EXPECT_EQ(masque_a1h8[H1], 1ull << 63);
    EXPECT_EQ(masque_a1h8[G1], 1ull << 62);
    EXPECT_EQ(masque_a1h8[H2], 1ull << 61);
    EXPECT_EQ(masque_a1h8[A1], 1ull << (63 - 28));
    EXPECT_EQ(masque_a1h8[A8], 1ull);
    EXPECT_EQ(masque_90[A8], 1ull << 63);  // file a, rank 8 first
    // File a occupies positions 0 to 7 in the 90-degree layout, from a8 down to a1, which is
    // position 7, hence bit 56.
    EXPECT_EQ(masque_90[A1], 1ull << 56);
}

TEST_F(Tables, AttaquesParOctet) {
    // d4 with b4 and g4 set in the rank byte (file f is bit 7 - f).
    EXPECT_EQ(attaques_rangee[D4][0x40 | 0x02], cases({B4, C4, E4, F4, G4}));
    // Bit 7 of b8's a8h1 byte belongs to h1, on another diagonal.
    for (int b = 0; b < 128; b++) EXPECT_EQ(attaques_a8h1[B8][b], attaques_a8h1[B8][b | 0x80]) << b;
    // On an empty board, a rook on a1 sees its whole rank and file except its own square.
    EXPECT_EQ(attaques_tour_vide[A1], (masque_rangee[0] | masque_colonne[0]) & ~masque_case[A1]);
    // Bishop on d4: 3 squares towards a1, 4 towards h8, 3 towards a7 and 3 towards g1, 13 in all.
    EXPECT_EQ(compte_bits(attaques_fou_vide[D4]), 13);
    EXPECT_EQ(attaques_cavalier[A1], cases({B3, C2}));
    EXPECT_EQ(attaques_roi[H8], cases({G8, G7, H7}));
    // The tables hold the squares a pawn would attack from: a white pawn takes e4 from d3 or f3,
    // and a black pawn takes a4 only from b5, at the board's edge.
    EXPECT_EQ(attaquants_pion_blanc[E4], cases({D3, F3}));
    EXPECT_EQ(attaquants_pion_noir[A4], cases({B5}));
}

// The rotated lookups against a walk over the board, for random occupancies.
TEST_F(Tables, AttaquesGlissantesSelonLOccupation) {
    std::mt19937_64 alea(2024);
    for (int essai = 0; essai < 300; essai++) {
        // ANDing two draws sets each bit with probability 1/4, so rays run several squares before
        // meeting a piece.
        Bitboard occ = alea() & alea();
        fil.pos.occupation[0] = occ;
        fil.pos.occupation[1] = 0;
        // The rotated occupancies are rebuilt from the per-square masks so they agree with occ.
        fil.pos.occupation_90 = fil.pos.occupation_a8h1 = fil.pos.occupation_a1h8 = 0;
        for (int s = 0; s < 64; s++)
            if (occ & masque_case[s]) {
                fil.pos.occupation_90 |= masque_90[s];
                fil.pos.occupation_a8h1 |= masque_a8h1[s];
                fil.pos.occupation_a1h8 |= masque_a1h8[s];
            }
        for (int s = 0; s < 64; s++) {
            // One ray set per line kind: 0 rank, 1 file, 2 a8h1 diagonal, 3 a1h8 diagonal, chosen
            // by each step's third entry.
            Bitboard lignes[4] = {0, 0, 0, 0};
            const int pas[8][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 1}, {0, -1, 1},
                                   {1, -1, 2}, {-1, 1, 2}, {1, 1, 3}, {-1, -1, 3}};
            for (const auto& p : pas)
                for (int f = s % 8 + p[0], r = s / 8 + p[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += p[0], r += p[1]) {
                    lignes[p[2]] |= masque_case[8 * r + f];
                    if (occ & masque_case[8 * r + f]) break;
                }
            ASSERT_EQ(vue_rangee(fil.pos, s), lignes[0]) << s;
            ASSERT_EQ(vue_colonne(fil.pos, s), lignes[1]) << s;
            ASSERT_EQ(vue_a8h1(fil.pos, s), lignes[2]) << s;
            ASSERT_EQ(vue_a1h8(fil.pos, s), lignes[3]) << s;
        }
    }
}

TEST_F(Tables, MasquesDePions) {
    // Neighbour files only: d and f, two and three ranks ahead of e5, and for e4 its own rank and
    // the one behind.
    EXPECT_EQ(voisins_avant_2_3[E5], cases({D7, F7, D8, F8}));
    EXPECT_EQ(voisins_arriere[E4], cases({D3, F3, D4, F4}));
    EXPECT_EQ(voisins_arriere[A1], cases({B1}));
    // Squares on ranks 7 and 8 (indices 48 to 63) get empty masks from both tables.
    for (int s = 48; s < 64; s++) {
        EXPECT_EQ(voisins_arriere[s], 0ull);
        EXPECT_EQ(voisins_avant_2_3[s], 0ull);
    }
    EXPECT_EQ(colonnes_voisines[A4], masque_colonne[1]);
    EXPECT_EQ(zone_avant_blanc[G6], cases({F7, G7, H7, F8, G8, H8}));
    EXPECT_EQ(flancs_avant_noir[B3], cases({A2, C2, A1, C1}));
    EXPECT_EQ(zone_avant_noir[A1], 0ull);
    EXPECT_EQ(colonnes_de_octet[0x81], masque_colonne[0] | masque_colonne[7]);
    EXPECT_EQ(premier_bit_octet[0x81], 0);
    EXPECT_EQ(dernier_bit_octet[0x81], 7);
    // Bytes use bit 7 − f for file f: 0x10 is bit 4, hence file 3; an empty byte gives 8.
    EXPECT_EQ(premier_bit_octet[0x10], 3);
    EXPECT_EQ(premier_bit_octet[0], 8);
    EXPECT_EQ(dernier_bit_octet[0], 8);
    EXPECT_EQ(numero_diagonale_a1h8[H1], 7);
    EXPECT_EQ(numero_diagonale_a8h1[A1], -7);
    EXPECT_EQ(numero_diagonale_a8h1[H8], 7);
    EXPECT_EQ(sauf_colonne_a & masque_colonne[0], 0ull);
    EXPECT_EQ(vide_grand_roque_noir, cases({B8, C8, D8}));
}

TEST_F(Tables, CaseAttaqueeEtAttaquants) {
    installe_fen("4k3/8/8/b7/8/8/8/4K3 w - -");
    EXPECT_TRUE(case_attaquee(fil.pos, E1, NOIR));
    installe_fen("4k3/8/8/b7/8/8/3P4/4K3 w - -");
    EXPECT_FALSE(case_attaquee(fil.pos, E1, NOIR));
    // d4 is attacked by the front rook and the pawn, not by the rook behind the other
    // one, and not by the knight on e3.
    installe_fen("3rk3/3r4/8/8/8/2P1N3/8/4K3 w - -");
    // attaquants includes both colours: the black rook on d7 and the white pawn on c3, but not the
    // rook behind d7.
    EXPECT_EQ(attaquants(fil.pos, D4), cases({D7, C3}));
    EXPECT_TRUE(case_attaquee(fil.pos, D4, NOIR));
    EXPECT_TRUE(case_attaquee(fil.pos, D4, BLANC));
    EXPECT_TRUE(case_attaquee(fil.pos, D5, BLANC));   // the knight
    EXPECT_TRUE(case_attaquee(fil.pos, D2, BLANC));   // the king
    EXPECT_FALSE(case_attaquee(fil.pos, H5, BLANC));
}

}  // namespace
