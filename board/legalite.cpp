#include "board/legalite.h"

#include "board/bitboards.h"

namespace {

// The four occupancies the slider tables read, for a board that differs from the
// position's by a few squares.
struct Occupations {
    Bitboard rangees, colonnes, a8h1, a1h8;

    explicit Occupations(const PositionRecherche& pos)
        : rangees(pos.occupation[0] | pos.occupation[1]),
          colonnes(pos.occupation_90),
          a8h1(pos.occupation_a8h1),
          a1h8(pos.occupation_a1h8) {}
    void ote(int s) {
        rangees &= masque_inverse[s];
        colonnes &= inverse_90[s];
        a8h1 &= inverse_a8h1[s];
        a1h8 &= inverse_a1h8[s];
    }
    void pose(int s) {
        rangees |= masque_case[s];
        colonnes |= masque_90[s];
        a8h1 |= masque_a8h1[s];
        a1h8 |= masque_a1h8[s];
    }
};

// Is s attacked by colour c on the board `occ`, the pieces on `otees` left out
// (captured)? The king of c is never among them.
bool attaquee(const PositionRecherche& pos, int s, int c, const Occupations& occ, Bitboard otees) {
    const Bitboard restent = ~otees;
    const Bitboard dames = pos.pieces[c][DAME];
    const Bitboard fous = (pos.pieces[c][FOU] | dames) & restent;
    const Bitboard tours = (pos.pieces[c][TOUR] | dames) & restent;
    if (attaques_cavalier[s] & pos.pieces[c][CAVALIER] & restent) return true;
    if ((c == BLANC ? attaquants_pion_blanc[s] : attaquants_pion_noir[s]) & pos.pieces[c][PION] & restent) return true;
    if (masque_case[pos.case_roi[c]] & attaques_roi[s]) return true;
    if (attaques_tour_vide[s] & tours) {
        if ((vue_rangee(occ.rangees, s) | vue_colonne(occ.colonnes, s)) & tours) return true;
    }
    if (attaques_fou_vide[s] & fous) {
        if ((vue_a8h1(occ.a8h1, s) | vue_a1h8(occ.a1h8, s)) & fous) return true;
    }
    return false;
}

}  // namespace

Legalite prepare_legalite(const PositionRecherche& pos, int camp) {
    Legalite l;
    l.roi = pos.case_roi[camp];
    l.echec = case_attaquee(pos, l.roi, camp ^ 1);
    const int c = camp ^ 1;
    l.lignes_clouage = 0;
    if (attaques_tour_vide[l.roi] & (pos.pieces[c][TOUR] | pos.pieces[c][DAME]))
        l.lignes_clouage |= attaques_tour_vide[l.roi];
    if (attaques_fou_vide[l.roi] & (pos.pieces[c][FOU] | pos.pieces[c][DAME]))
        l.lignes_clouage |= attaques_fou_vide[l.roi];
    return l;
}

bool coup_legal_sur_plateau(const PositionRecherche& pos, int camp, const Legalite& l, Coup m) {
    const int de = depart(m), vers = arrivee(m), type = piece(m);
    const int c = camp ^ 1;
    Occupations occ(pos);
    if (type == ROI) {
        occ.ote(de);
        const int cible = pos.plateau[vers];
        if (cible != 0 && (cible > 0) == (camp == BLANC)) {
            // Chess960 castling, the king taking its own rook: the generator saw the path;
            // the king's target is tested on the board with both moved.
            const int base = camp == BLANC ? A1 : A8;
            const bool petit = vers > de;
            const int roi_vers = base + (petit ? 6 : 2), tour_vers = base + (petit ? 5 : 3);
            occ.ote(vers);
            occ.pose(tour_vers);
            occ.pose(roi_vers);
            return !attaquee(pos, roi_vers, c, occ, 0);
        }
        // A standard castling's three squares were tested by the generator; testing its
        // target again gives the same answer.
        return !attaquee(pos, vers, c, occ, masque_case[vers]);
    }
    const bool en_passant = type == PION && colonne(de) != colonne(vers) && pos.plateau[vers] == 0;
    // Neither in check nor moving off one of the king's lines that an enemy slider
    // stands on: nothing the move uncovers or leaves reaches the king.
    if (!l.echec && !en_passant && !(l.lignes_clouage & masque_case[de])) return true;
    occ.ote(de);
    occ.pose(vers);
    Bitboard otees = masque_case[vers];
    if (en_passant) {
        const int prise_ep = camp == BLANC ? vers - 8 : vers + 8;
        occ.ote(prise_ep);
        otees |= masque_case[prise_ep];
    }
    return !attaquee(pos, l.roi, c, occ, otees);
}
