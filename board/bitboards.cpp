// The search position's bitboards, the tables built at start-up, and the attack queries.
#include "board/bitboards.h"


// Indexed by square 0 ... 64. Entry 64 stays empty, so code can index it with a missing square and
// get no bits without a branch.
Bitboard masque_case[65];
Bitboard masque_inverse[64];
Bitboard masque_90[64], masque_a8h1[64], masque_a1h8[64];
Bitboard inverse_90[64], inverse_a8h1[64], inverse_a1h8[64];
Bitboard masque_rangee[8], masque_colonne[8];
Bitboard sauf_colonne_a, sauf_colonne_h;
Bitboard vide_petit_roque_blanc, vide_grand_roque_blanc, vide_petit_roque_noir, vide_grand_roque_noir;
Bitboard rayon_nord[64], rayon_sud[64], rayon_est[64], rayon_ouest[64];
Bitboard rayon_nord_est[64], rayon_sud_ouest[64], rayon_nord_ouest[64], rayon_sud_est[64];
Bitboard colonnes_voisines[64];
Bitboard zone_avant_blanc[64], zone_avant_noir[64];
Bitboard flancs_avant_blanc[64], flancs_avant_noir[64];
Bitboard voisins_arriere[64], voisins_avant_2_3[64];
Bitboard colonnes_de_octet[256];
Bitboard attaquants_pion_blanc[64], attaquants_pion_noir[64];
Bitboard attaques_cavalier[64], attaques_roi[64];
// Each line table is indexed first by square, then by the 8-bit occupancy of that square's line as
// the vue_ functions cut it. remplit_ligne fills all 256 bytes for every square.
Bitboard attaques_rangee[64][256], attaques_colonne[64][256];
Bitboard attaques_a8h1[64][256], attaques_a1h8[64][256];
Bitboard attaques_fou_vide[64], attaques_tour_vide[64];
Bitboard entre[64][64];
std::int8_t direction[64][64];
// A right shift of the rotated occupancy that leaves the diagonal's highest-file square at bit 0
// and its other squares just above it.
int decalage_a8h1[64], decalage_a1h8[64];
std::uint8_t premier_bit_octet[256], dernier_bit_octet[256];
std::int32_t numero_diagonale_a1h8[64], numero_diagonale_a8h1[64];

namespace {

bool sur_echiquier(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The set of the square (f, r), empty when it is off the board.
Bitboard case_si_existe(int f, int r) { return sur_echiquier(f, r) ? masque_case[8 * r + f] : 0; }

// Squares reached from s stepping (df, dr) until the edge, s excluded.
Bitboard rayon(int s, int df, int dr) {
    Bitboard b = 0;
    // The walk starts one step away, so s is never included, and sur_echiquier stops it at the
    // edge. From a1 going north the ray is a2 ... a8, seven squares; from a8 going north it is
    // empty.
    for (int f = colonne(s) + df, r = rangee(s) + dr; sur_echiquier(f, r); f += df, r += dr)
        b |= masque_case[8 * r + f];
    return b;
}

// Positions in the rotated layouts (bit 63 - position).
int position_90(int s) { return 8 * colonne(s) + 7 - rangee(s); }

// Diagonals of constant f + r are laid out one after another, d = 0 (a1 alone) to 14. Diagonal i
// holds i + 1 squares up to i = 7 and 15 - i after that. Within a diagonal, squares go by file
// from its lowest file, max(0, d - 7). Example: a2 gives 1, b1 gives 2, h8 gives 63.
int position_a8h1(int s) {
    int d = colonne(s) + rangee(s), avant = 0;
    for (int i = 0; i < d; i++) avant += (i < 8 ? i : 14 - i) + 1;
    return avant + colonne(s) - (d > 7 ? d - 7 : 0);
}

// Diagonals of constant f - r go from d = 7 (h1 alone) down to -7. Each earlier diagonal adds its
// length 8 - |i|, and squares go by file from max(0, d). Example: h1 gives 0, a8 gives 63.
int position_a1h8(int s) {
    int d = colonne(s) - rangee(s), avant = 0;
    for (int i = 7; i > d; i--) avant += 8 - (i < 0 ? -i : i);
    return avant + colonne(s) - (d > 0 ? d : 0);
}

// Position of the last square of s's diagonal in the layout, from which the byte is cut.
int fin_a8h1(int s) {
    // Up to d = 7 the diagonal ends on rank 1 at file d; past it, it ends on the h-file at rank d
    // - 7. Example: g3 (d = 8) ends on h2, square 15.
    int d = colonne(s) + rangee(s);
    return position_a8h1(8 * (d > 7 ? d - 7 : 0) + (d > 7 ? 7 : d));  // the square of highest file
}
int fin_a1h8(int s) {
    // Example: c1 (d = 2) ends on h6, 8 x 5 + 7 = 47. a4 (d = -3) ends on e8, 56 + 7 - 3 = 60.
    int d = colonne(s) - rangee(s);
    return position_a1h8(d >= 0 ? 8 * (7 - d) + 7 : 8 * 7 + 7 + d);   // the square of highest file
}

void octets_de_colonnes() {
    for (int b = 0; b < 256; b++) {
        // 8 stays only when no bit is set. Example: byte 0x24 has the c- and f-file bits, so
        // premier = 2 and dernier = 5. The downward loop leaves the lowest file set, and the
        // upward loop leaves the highest.
        premier_bit_octet[b] = dernier_bit_octet[b] = 8;
        for (int f = 7; f >= 0; f--)
            if (b & (0x80 >> f)) premier_bit_octet[b] = f;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) dernier_bit_octet[b] = f;
    }
}

void masques_simples() {
    for (int s = 0; s < 64; s++) {
        // Square 0 (a1) is the most significant bit, square 63 the least.
        masque_case[s] = Bitboard(1) << (63 - s);
        masque_inverse[s] = ~masque_case[s];
    }
    // Square 64 stands for no square, so its mask adds nothing to any set.
    masque_case[64] = 0;
    for (int i = 0; i < 8; i++) {
        masque_rangee[i] = masque_colonne[i] = 0;
        for (int j = 0; j < 8; j++) {
            masque_rangee[i] |= masque_case[8 * i + j];
            masque_colonne[i] |= masque_case[8 * j + i];
        }
    }
    sauf_colonne_a = ~masque_colonne[0];
    sauf_colonne_h = ~masque_colonne[7];
    vide_petit_roque_blanc = masque_case[F1] | masque_case[G1];
    vide_grand_roque_blanc = masque_case[B1] | masque_case[C1] | masque_case[D1];
    vide_petit_roque_noir = masque_case[F8] | masque_case[G8];
    vide_grand_roque_noir = masque_case[B8] | masque_case[C8] | masque_case[D8];
    for (int s = 0; s < 64; s++) {
        // North adds one rank and east adds one file, so rayon_nord of a1 is the rest of the
        // a-file.
        rayon_nord[s] = rayon(s, 0, 1);
        rayon_sud[s] = rayon(s, 0, -1);
        rayon_est[s] = rayon(s, 1, 0);
        rayon_ouest[s] = rayon(s, -1, 0);
        rayon_nord_est[s] = rayon(s, 1, 1);
        rayon_sud_ouest[s] = rayon(s, -1, -1);
        rayon_nord_ouest[s] = rayon(s, -1, 1);
        rayon_sud_est[s] = rayon(s, 1, -1);
    }
}

// Squares of the files f-1 and f+1 (and f itself when `centre`) on ranks r_min ... r_max.
Bitboard bande(int f, int r_min, int r_max, bool centre) {
    // The rank loop is empty when r_min > r_max, for example for the area ahead of a white pawn on
    // rank 8. case_si_existe drops files and ranks that fall off the board.
    Bitboard b = 0;
    for (int r = r_min; r <= r_max; r++)
        for (int g = f - 1; g <= f + 1; g++)
            if (g != f || centre) b |= case_si_existe(g, r);
    return b;
}

void masques_de_pions() {
    for (int s = 0; s < 64; s++) {
        int f = colonne(s), r = rangee(s);
        colonnes_voisines[s] = bande(f, 0, 7, false);
        zone_avant_blanc[s] = bande(f, r + 1, 7, true);
        zone_avant_noir[s] = bande(f, 0, r - 1, true);
        flancs_avant_blanc[s] = bande(f, r + 1, 7, false);
        flancs_avant_noir[s] = bande(f, 0, r - 1, false);
        // s < 48 keeps ranks 1 to 6. On rank 1, rank r - 1 is off the board, so only the
        // neighbours on rank r remain.
        voisins_arriere[s] = s < 48 ? bande(f, r - 1, r, false) : 0;
        voisins_avant_2_3[s] = s < 48 ? bande(f, r + 2, r + 3, false) : 0;
    }
}

void attaques_sauteurs() {
    static const int sauts_cavalier[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int pas_roi[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // A file byte uses bit 7 for the a-file (0x80 >> f), the same layout as the tables built by
    // octets_de_colonnes.
    for (int b = 0; b < 256; b++) {
        colonnes_de_octet[b] = 0;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) colonnes_de_octet[b] |= masque_colonne[f];
    }
    for (int s = 0; s < 64; s++) {
        int f = colonne(s), r = rangee(s);
        // A white pawn takes diagonally upward, so it attacks s from one rank below. For c3 the
        // attackers are b2 and d2; on the a-file only one attacker square is on the board.
        attaquants_pion_blanc[s] = case_si_existe(f - 1, r - 1) | case_si_existe(f + 1, r - 1);
        attaquants_pion_noir[s] = case_si_existe(f - 1, r + 1) | case_si_existe(f + 1, r + 1);
        attaques_cavalier[s] = attaques_roi[s] = 0;
        for (int i = 0; i < 8; i++) {
            attaques_cavalier[s] |= case_si_existe(f + sauts_cavalier[i][0], r + sauts_cavalier[i][1]);
            attaques_roi[s] |= case_si_existe(f + pas_roi[i][0], r + pas_roi[i][1]);
        }
    }
}

void masques_tournes() {
    for (int s = 0; s < 64; s++) {
        masque_90[s] = Bitboard(1) << (63 - position_90(s));
        masque_a8h1[s] = Bitboard(1) << (63 - position_a8h1(s));
        masque_a1h8[s] = Bitboard(1) << (63 - position_a1h8(s));
        inverse_90[s] = ~masque_90[s];
        inverse_a8h1[s] = ~masque_a8h1[s];
        inverse_a1h8[s] = ~masque_a1h8[s];
        // These shifts depend on fin_, which uses position_; remplit_ligne reads them through
        // bit_a8h1 and bit_a1h8.
        decalage_a8h1[s] = 63 - fin_a8h1(s);
        decalage_a1h8[s] = 63 - fin_a1h8(s);
    }
}

void entre_et_direction() {
    // Each step gives file step, rank step and the matching change of square index: 9 means one
    // file and one rank up.
    static const int pas[8][3] = {{1, 0, 1},  {-1, 0, -1}, {0, 1, 8},  {0, -1, -8},
                                  {1, 1, 9},  {-1, -1, -9}, {-1, 1, 7}, {1, -1, -7}};
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            // Pairs that no ray connects keep all squares and direction 0.
            entre[a][b] = ~Bitboard(0);
            direction[a][b] = 0;
        }
        for (const auto& p : pas) {
            Bitboard passees = 0;
            for (int f = colonne(a) + p[0], r = rangee(a) + p[1]; sur_echiquier(f, r); f += p[0], r += p[1]) {
                // Each square gets the set of squares passed before reaching it, so adjacent
                // squares get an empty set. Example: a1 to d4 gives b2 | c3, with direction 9.
                entre[a][8 * r + f] = passees;
                direction[a][8 * r + f] = std::int8_t(p[2]);
                passees |= masque_case[8 * r + f];
            }
        }
    }
}

// Bit of square q in the occupancy byte of a line through s.
int bit_rangee(int, int q) { return 7 - colonne(q); }
int bit_colonne(int, int q) { return rangee(q); }
// This equals fin minus the position of q, so the diagonal's last square is bit 0. Bits of other
// diagonals that fall into the byte never change an entry, because only squares on the line are
// tested.
int bit_a8h1(int s, int q) { return 63 - decalage_a8h1[s] - position_a8h1(q); }
int bit_a1h8(int s, int q) { return 63 - decalage_a1h8[s] - position_a1h8(q); }

// From s along (df, dr) both ways, one square at a time, up to and including the
// first square whose bit is set in the byte, or to the edge.
void remplit_ligne(Bitboard table[64][256], int df, int dr, int (*bit)(int, int)) {
    for (int s = 0; s < 64; s++)
        for (int octet = 0; octet < 256; octet++) {
            // The bit of s itself is never read, and the first blocker is included whatever its
            // colour, so callers mask out their own pieces.
            Bitboard vues = 0;
            for (int sens = 1; sens >= -1; sens -= 2)
                for (int f = colonne(s) + sens * df, r = rangee(s) + sens * dr; sur_echiquier(f, r);
                     f += sens * df, r += sens * dr) {
                    vues |= masque_case[8 * r + f];
                    if (octet >> bit(s, 8 * r + f) & 1) break;
                }
            table[s][octet] = vues;
        }
}

}  // namespace

void init_tables() {
    // masques_simples must run before every later step, because they all read masque_case.
    // masques_tournes must precede the diagonal remplit_ligne calls, which read decalage_a8h1 and
    // decalage_a1h8.
    octets_de_colonnes();
    masques_simples();
    masques_de_pions();
    attaques_sauteurs();
    masques_tournes();
    entre_et_direction();
    remplit_ligne(attaques_rangee, 1, 0, bit_rangee);
    remplit_ligne(attaques_colonne, 0, 1, bit_colonne);
    remplit_ligne(attaques_a8h1, 1, -1, bit_a8h1);
    remplit_ligne(attaques_a1h8, 1, 1, bit_a1h8);
    for (int s = 0; s < 64; s++) {
        // Byte 0 means an empty line, so these entries are the full rays to the edges.
        attaques_fou_vide[s] = attaques_a8h1[s][0] | attaques_a1h8[s][0];
        attaques_tour_vide[s] = attaques_rangee[s][0] | attaques_colonne[s][0];
    }
}

void init_numeros_diagonales() {
    for (int s = 0; s < 64; s++) {
        // Both numbers run from -7 to 7. Example: e4 (f = 4, r = 3) gives 1 and 0.
        numero_diagonale_a1h8[s] = colonne(s) - rangee(s);
        numero_diagonale_a8h1[s] = colonne(s) + rangee(s) - 7;
    }
}
