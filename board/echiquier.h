#pragma once
// The game record (the game as the interface sees it) and the search position's
// byte board and per-ply state.
#include "board/types.h"

#include <cstdint>

constexpr int TAILLE_PARTIE = 512;  // plies of the game record, search positions included
constexpr int NB_ETATS_PLY = 64;    // per-ply entries of the search position

// One position of the game record.
struct PositionPartie {
    std::int32_t cases[64];              // piece code of each square
    std::uint8_t en_passant;             // square passed over by a double step, 64 if none
    std::uint8_t roque_blanc;            // 1 king side, 2 queen side
    std::uint8_t roque_noir;
    std::int32_t dernier_irreversible;   // nb_coups just before the last irreversible move
    std::int32_t trait;                  // side to move
    std::uint8_t tour_roque[2][2];       // each castling rook's square: [colour][0 king side, 1 queen side]
};

struct Echiquier {
    PositionPartie courante;
    PositionPartie initiale;
    std::uint32_t coups[TAILLE_PARTIE];  // depart, arrivee and piece of each ply's move
    std::uint64_t cles[TAILLE_PARTIE];   // piece key after i plies; the search appends its own
    std::int32_t nb_coups;
    std::int32_t camp_programme;
    // The position right after the last irreversible move, and its ply: a record that
    // starts again can begin there and keep every position that may still repeat.
    PositionPartie apres_irreversible;
    std::int32_t pli_irreversible;
};

// Per-ply state of the search position, 8 bytes.
struct EtatPly {
    std::uint8_t en_passant;   // 64 = none
    std::uint8_t roque_blanc;  // 1 king side, 2 queen side, 4 has castled
    std::uint8_t roque_noir;
    std::int32_t dernier_irreversible;
};
static_assert(sizeof(EtatPly) == 8);

extern Echiquier partie;                   // the one game record

// How castling is played in the game being played, set from its first position: the
// rooks' squares (the corners in standard chess) and how a castling is coded. In
// Chess960 (the option on, or a position whose castling rook or king stands elsewhere)
// castling is the king taking its own rook (e1h1): the king's target would not tell
// it from a king step. Standard chess keeps the king's two-file move (e1g1).
struct RoquesPartie {
    bool echecs960 = false;
    std::uint8_t tour[2][2] = {{H1, A1}, {H8, A8}};  // [colour][0 king side, 1 queen side]
};
extern RoquesPartie roques_partie;
extern bool option_chess960;  // UCI_Chess960, or talvor-tools --960
// roques_partie from a game's first position.
void installe_roques(const PositionPartie& p);
extern const std::int32_t position_depart[64];

// Most pseudo-legal moves one position can have with at most 16 pieces a side
// (15 queens' worth of moves, the king's and two castlings stay below this).
constexpr int COUPS_MAX_POSITION = 512;
// One full list per ply fits, so a search of NB_ETATS_PLY plies cannot overflow the stack.
constexpr int TAILLE_PILE_COUPS = NB_ETATS_PLY * COUPS_MAX_POSITION;

// The search position of one thread: the byte board and what make/unmake keep with it
// (sets of squares, keys, material), its per-ply state, its move stack and its key history.
struct PositionRecherche {
    std::int8_t plateau[64];
    EtatPly etat_ply[NB_ETATS_PLY];
    int camp_programme;     // the colour the search plays for
    int camp_adverse;
    int indice_historique;  // index in cles_historique of the search position's key
    int debut_repetitions;  // ply of the root's last irreversible move
    // The key history the search appends to and looks back through for repetitions: the
    // game record's own on the main thread; a helper thread copies the game's part into a
    // buffer of its own, so that no thread writes where another reads.
    std::uint64_t* cles_historique = partie.cles;

    // Sets of squares (board/bitboards.h), kept by make/unmake, rebuilt by recalcule_position.
    Bitboard occupation[2];
    // The pieces of each colour (BLANC, NOIR) and type (PION to DAME). Kings are kept by
    // square (case_roi); their entries and type 0 are spare sets make and unmake may write.
    Bitboard pieces[2][7];
    Bitboard tours_dames;      // rooks and queens of both colours
    Bitboard fous_dames;       // bishops and queens of both colours
    Bitboard occupation_90;    // file-major: p = 8 x file + (7 - rank)
    Bitboard occupation_a8h1;  // diagonals of constant file + rank
    Bitboard occupation_a1h8;  // diagonals of constant file - rank
    std::int8_t case_roi[2];   // kings have no bitboard

    // Keys (board/cles.h).
    std::uint64_t cle_position;  // pieces only
    std::uint32_t cle_pions;     // pawns only
    // The keys as they were before the move made at each ply; unmake copies them back.
    std::uint64_t cle_sauvee[NB_ETATS_PLY];
    std::uint32_t cle_pions_sauvee[NB_ETATS_PLY];

    // Material (centipawns, pawns included) and counters. make/unmake keep the
    // counters; the evaluation's root preparation sets them.
    std::int32_t materiel_blanc, materiel_noir;
    std::int32_t nb_pions_blancs, nb_pions_noirs;
    std::int32_t unites_blanc, unites_noir;  // knight 3, bishop 3, rook 5, queen 10

    // The move stack (board/generation.h): the list of ply p runs over pile_coups from
    // debut_coups[p] to debut_coups[p + 1].
    int debut_coups[NB_ETATS_PLY + 1];
    Coup pile_coups[TAILLE_PILE_COUPS];
};

// The repetition walk: how many of the keys at depuis, depuis - 2, ... (the same side to
// move) back to plus_ancien equal `cle`, stopping once `assez` are found. Never reads
// outside the record, whatever the indices say.
inline int repetitions(const std::uint64_t* cles, std::uint64_t cle, int depuis, int plus_ancien, int assez) {
    int compte = 0;
    for (int i = depuis; i >= plus_ancien && i >= 0; i -= 2)
        if (i < TAILLE_PARTIE && cles[i] == cle && ++compte == assez) break;
    return compte;
}

void init_echiquier(Echiquier* e, const std::int32_t cases[64], int trait);
void restaure_echiquier(Echiquier* e);
// A record near its capacity starts again: from the position after its last
// irreversible move, keeping the moves and keys since then (the positions that may
// still repeat), when there are at most 100 of them; else from its current position.
void reprend_echiquier(Echiquier* e);
void fixe_trait(Echiquier* e, int trait);
void programme_au_trait(Echiquier* e);
void charge_position(PositionRecherche& pos, Echiquier* e);
// The search position from e without writing into e: what a helper thread does while
// the main thread already searches (the key history is then the caller's to set).
void copie_position(PositionRecherche& pos, const Echiquier* e);

// The first rule a position breaks among those the engine needs to search from it.
enum class DefautPosition : std::uint8_t {
    aucun,
    roi_blanc,         // no white king, or more than one
    roi_noir,          // the same for Black
    pion_au_bord,      // a pawn on the first or last rank
    trop_de_pieces,    // more than 16 pieces of one colour
    trop_de_pions,     // more than 8 pawns of one colour
    echec_sans_trait,  // the side not to move is in check
};

// What a FEN or EPD line says, read leniently: cells outside the board and unknown
// characters are skipped, missing cells stay empty, a missing side is White.
// `jouable`: the engine can search from it (`defaut` is aucun: one king a side, at most
// 16 pieces and 8 pawns a side, no pawn on the edge ranks, the side not to move not in
// check).
// `lisible`: the line says a whole position without the reader having to guess: eight
// ranks of eight cells (apart by '/' or ';'), then the side to move (w or b, either
// case) as its own field. What follows (castling, en passant) is read leniently.
// `bien_formee`: it is also a FEN in the strict sense (ranks apart by '/', the side in
// lower case), as PGN tags and tools ask for.
struct LectureFen {
    PositionPartie position;
    bool jouable;
    bool bien_formee;
    bool lisible;
    DefautPosition defaut;
};
LectureFen lit_fen(const char* ligne);

// Reads an EPD/FEN line (placement, side, castling, en passant) into partie.initiale.
// A line that does not describe a playable position (one king a side, at most 16 pieces
// and 8 pawns a side, no pawn on the edge ranks, the side not to move not in check)
// leaves the start position there instead, and the answer is false.
bool lit_epd(const char* ligne);

// FEN-like text of e->courante (no en passant field, no counters) in a static buffer
// that each call overwrites.
const char* ecrit_fen(const Echiquier* e);
