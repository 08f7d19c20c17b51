#pragma once
// Opening names. "eco.bib" maps compact position codes to entries of "eco.txt"
// (three lines each: code, opening, variation). Both live in the working directory.
#include <cstddef>
#include <cstdint>

struct PositionRecherche;

// The code of a position (bytes 0..27) and, in a record of "eco.bib", the entry number.
//  0..7   occupancy, bit s set when square s (a1 = 0) holds a piece, little-endian
//  8..23  one nibble per occupied square in square order, low half first: type, +8 for Black
//  24     flags: 1 White O-O, 2 Black O-O, 4 White O-O-O, 8 Black O-O-O, 16 Black to move
//  25     0
//  26..27 en passant square when a pawn of the side to move can take there, else 0
//  28..31 entry number (little-endian) in a record; 0 in a fresh code
struct CodePosition {
    std::uint8_t octets[32];
};
static_assert(sizeof(CodePosition) == 32, "an eco.bib record is 32 bytes");
constexpr int TAILLE_CODE_POSITION = 28;  // bytes that identify a position

constexpr int TAILLE_NOM_OUVERTURE = 512;

// The records of "eco.bib", sorted in decreasing byte order; null when not loaded.
extern CodePosition* table_classification;
extern std::size_t nb_classifications;
// The last opening name found; empty at start-up.
extern char nom_ouverture[TAILLE_NOM_OUVERTURE];

void charge_classification();
void libere_classification();
// Code of the search position with the castling and en passant state of etat_ply[ply].
void code_position(PositionRecherche& pos, CodePosition& code, int camp, int ply);
// Appends the entry's three lines to `nom` (which holds `taille` bytes, zero included)
// when the code is known. The name is cut rather than overflowing the buffer.
bool classe_position(const CodePosition& code, char* nom, std::size_t taille = TAILLE_NOM_OUVERTURE);
