#pragma once
// Bitboards of the search position, the precomputed masks and attack tables, and
// the attack queries. Square s is bit 63 - s: a1 is the most significant bit.
#include "board/echiquier.h"
#include "board/types.h"

#include <cstdint>

// Masks.
extern Bitboard masque_case[65];  // entry 64 is empty: "no square" adds nothing
extern Bitboard masque_inverse[64];
extern Bitboard masque_90[64], masque_a8h1[64], masque_a1h8[64];

// The pieces of one colour and type; for the king, the set of its square.
inline Bitboard pieces_de(const PositionRecherche& pos, int camp, int type) {
    return type == ROI ? masque_case[pos.case_roi[camp]] : pos.pieces[camp][type];
}
extern Bitboard inverse_90[64], inverse_a8h1[64], inverse_a1h8[64];
extern Bitboard masque_rangee[8];   // index 0 = rank 1
extern Bitboard masque_colonne[8];  // index 0 = a-file
extern Bitboard sauf_colonne_a, sauf_colonne_h;
extern Bitboard vide_petit_roque_blanc, vide_grand_roque_blanc;
extern Bitboard vide_petit_roque_noir, vide_grand_roque_noir;
extern Bitboard rayon_nord[64], rayon_sud[64], rayon_est[64], rayon_ouest[64];
extern Bitboard rayon_nord_est[64], rayon_sud_ouest[64], rayon_nord_ouest[64], rayon_sud_est[64];

// Pawn-structure masks.
extern Bitboard colonnes_voisines[64];
extern Bitboard zone_avant_blanc[64], zone_avant_noir[64];
extern Bitboard flancs_avant_blanc[64], flancs_avant_noir[64];
extern Bitboard voisins_arriere[64];     // files f +- 1, ranks r - 1 and r; empty from square 48
extern Bitboard voisins_avant_2_3[64];   // files f +- 1, ranks r + 2 and r + 3; empty from square 48
extern Bitboard colonnes_de_octet[256];  // files of a file byte (bit 7 = a-file)

// Attacks.
extern Bitboard attaquants_pion_blanc[64];  // squares from which a white pawn attacks s
extern Bitboard attaquants_pion_noir[64];
extern Bitboard attaques_cavalier[64];
extern Bitboard attaques_roi[64];
extern Bitboard attaques_rangee[64][256];  // by the rank byte of the occupancy
extern Bitboard attaques_colonne[64][256]; // by the file byte of occupation_90
extern Bitboard attaques_a8h1[64][256];    // by the diagonal byte of occupation_a8h1
extern Bitboard attaques_a1h8[64][256];
extern Bitboard attaques_fou_vide[64];
extern Bitboard attaques_tour_vide[64];
extern Bitboard entre[64][64];          // strictly between two aligned squares, else everything
extern std::int8_t direction[64][64];   // step from a towards b, 0 if not aligned
extern int decalage_a8h1[64], decalage_a1h8[64];
extern std::uint8_t premier_bit_octet[256];  // file of the highest bit of a file byte, 8 for 0
extern std::uint8_t dernier_bit_octet[256];  // file of the lowest bit, 8 for 0
extern std::int32_t numero_diagonale_a1h8[64];  // f - r
extern std::int32_t numero_diagonale_a8h1[64];  // f + r - 7

// Builds every table above except the diagonal numbers. Call once at start-up,
// before any position is set up. (The evaluation's outside-passer table is built by
// its own init_pions_exterieurs, which start-up calls right after this.)
void init_tables();
void init_numeros_diagonales();

inline int compte_bits(Bitboard b) { return __builtin_popcountll(b); }
// Lowest-numbered square (most significant bit); 64 for an empty set.
inline int premiere_case(Bitboard b) { return b ? __builtin_clzll(b) : 64; }
// Highest-numbered square (least significant bit); 64 for an empty set.
inline int derniere_case(Bitboard b) { return b ? 63 - __builtin_ctzll(b) : 64; }

// Sliding attacks from s through an occupancy, one line each, given as the board (for
// the rank), or turned for files and diagonals as the position keeps it.
inline Bitboard vue_rangee(Bitboard occupation, int s) {
    return attaques_rangee[s][(occupation >> (56 - 8 * (s >> 3))) & 255];
}
inline Bitboard vue_colonne(Bitboard occupation_90, int s) {
    return attaques_colonne[s][(occupation_90 >> (56 - 8 * (s & 7))) & 255];
}
inline Bitboard vue_a8h1(Bitboard occupation_a8h1, int s) {
    return attaques_a8h1[s][(occupation_a8h1 >> decalage_a8h1[s]) & 255];
}
inline Bitboard vue_a1h8(Bitboard occupation_a1h8, int s) {
    return attaques_a1h8[s][(occupation_a1h8 >> decalage_a1h8[s]) & 255];
}

// The same through the current occupancy.
inline Bitboard vue_rangee(const PositionRecherche& pos, int s) {
    return vue_rangee(pos.occupation[0] | pos.occupation[1], s);
}
inline Bitboard vue_colonne(const PositionRecherche& pos, int s) { return vue_colonne(pos.occupation_90, s); }
inline Bitboard vue_a8h1(const PositionRecherche& pos, int s) { return vue_a8h1(pos.occupation_a8h1, s); }
inline Bitboard vue_a1h8(const PositionRecherche& pos, int s) { return vue_a1h8(pos.occupation_a1h8, s); }
inline Bitboard attaques_fou(const PositionRecherche& pos, int s) { return vue_a8h1(pos, s) | vue_a1h8(pos, s); }
inline Bitboard attaques_tour(const PositionRecherche& pos, int s) { return vue_rangee(pos, s) | vue_colonne(pos, s); }
inline Bitboard attaques_dame(const PositionRecherche& pos, int s) {
    return attaques_fou(pos, s) | attaques_tour(pos, s);
}

// Is square s attacked by a piece of colour c? Looks at the pieces only, the cheap
// tests first; the empty-board tests skip the occupancy lookups when no slider of c
// stands on a line through s.
template <int c>
inline bool case_attaquee_par(const PositionRecherche& pos, int s) {
    const Bitboard cavaliers = pos.pieces[c][CAVALIER];
    const Bitboard dames = pos.pieces[c][DAME];
    const Bitboard fous = pos.pieces[c][FOU] | dames;
    const Bitboard tours = pos.pieces[c][TOUR] | dames;
    if (attaques_cavalier[s] & cavaliers) return true;
    if ((attaques_fou_vide[s] & fous) && (attaques_fou(pos, s) & fous)) return true;
    if ((attaques_tour_vide[s] & tours) && (attaques_tour(pos, s) & tours)) return true;
    if (masque_case[pos.case_roi[c]] & attaques_roi[s]) return true;
    return c == BLANC ? (attaquants_pion_blanc[s] & pos.pieces[BLANC][PION]) != 0
                      : (attaquants_pion_noir[s] & pos.pieces[NOIR][PION]) != 0;
}

inline bool case_attaquee(const PositionRecherche& pos, int s, int c) {
    return c == BLANC ? case_attaquee_par<BLANC>(pos, s) : case_attaquee_par<NOIR>(pos, s);
}
// Squares of all pieces, of both colours, that attack s (first blockers only). Inline,
// and the empty-board tests skip a slider lookup when no slider stands on its lines: the
// king-safety term asks it for every square around both kings at every evaluation.
inline Bitboard attaquants(const PositionRecherche& pos, int s) {
    Bitboard a = ((masque_case[pos.case_roi[0]] | masque_case[pos.case_roi[1]]) & attaques_roi[s]) |
                 (attaques_cavalier[s] & (pos.pieces[BLANC][CAVALIER] | pos.pieces[NOIR][CAVALIER])) |
                 (attaquants_pion_noir[s] & pos.pieces[NOIR][PION]) |
                 (attaquants_pion_blanc[s] & pos.pieces[BLANC][PION]);
    if (attaques_tour_vide[s] & pos.tours_dames) a |= attaques_tour(pos, s) & pos.tours_dames;
    if (attaques_fou_vide[s] & pos.fous_dames) a |= attaques_fou(pos, s) & pos.fous_dames;
    return a;
}
