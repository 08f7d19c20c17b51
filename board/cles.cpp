// Zobrist keys and the rebuilding of the search position's derived state.
#include "board/cles.h"

#include "board/bitboards.h"
#include "board/echiquier.h"

// Row 6 of this table is piece code 0. init_cles never draws it, so as a static array it stays
// zero.
std::uint64_t table_cle_piece[13][64];
std::uint64_t cle_roque_blanc[2], cle_roque_noir[2];
std::uint64_t cle_en_passant[64];
std::uint64_t cle_trait[2];
std::uint32_t cle_pion[2][64];

namespace {

// Fixed seeds: the book files hold keys drawn from exactly this sequence.
const std::uint32_t graines_alea[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};

// The generator's state, seeded from graines_alea on the first call to alea32.
std::uint32_t etat_alea[55];
bool premier_appel = true;
int alea_j, alea_k;

// Without a call to initialise_alea16, alea16 starts from state 1.
std::uint32_t etat_alea16 = 1;

}  // namespace

// Additive lagged generator: x(n) = x(n - 24) + x(n - 55) modulo 2^32.
std::uint32_t alea32() {
    // The seed copy happens once, so every run draws the same key sequence.
    if (premier_appel) {
        for (int i = 0; i < 55; i++) etat_alea[i] = graines_alea[i];
        premier_appel = false;
        alea_j = 23;
        alea_k = 54;
    }
    // Unsigned addition wraps modulo 2^32. Both indices move down by one per draw and wrap from -1
    // to 54, so they always stay 31 apart modulo 55.
    std::uint32_t x = etat_alea[alea_k] += etat_alea[alea_j];
    if (--alea_j < 0) alea_j = 54;
    if (--alea_k < 0) alea_k = 54;
    return x;
}

std::uint64_t alea64() {
    // The two draws sit in separate statements so their order is fixed; within one expression the
    // evaluation order would be unspecified.
    std::uint64_t bas = alea32();
    std::uint64_t haut = alea32();
    return haut << 32 | bas;
}

void init_cles() {
    // The draw order (each square, then each type, white before black) decides every key.
    // Reordering these loops changes all keys, including those stored in book files.
    for (int s = 0; s < 64; s++)
        for (int type = PION; type <= ROI; type++) {
            cle_piece[type][s] = alea64();
            // The negative index works because cle_piece points six rows into table_cle_piece.
            cle_piece[-type][s] = alea64();
        }
    for (int i = 0; i < 2; i++) {
        cle_roque_blanc[i] = alea64();
        cle_roque_noir[i] = alea64();
    }
    for (int s = 0; s < 64; s++) cle_en_passant[s] = alea64();
    cle_trait[0] = alea64();
    cle_trait[1] = alea64();
    // Pawn keys are 32-bit draws, taken after all the 64-bit ones.
    for (int s = 0; s < 64; s++) {
        cle_pion[0][s] = alea32();
        cle_pion[1][s] = alea32();
    }
}

std::uint64_t cle_plateau(const std::int32_t cases[64]) {
    std::uint64_t cle = 0;
    for (int s = 0; s < 64; s++)
        if (cases[s] >= -ROI && cases[s] <= ROI && cases[s] != 0) cle ^= cle_piece[cases[s]][s];
    return cle;
}

void recalcule_cles(PositionRecherche& pos) {
    pos.cle_position = 0;
    pos.cle_pions = 0;
    // This holds pieces only, kings included. White pawns use cle_pion[0] and black pawns
    // cle_pion[1].
    for (int s = 0; s < 64; s++) {
        int p = pos.plateau[s];
        if (p == 0) continue;
        pos.cle_position ^= cle_piece[p][s];
        if (p == PION) pos.cle_pions ^= cle_pion[0][s];
        if (p == -PION) pos.cle_pions ^= cle_pion[1][s];
    }
}

std::uint64_t cle_complete(PositionRecherche& pos, int ply, int camp) {
    // The keys are rebuilt from plateau first, so the result holds even if the incremental keys
    // are stale. As a side effect, pos.cle_position and pos.cle_pions are overwritten.
    recalcule_cles(pos);
    std::uint64_t cle = pos.cle_position;
    int w = pos.etat_ply[ply].roque_blanc, b = pos.etat_ply[ply].roque_noir;
    if (w & DROIT_PETIT_ROQUE) cle ^= cle_roque_blanc[0];
    if (b & DROIT_PETIT_ROQUE) cle ^= cle_roque_noir[0];
    if (w & DROIT_GRAND_ROQUE) cle ^= cle_roque_blanc[1];
    if (b & DROIT_GRAND_ROQUE) cle ^= cle_roque_noir[1];
    cle ^= cle_trait[camp];
    // The en passant square counts only when a pawn of the side to move can take there.
    int e = pos.etat_ply[ply].en_passant;
    // 64 means no en passant square. Example: with e6 (44) and White to move, a white pawn on d5
    // (44 - 9) or f5 (44 - 7) counts. The file tests stop a wrap across the board edge.
    if (e < 64) {
        bool prenable = camp == BLANC ? (colonne(e) != 0 && e >= 9 && pos.plateau[e - 9] == PION) ||
                                            (colonne(e) != 7 && e >= 7 && pos.plateau[e - 7] == PION)
                                      : (colonne(e) != 0 && e + 7 < 64 && pos.plateau[e + 7] == -PION) ||
                                            (colonne(e) != 7 && e + 9 < 64 && pos.plateau[e + 9] == -PION);
        if (prenable) cle ^= cle_en_passant[e];
    }
    return cle;
}

void recalcule_position(PositionRecherche& pos) {
    // Every set is cleared first, since the loop below only ORs and XORs into them.
    for (int c = 0; c < 2; c++)
        for (int t = PION; t <= ROI; t++) pos.pieces[c][t] = 0;
    pos.tours_dames = pos.fous_dames = 0;
    pos.occupation[0] = pos.occupation[1] = 0;
    pos.occupation_90 = pos.occupation_a8h1 = pos.occupation_a1h8 = 0;
    pos.cle_position = 0;
    pos.cle_pions = 0;
    pos.materiel_blanc = pos.materiel_noir = 0;
    // Each piece, king included, adds valeur_piece of its type to its side's material. The pawn
    // and unit counters are not touched here.
    for (int s = 0; s < 64; s++) {
        int p = pos.plateau[s];
        if (p == 0) continue;
        int c = p > 0 ? BLANC : NOIR, t = p > 0 ? p : -p;
        // Kings are kept only by square, but they still enter the occupancies and the position
        // key.
        if (t == ROI) {
            pos.case_roi[c] = std::int8_t(s);
        } else {
            pos.pieces[c][t] |= masque_case[s];
            if (t == FOU || t == DAME) pos.fous_dames |= masque_case[s];
            if (t == TOUR || t == DAME) pos.tours_dames |= masque_case[s];
            if (t == PION) pos.cle_pions ^= cle_pion[c][s];
        }
        pos.cle_position ^= cle_piece[p][s];
        pos.occupation_90 |= masque_90[s];
        pos.occupation_a8h1 |= masque_a8h1[s];
        pos.occupation_a1h8 |= masque_a1h8[s];
        pos.occupation[c] |= masque_case[s];
        (c == BLANC ? pos.materiel_blanc : pos.materiel_noir) += valeur_piece[t];
    }
}

void met_position_depart(PositionRecherche& pos) {
    for (int s = 0; s < 64; s++) pos.plateau[s] = std::int8_t(position_depart[s]);
    recalcule_position(pos);
    // The program plays Black from the start position.
    pos.camp_adverse = BLANC;
    pos.camp_programme = NOIR;
}

int alea16() {
    // Unsigned arithmetic wraps modulo 2^32. Returning the top 16 bits of the state gives 0 ...
    // 65535.
    etat_alea16 = etat_alea16 * 1103515245u + 12345u;
    return int(etat_alea16 >> 16);
}

void initialise_alea16(std::uint32_t graine) { etat_alea16 = graine; }
