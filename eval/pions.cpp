/*
 * Scores pawn structure in White-minus-Black terms and records per-file facts for the piece terms.
 * evaluation_pions walks each side's pawns through pion_blanc and pion_noir. These start from the
 * pawn working table, add phalanx, doubled, isolated and backward terms, and set file bits in
 * InfoPions. It then adds shelter damage and stores the result in the pawn table. score_pions
 * handles the pawnless case and reuses the last result before calling it. evaluation_pions_passes
 * and bonus_pions_exterieurs read the current InfoPions, so they must run after score_pions for
 * the same position.
 */
#include "eval/pions.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "eval/geometrie.h"
#include "eval/tables_position.h"
#include "eval/evaluation.h"

#include <cstdint>
#include <cstring>


// Added when a pawn has a pawn of its own colour directly to its right, indexed by the pawn's rank
// from its owner's side; a White pawn on e5 next to f5 gets phalange[4] = 4.
const int phalange[8] = {0, 1, 2, 3, 4, 6, 8, 10};
const int bonus_passe[8] = {0, 8, 16, 32, 64, 128, 160, 160};
// Subtracted in full when an enemy piece stands on the square in front of the passer, and halved
// when an own piece does: a White passer on e5 blocked by a Black piece keeps 64 - 32 = 32.
const int frein_passe[8] = {0, 8, 12, 16, 32, 48, 64, 0};
const int soutien_roi_passe[8] = {0, 0, 0, 0, 10, 50, 100, 0};
const int passe_lie[8] = {0, 0, 0, 5, 10, 20, 30, 0};
// Indexed by the difference between the two sides' isolated-pawn counts, 0 to 8: White 3 and Black
// 1 cost White penalite_isoles[2] = 21.
const int penalite_isoles[9] = {0, 7, 21, 42, 84, 98, 119, 140, 175};
// Indexed by attackers minus defenders of the stop square, which is only ever 1 or 2 when applied.
const int penalite_arriere[3] = {5, 10, 17};
// An outside passer decoys the enemy king; the fewer enemy pieces, the more it counts.
const int bonus_exterieur[128] = {
    96, 48, 48, 48, 45, 42, 40, 40, 36, 36, 32, 32, 28, 28, 24, 24, 20, 20, 16, 16,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12,
};

// Filled once by init_pions_exterieurs; evaluation_pions_passes indexes it with a side's
// passed-file byte and the opponent's pawn-file byte.
std::uint8_t pions_exterieurs[256][256];

namespace {
// Neighbouring files, on the ranks where a supporting pawn could come from:
// one or two ranks behind (for White, below; for Black, above).
struct MasquesArriere {
    Bitboard blanc[64], noir[64];
};
// For each square, sets bits on both neighbouring files at one and two ranks below (blanc) or
// above (noir), dropping files and ranks that fall off the board, so edge squares get fewer bits.
constexpr MasquesArriere masques_arriere = [] {
    MasquesArriere m{};
    for (int s = 0; s < 64; s++) {
        int f = s & 7, r = s >> 3;
        for (int df = -1; df <= 1; df += 2) {
            int ff = f + df;
            if (ff < 0 || ff > 7) continue;
            for (int dr = 1; dr <= 2; dr++) {
                if (r - dr >= 0) m.blanc[s] |= bit_case(8 * (r - dr) + ff);
                if (r + dr <= 7) m.noir[s] |= bit_case(8 * (r + dr) + ff);
            }
        }
    }
    return m;
}();

// File a maps to 0x80 and file h to 0x01, matching the byte layout of the InfoPions file sets.
constexpr std::uint8_t bit_colonne(int f) { return std::uint8_t(0x80 >> f); }

// Leftmost (smallest index) and rightmost file of a file byte: 8 and -1 when empty.
int plus_a_gauche(int x) {
    for (int f = 0; f < 8; f++)
        if (x & (0x80 >> f)) return f;
    return 8;
}
int plus_a_droite(int x) {
    for (int f = 7; f >= 0; f--)
        if (x & (0x80 >> f)) return f;
    return -1;
}

// Damage of a three-file pawn shelter; `colonnes` from the edge inwards, with
// their weights: pawn one step up, two steps up, no pawn, pawn further up,
// and no enemy pawn on the file.
struct PoidsAbri {
    int un_pas, deux_pas, sans_pion, plus_loin, ouverte;
};
constexpr PoidsAbri poids_bord{2, 5, 10, 8, 6}, poids_cavalier{5, 8, 14, 11, 6}, poids_fou{2, 4, 6, 6, 4};

// colonnes[i] selects the weight set by position, so the first file must be the edge file, the
// second the knight file and the third the bishop file. On each file, an own pawn on its home
// square costs nothing; otherwise exactly one of the four pawn cases applies. The open-file weight
// is added independently. Example, White king wing with enemy pawns on every file: h3 adds 2, a
// missing g pawn adds 14, f2 adds 0, for a total of 16. The largest possible total is 46, so it
// fits the uint8 fields.
int abri(FilEvaluation& fil, int camp, const int colonnes[3]) {
    static const PoidsAbri* poids[3] = {&poids_bord, &poids_cavalier, &poids_fou};
    Bitboard propres = fil.pos.pieces[camp][PION];
    Bitboard ennemis = camp == BLANC ? fil.pos.pieces[NOIR][PION] : fil.pos.pieces[BLANC][PION];
    // maison is the second rank from the owner's side, and pas is the direction the owner's pawns
    // move.
    int maison = camp == BLANC ? 1 : 6, pas = camp == BLANC ? 1 : -1;
    int degats = 0;
    for (int i = 0; i < 3; i++) {
        int f = colonnes[i];
        const PoidsAbri& p = *poids[i];
        Bitboard colonne = masque_colonne[f];
        if (!(propres & masque_case[8 * maison + f])) {
            if (propres & masque_case[8 * (maison + pas) + f]) degats += p.un_pas;
            else if (propres & masque_case[8 * (maison + 2 * pas) + f]) degats += p.deux_pas;
            else if (!(propres & colonne)) degats += p.sans_pion;
            else degats += p.plus_loin;
        }
        if (!(ennemis & colonne)) degats += p.ouverte;
    }
    return degats;
}

void degats_abris(FilEvaluation& fil, InfoPions& info) {
    static const int aile_dame[3] = {0, 1, 2}, aile_roi[3] = {7, 6, 5};
    info.abri_dame_blanc = std::uint8_t(abri(fil, BLANC, aile_dame));
    info.abri_roi_blanc = std::uint8_t(abri(fil, BLANC, aile_roi));
    info.abri_dame_noir = std::uint8_t(abri(fil, NOIR, aile_dame));
    info.abri_roi_noir = std::uint8_t(abri(fil, NOIR, aile_roi));
}

// The terms of one White pawn on s; counts isolated pawns in `isoles`.
int pion_blanc(FilEvaluation& fil, int s, InfoPions& info, int& isoles) {
    int f = s & 7, r = s >> 3;
    std::uint8_t bit = bit_colonne(f);
    int v = fil.racine_eval.tables_travail[BLANC][PION][s];
    info.colonnes_blancs |= bit;
    if (f < 7 && fil.pos.plateau[s + 1] == PION) v += phalange[r];
    if (compte_bits(fil.pos.pieces[BLANC][PION] & masque_colonne[f]) > 1) v -= 3;
    bool faible = false;
    if (!(fil.pos.pieces[BLANC][PION] & colonnes_voisines[s])) {
        faible = true;
        isoles++;
    } else if (s <= 39 && !(fil.pos.pieces[BLANC][PION] & masques_arriere.blanc[s])) {
        int attaquants = (f > 0 && fil.pos.plateau[s + 15] == -PION) + (f < 7 && fil.pos.plateau[s + 17] == -PION);
        int defenseurs = (f > 0 && fil.pos.plateau[s - 1] == PION) + (f < 7 && fil.pos.plateau[s + 1] == PION);
        if (attaquants > defenseurs) {
            faible = true;
            // Weak pawns are flagged either way, but the point penalty applies only when no Black
            // pawn stands on the file.
            if (!(fil.pos.pieces[NOIR][PION] & masque_colonne[f])) v -= penalite_arriere[attaquants - defenseurs];
        }
    }
    // The file is marked passed if any of its pawns has no Black pawn in zone_avant_blanc.
    if (!(fil.pos.pieces[NOIR][PION] & zone_avant_blanc[s])) info.passes_blancs |= bit;
    if (faible) info.faibles_blancs |= bit;
    return v;
}

int pion_noir(FilEvaluation& fil, int s, InfoPions& info, int& isoles) {
    int f = s & 7, r = s >> 3;
    std::uint8_t bit = bit_colonne(f);
    int v = fil.racine_eval.tables_travail[NOIR][PION][s];
    info.colonnes_noirs |= bit;
    if (f < 7 && fil.pos.plateau[s + 1] == -PION) v += phalange[7 - r];
    if (compte_bits(fil.pos.pieces[NOIR][PION] & masque_colonne[f]) > 1) v -= 3;
    bool faible = false;
    if (!(fil.pos.pieces[NOIR][PION] & colonnes_voisines[s])) {
        faible = true;
        isoles++;
    } else if (s >= 24 && !(fil.pos.pieces[NOIR][PION] & masques_arriere.noir[s])) {
        int attaquants = (f > 0 && fil.pos.plateau[s - 17] == PION) + (f < 7 && fil.pos.plateau[s - 15] == PION);
        int defenseurs = (f > 0 && fil.pos.plateau[s - 1] == -PION) + (f < 7 && fil.pos.plateau[s + 1] == -PION);
        if (attaquants > defenseurs) {
            faible = true;
            if (!(fil.pos.pieces[BLANC][PION] & masque_colonne[f])) v -= penalite_arriere[attaquants - defenseurs];
        }
    }
    if (!(fil.pos.pieces[BLANC][PION] & zone_avant_noir[s])) info.passes_noirs |= bit;
    if (faible) info.faibles_noirs |= bit;
    return v;
}
}  // namespace

// v becomes 1 for each wing on which the side's outermost passer lies more than one file beyond
// the opponent's outermost pawn. An enemy pawn on the passer's own file is ignored. A single
// passed file is capped at 1. Example: a lone a-file passer against pawns on d through h gives
// gauche 0 < 3 - 1, so v = 1. With no enemy pawns, plus_a_gauche returns 8 and the left test
// passes for any passer short of the h-file.
void init_pions_exterieurs() {
    for (int p = 0; p < 256; p++)
        for (int e = 0; e < 256; e++) {
            int v = 0;
            if (p) {
                int gauche = plus_a_gauche(p), droite = plus_a_droite(p);
                if (gauche < plus_a_gauche(e & ~(0x80 >> gauche)) - 1) v = 1;
                if (droite > plus_a_droite(e & ~(0x80 >> droite)) + 1) v += 1;
                if (gauche == droite && v) v = 1;
            }
            pions_exterieurs[p][e] = std::uint8_t(v);
        }
}

void efface_hash_pions(FilEvaluation& fil) {
    std::memset(fil.cache_pions.table_hash_pions, 0, sizeof fil.cache_pions.table_hash_pions);
}

int evaluation_pions(FilEvaluation& fil) {
    // Recorded before the lookup so that score_pions can reuse this result while the pawn key is
    // unchanged, on a table hit as well as on a miss.
    fil.cache_pions.derniere_cle_pions = fil.pos.cle_pions;
    // Masking with TAILLE_HASH_PIONS - 1 selects a slot only because the size is a power of two. A
    // full-key compare decides a hit, and a miss overwrites the slot.
    InfoPions& entree = fil.cache_pions.table_hash_pions[fil.pos.cle_pions & (TAILLE_HASH_PIONS - 1)];
    if (entree.cle == fil.pos.cle_pions) {
        fil.cache_pions.info_pions = entree;
        fil.cache_pions.succes_table_pions++;
        return entree.score;
    }
    // Starting from a zeroed InfoPions is what keeps exterieurs at 0 in stored entries;
    // evaluation_pions_passes later sets it only on info_pions.
    fil.cache_pions.info_pions = InfoPions{};
    fil.cache_pions.info_pions.cle = fil.pos.cle_pions;
    int t = 0, isoles_blancs = 0, isoles_noirs = 0;
    for (Bitboard b = fil.pos.pieces[BLANC][PION]; b; b &= b - 1)
        t += pion_blanc(fil, derniere_case(b), fil.cache_pions.info_pions, isoles_blancs);
    for (Bitboard b = fil.pos.pieces[NOIR][PION]; b; b &= b - 1)
        t -= pion_noir(fil, derniere_case(b), fil.cache_pions.info_pions, isoles_noirs);
    // Only the surplus of isolated pawns is charged, to the side that has more.
    if (isoles_blancs > isoles_noirs) t -= penalite_isoles[isoles_blancs - isoles_noirs];
    if (isoles_noirs > isoles_blancs) t += penalite_isoles[isoles_noirs - isoles_blancs];
    degats_abris(fil, fil.cache_pions.info_pions);
    fil.cache_pions.info_pions.score = t;
    entree = fil.cache_pions.info_pions;
    return t;
}

namespace {
bool pion_lie(Bitboard pions, int s) {
    // Own pawns on a neighbouring file, from one rank behind to one rank ahead.
    int r = s >> 3;
    Bitboard rangs = masque_rangee[r];
    if (r > 0) rangs |= masque_rangee[r - 1];
    if (r < 7) rangs |= masque_rangee[r + 1];
    return pions & colonnes_voisines[s] & rangs;
}

int passe_blanc(FilEvaluation& fil, int f) {
    // An empty file yields a square above 63, which the next line turns into a score of 0.
    int s = premiere_case(fil.pos.pieces[BLANC][PION] & masque_colonne[f]);  // the rearmost pawn of the file
    if (s > 63) return 0;
    int r = s >> 3, v = bonus_passe[r];
    if (s + 8 <= 63 && fil.pos.plateau[s + 8]) v -= fil.pos.plateau[s + 8] < 0 ? frein_passe[r] : frein_passe[r] / 2;
    int roi = fil.pos.case_roi[BLANC];
    int ecart = (roi & 7) - f;
    // King support counts when the king stands on an adjacent file and on the pawn's rank or ahead
    // of it.
    if ((ecart == 1 || ecart == -1) && (roi >> 3) >= r) v += soutien_roi_passe[r];
    // A connected passer on the sixth rank or beyond (s >= 40) gets 20 more: e6 gets passe_lie[5]
    // + 20 = 40.
    if (pion_lie(fil.pos.pieces[BLANC][PION], s)) v += passe_lie[r] + (s >= 40 ? 20 : 0);
    return v;
}

int passe_noir(FilEvaluation& fil, int f) {
    int s = premiere_case(fil.pos.pieces[NOIR][PION] & masque_colonne[f]);  // its most advanced pawn
    if (s > 63) return 0;
    int r = s >> 3, v = bonus_passe[7 - r];
    if (s - 8 >= 0 && fil.pos.plateau[s - 8])
        v -= fil.pos.plateau[s - 8] > 0 ? frein_passe[7 - r] : frein_passe[7 - r] / 2;
    int roi = fil.pos.case_roi[NOIR];
    int ecart = (roi & 7) - f;
    if ((ecart == 1 || ecart == -1) && (roi >> 3) <= r) v += soutien_roi_passe[7 - r];
    if (pion_lie(fil.pos.pieces[NOIR][PION], s)) v += passe_lie[7 - r] + (s <= 23 ? 20 : 0);
    return v;
}
}  // namespace

int evaluation_pions_passes(FilEvaluation& fil) {
    int v = 0;
    for (int f = 0; f < 8; f++) {
        if (fil.cache_pions.info_pions.passes_blancs & bit_colonne(f)) v += passe_blanc(fil, f);
        if (fil.cache_pions.info_pions.passes_noirs & bit_colonne(f)) v -= passe_noir(fil, f);
    }
    // w and b are each 0, 1 or 2 wings of outside passers.
    int w = pions_exterieurs[fil.cache_pions.info_pions.passes_blancs][fil.cache_pions.info_pions.colonnes_noirs];
    int b = pions_exterieurs[fil.cache_pions.info_pions.passes_noirs][fil.cache_pions.info_pions.colonnes_blancs];
    std::uint8_t drapeaux = 0;
    // Flags are set only when at most one side has an outside passer. Both wings give flag 2 or 8.
    // One wing gives 1 or 4, and only if that side has more than one pawn.
    if (!(w && b)) {
        if (w >= 2) drapeaux |= 2;
        else if (w == 1 && fil.pos.nb_pions_blancs > 1) drapeaux |= 1;
        if (b >= 2) drapeaux |= 8;
        else if (b == 1 && fil.pos.nb_pions_noirs > 1) drapeaux |= 4;
    }
    fil.cache_pions.info_pions.exterieurs = drapeaux;
    return v;
}

int score_pions(FilEvaluation& fil) {
    if (fil.pos.nb_pions_blancs == 0 && fil.pos.nb_pions_noirs == 0) {
        // Nothing to cache; the key of a pawnless position is 0, and the last
        // result must not be taken for the pawns that come back on unmake.
        fil.cache_pions.info_pions = InfoPions{};
        fil.cache_pions.derniere_cle_pions = fil.pos.cle_pions;
        return 0;
    }
    // appels_pions counts only positions with pawns; reprises_pions counts those answered from the
    // last result without a table lookup.
    fil.cache_pions.appels_pions++;
    if (fil.pos.cle_pions == fil.cache_pions.derniere_cle_pions) {
        fil.cache_pions.reprises_pions++;
        return fil.cache_pions.info_pions.score;
    }
    return evaluation_pions(fil);
}

int bonus_pions_exterieurs(FilEvaluation& fil) {
    int e = fil.cache_pions.info_pions.exterieurs;
    if (!e) return 0;
    // The opponent's units are clamped to 127 to stay inside the table. Black with 2 units gives
    // contre_noir = 48, so a two-wing White flag is worth 96.
    int contre_noir = bonus_exterieur[fil.pos.unites_noir < 127 ? fil.pos.unites_noir : 127];
    int contre_blanc = bonus_exterieur[fil.pos.unites_blanc < 127 ? fil.pos.unites_blanc : 127];
    int v = 0;
    if (e & 1) v += contre_noir;
    else if (e & 2) v += 2 * contre_noir;
    if (e & 4) v -= contre_blanc;
    else if (e & 8) v -= 2 * contre_blanc;
    return v;
}
