// Moves as coordinate text, and playing moves into the game record.
#include "board/texte_coup.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/generation.h"
#include "board/joue.h"

#include <cstring>

namespace {

// The record keeps room behind the game for the keys of a full-depth search line.
constexpr int PLIES_PARTIE_MAX = TAILLE_PARTIE - NB_ETATS_PLY;

// Standard castling as seen from the king's square: the rook's corner is three files right or four
// left of the king, and the rook lands on the square the king crossed. For e1g1, de = 4 and vers =
// 6 give coin = 7 (h1) and tour = 5 (f1); the rook takes the king's sign.
void roque_partie(PositionPartie& p, int de, int vers, int roi) {
    int coin = vers > de ? de + 3 : de - 4, tour = vers > de ? de + 1 : de - 1;
    p.cases[de] = 0;
    p.cases[vers] = roi;
    p.cases[coin] = 0;
    p.cases[tour] = roi > 0 ? TOUR : -TOUR;
}

// Chess960 castling in the record: the king on `de` takes its own rook on `vers`.
void roque960_partie(PositionPartie& p, int de, int vers, int roi) {
    const int base = roi > 0 ? A1 : A8;
    // Both start squares are cleared before king and rook are written, so a piece landing on
    // either start square survives. King f1 and rook g1 give de = 5, vers = 6, the king on g1 and
    // the rook on f1.
    p.cases[de] = 0;
    p.cases[vers] = 0;
    p.cases[base + (vers > de ? 6 : 2)] = roi;
    p.cases[base + (vers > de ? 5 : 3)] = roi > 0 ? TOUR : -TOUR;
}

// The castling rights that a move from `de` to `vers` takes away: the king's, and a
// rook's on its corner, whether the rook moves or is taken there.
bool perd_roques(PositionPartie& p, int de, int vers, int piece_mobile) {
    // Must run before the board changes, so that p.cases[vers] still shows a rook standing on the
    // target corner. A king move clears all of its colour's rights; tour[colour][1] is paired
    // below with the long right and [0] with the short one.
    bool perdu = false;
    if (p.roque_blanc != 0 && piece_mobile == ROI) {
        p.roque_blanc = 0;
        perdu = true;
    } else if (p.roque_noir != 0 && piece_mobile == -ROI) {
        p.roque_noir = 0;
        perdu = true;
    }
    struct Coin { int case_; int piece_; std::uint8_t* roque; int droit; };
    const Coin coins[4] = {{roques_partie.tour[BLANC][1], TOUR, &p.roque_blanc, DROIT_GRAND_ROQUE},
                           {roques_partie.tour[BLANC][0], TOUR, &p.roque_blanc, DROIT_PETIT_ROQUE},
                           {roques_partie.tour[NOIR][1], -TOUR, &p.roque_noir, DROIT_GRAND_ROQUE},
                           {roques_partie.tour[NOIR][0], -TOUR, &p.roque_noir, DROIT_PETIT_ROQUE}};
    for (const Coin& c : coins) {
        if (!(*c.roque & c.droit)) continue;
        if ((de == c.case_ && piece_mobile == c.piece_) || (vers == c.case_ && p.cases[vers] == c.piece_)) {
            *c.roque &= ~c.droit;
            perdu = true;
        }
    }
    return perdu;
}

int piece_promue(char lettre) {
    switch (lettre) {
    case 'r': case 'R': return TOUR;
    case 'b': case 'B': return FOU;
    case 'n': case 'N': return CAVALIER;
    default: return DAME;  // 'q', and a missing or unknown letter: a pawn never stays on the last rank
    }
}

}  // namespace

void joue_coup_partie(PositionRecherche& pos, Echiquier* e, int de, int vers, char lettre) {
    // Squares off the board, or a record with no room left, change nothing.
    if (de < 0 || de > 63 || vers < 0 || vers > 63 || e->nb_coups >= PLIES_PARTIE_MAX) return;
    PositionPartie& p = e->courante;
    const int mobile = p.cases[de], ply = e->nb_coups;
    const int type = mobile < 0 ? -mobile : mobile;
    // Only a piece of the side to move, and never onto a king: anything else would
    // leave a board the search cannot work from.
    if (mobile == 0 || (mobile > 0) != (p.trait == BLANC) || p.cases[vers] == ROI || p.cases[vers] == -ROI) return;

    p.en_passant = AUCUNE_CASE;
    // Packs the same low fields as a Coup: e2e4 by a pawn gives (1 x 64 + 28) x 64 + 12 = 5900,
    // equal to fait_coup(12, 28, PION).
    e->coups[ply] = std::uint32_t((type * 64 + vers) * 64 + de);
    // The earlier value is kept so that a reversible move can restore it at the end; each branch
    // sets ply when the move resets.
    const int irreversible_avant = p.dernier_irreversible;
    p.dernier_irreversible = -1;
    // Chess960 castling is recognised by the king moving onto its own rook, standard castling by a
    // two-file king step from e1 or e8 outside Chess960.
    if (roques_partie.echecs960 && type == ROI && p.cases[vers] == (mobile > 0 ? TOUR : -TOUR)) {
        roque960_partie(p, de, vers, mobile);
        (mobile > 0 ? p.roque_blanc : p.roque_noir) = 0;
        p.dernier_irreversible = ply;
    } else if (type == ROI && de == (mobile > 0 ? E1 : E8) && (vers == de + 2 || vers == de - 2) &&
               !roques_partie.echecs960) {
        roque_partie(p, de, vers, mobile);
        (mobile > 0 ? p.roque_blanc : p.roque_noir) = 0;
        p.dernier_irreversible = ply;
    } else {
        // Read before the board changes: any capture or pawn move is irreversible.
        if (p.cases[vers] != 0 || type == PION) p.dernier_irreversible = ply;
        if (perd_roques(p, de, vers, mobile)) p.dernier_irreversible = ply;
        int ecart = vers - de;
        if (type == PION && (ecart == 7 || ecart == 9 || ecart == -7 || ecart == -9) && p.cases[vers] == 0) {
            // A diagonal pawn step onto an empty square takes en passant. White e5 (36) to d6 (43)
            // has ecart 7 and voisin 35 (d5); the rank test stops a wrap across the board edge.
            int voisin = (ecart == 7 || ecart == -9) ? de - 1 : de + 1;
            if (rangee(voisin) == rangee(de) && p.cases[voisin] == -mobile) p.cases[voisin] = 0;
        }
        p.cases[vers] = mobile;
        p.cases[de] = 0;
        // The en passant square is the midpoint: e2 (12) to e4 (28) gives 20, e3.
        if (type == PION && (ecart == 16 || ecart == -16)) p.en_passant = std::uint8_t((de + vers) / 2);
        if ((mobile == PION && vers >= 56) || (mobile == -PION && vers < 8))
            p.cases[vers] = mobile * piece_promue(lettre);
    }
    const bool irreversible = p.dernier_irreversible == ply;
    if (!irreversible) p.dernier_irreversible = irreversible_avant;
    p.trait ^= 1;
    e->nb_coups++;
    pos.cle_position = cle_plateau(p.cases);
    // cles[k] holds the key after k plies, since nb_coups was raised first.
    e->cles[e->nb_coups] = pos.cle_position;
    if (irreversible) {
        e->apres_irreversible = p;
        e->pli_irreversible = e->nb_coups;
    }
}

// Squares come from file letter and rank digit: "e2e4" gives de = 8 x 1 + 4 = 12 and vers = 28.
// Only a text of exactly five characters passes its fifth as the letter; anything else passes a
// blank.
void joue_coup_texte(PositionRecherche& pos, Echiquier* e, const char* texte) {
    if (!texte) return;
    std::size_t n = strnlen(texte, 6);
    if (n < 4) return;
    for (int i = 0; i < 4; i += 2)
        if (texte[i] < 'a' || texte[i] > 'h' || texte[i + 1] < '1' || texte[i + 1] > '8') return;
    int de = 8 * (texte[1] - '1') + (texte[0] - 'a');
    int vers = 8 * (texte[3] - '1') + (texte[2] - 'a');
    joue_coup_partie(pos, e, de, vers, n == 5 ? texte[4] : ' ');
}

bool joue_coup_legal(PositionRecherche& pos, Echiquier* e, const char* texte) {
    if (!texte) return false;
    const std::size_t n = strnlen(texte, 6);
    if (n < 4 || n > 5 || e->nb_coups >= PLIES_PARTIE_MAX) return false;
    char lettre = n == 5 ? texte[4] : 0;
    // Lowered to match the text of generated moves, whose promotion letter is lowercase.
    if (lettre >= 'A' && lettre <= 'Z') lettre = char(lettre - 'A' + 'a');
    charge_position(pos, e);
    const int camp = e->courante.trait;
    pos.debut_coups[0] = 0;
    const int fin = genere_coups(pos, camp, 0);
    for (int i = pos.debut_coups[0]; i < fin; i++) {
        const Coup m = pos.pile_coups[i];
        char t[8];
        texte_coup(m, t);
        if (std::strncmp(t, texte, 4) != 0) continue;
        // A promotion needs its letter, or, with none given, only the queen's promotion matches; a
        // plain move matches only without a letter.
        if (promotion(m) ? (lettre != 0 && lettre != t[4]) || (lettre == 0 && promotion(m) != DAME) : lettre != 0)
            continue;
        // The move is made at ply 0, the mover's king tested, and the move unmade with the same
        // arguments before the record is touched.
        joue_coup(pos, camp, 0, m);
        const bool legal = !case_attaquee(pos, pos.case_roi[camp], camp ^ 1);
        dejoue_coup(pos, camp, 0, m);
        // The first generated move whose text matches decides; an illegal match ends the search.
        if (!legal) return false;
        // lettres_blancs[0] is a blank, so a plain move passes ' ', which piece_promue never reads
        // off the last rank.
        joue_coup_partie(pos, e, depart(m), arrivee(m), lettres_blancs[promotion(m)]);
        return true;
    }
    return false;
}

char* texte_coup(Coup m, char* texte) {
    int de = depart(m), vers = arrivee(m);
    if (m == 0 || m == 0xFFFFFFFFu)
        texte[0] = 0;
    else if (de == 0 && vers == 0)
        std::strcpy(texte, "(HT)");
    else if (de == 63 && vers == 63)
        std::strcpy(texte, "----");
    else {
        texte[0] = char('a' + colonne(de));
        texte[1] = char('1' + rangee(de));
        texte[2] = char('a' + colonne(vers));
        texte[3] = char('1' + rangee(vers));
        // Without a promotion texte[4] already ends the string at four characters.
        texte[4] = promotion(m) ? lettres_noirs[promotion(m)] : 0;
        texte[5] = 0;
    }
    return texte;
}

void ecrit_coup(FILE* flux, Coup m) {
    char texte[8];
    std::fputs(texte_coup(m, texte), flux);
}
