#pragma once
// The board's vocabulary: squares, colours, piece codes and the move code `Coup`.
// This is the one place where the bit layout of a move is written.
#include <cstdint>

// A set of squares, one bit each (board/bitboards.h: square s is bit 63 - s).
using Bitboard = std::uint64_t;

// Squares: 8 x rank + file, a1 = 0, h1 = 7, a8 = 56, h8 = 63; 64 means "no square".
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    AUCUNE_CASE
};

constexpr int colonne(int c) { return c & 7; }  // 0 = a-file
constexpr int rangee(int c) { return c >> 3; }  // 0 = rank 1

// Colours, wherever a colour or a side to move is stored or passed.
enum : int { BLANC = 0, NOIR = 1 };

// Piece types; a white piece is +type, a black piece -type, 0 is an empty square.
enum : int { VIDE = 0, PION = 1, CAVALIER = 2, FOU = 3, TOUR = 4, DAME = 5, ROI = 6 };

// Material value of a type in centipawns; the king counts 0.
inline constexpr int valeur_piece[7] = {0, 100, 300, 300, 500, 900, 0};

// Letters of the types in type order, index 0 unused.
inline constexpr char lettres_blancs[8] = " PNBRQK";
inline constexpr char lettres_noirs[8] = " pnbrqk";

// The move code, 32 bits:
//   0-5 depart, 6-11 arrivee, 12-14 piece (type of the mover), 15-17 prise (type
//   taken, 1 for en passant), 18-20 promotion (5, 4, 3, 2 or 0), 21 donne_echec.
using Coup = std::uint32_t;

constexpr int depart(Coup c) { return c & 63; }
constexpr int arrivee(Coup c) { return (c >> 6) & 63; }
constexpr int piece(Coup c) { return (c >> 12) & 7; }
constexpr int prise(Coup c) { return (c >> 15) & 7; }
constexpr int promotion(Coup c) { return (c >> 18) & 7; }
constexpr bool donne_echec(Coup c) { return (c >> 21) & 1; }

constexpr Coup fait_coup(int de, int vers, int type, int pris = 0, int promu = 0) {
    return Coup(de) | Coup(vers) << 6 | Coup(type) << 12 | Coup(pris) << 15 | Coup(promu) << 18;
}

constexpr Coup DRAPEAU_ECHEC = 1u << 21;            // the gives-check bit
constexpr Coup MASQUE_SANS_ECHEC = 0x1FFFFFu;       // moves are stored and compared without it
constexpr Coup MASQUE_PRISE_OU_PROMOTION = 0x1F8000u;

// Castling is the king's move of two files.
constexpr Coup PETIT_ROQUE_BLANC = 0x6184u;  // e1g1
constexpr Coup GRAND_ROQUE_BLANC = 0x6084u;  // e1c1
constexpr Coup PETIT_ROQUE_NOIR = 0x6FBCu;   // e8g8
constexpr Coup GRAND_ROQUE_NOIR = 0x6EBCu;   // e8c8
static_assert(PETIT_ROQUE_BLANC == fait_coup(E1, G1, ROI) && GRAND_ROQUE_NOIR == fait_coup(E8, C8, ROI));

// Castling bytes: bit values of the rights, and the has-castled mark of the search.
enum : int { DROIT_PETIT_ROQUE = 1, DROIT_GRAND_ROQUE = 2, A_ROQUE = 4 };
