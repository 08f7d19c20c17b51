// Pseudo-legal move generation. White's squares are taken from h8 down to a1, Black's
// from a1 up to h8, pieces and targets alike: this order is the tie-break of every
// later stable sort, so it is part of the contract.
#include "board/generation.h"

#include "board/bitboards.h"

#include <initializer_list>

namespace {

// Next square of a set in the side's scan order, removed from the set.
template <int camp>
inline int extrait(Bitboard& b) {
    int s = camp == BLANC ? derniere_case(b) : premiere_case(b);
    // White takes the lowest bit, which b - 1 clears without a table.
    if (camp == BLANC) b &= b - 1;
    else b &= masque_inverse[s];
    return s;
}

template <int type>
inline Bitboard attaques_de(PositionRecherche& pos, int s) {
    if constexpr (type == CAVALIER) return attaques_cavalier[s];
    else if constexpr (type == FOU) return attaques_fou(pos, s);
    else if constexpr (type == TOUR) return attaques_tour(pos, s);
    else if constexpr (type == DAME) return attaques_dame(pos, s);
    else return attaques_roi[s];
}

inline int type_sur(PositionRecherche& pos, int s) { return pos.plateau[s] < 0 ? -pos.plateau[s] : pos.plateau[s]; }

// Moves of the pieces of one type into `cibles`; the type is known when compiling, so
// no per-piece switch is left.
template <int camp, int type>
inline Coup* coups_du_type(PositionRecherche& pos, Coup* sortie, Bitboard cibles, bool captures) {
    Bitboard pieces = pieces_de(pos, camp, type);
    while (pieces) {
        int de = extrait<camp>(pieces);
        Bitboard vers = attaques_de<type>(pos, de) & cibles;
        while (vers) {
            int t = extrait<camp>(vers);
            *sortie++ = fait_coup(de, t, type, captures ? type_sur(pos, t) : 0);
        }
    }
    return sortie;
}

// Moves of knights, bishops, rooks, queens and the king into `cibles`, in that order.
template <int camp>
inline Coup* coups_de_pieces(PositionRecherche& pos, Coup* sortie, Bitboard cibles, bool captures) {
    sortie = coups_du_type<camp, CAVALIER>(pos, sortie, cibles, captures);
    sortie = coups_du_type<camp, FOU>(pos, sortie, cibles, captures);
    sortie = coups_du_type<camp, TOUR>(pos, sortie, cibles, captures);
    sortie = coups_du_type<camp, DAME>(pos, sortie, cibles, captures);
    return coups_du_type<camp, ROI>(pos, sortie, cibles, captures);
}

// Pawn geometry by side: the step forward and the shifts of the two capture sides.
template <int camp>
inline Bitboard avance(Bitboard b, int pas) {
    return camp == BLANC ? b >> pas : b << pas;
}

template <int camp>
constexpr int signe() {
    return camp == BLANC ? 1 : -1;
}

template <int camp>
inline Bitboard derniere_rangee() {
    return masque_rangee[camp == BLANC ? 7 : 0];
}

// Pawn captures toward the a-file side (cote_a) or the h-file side, onto `cibles`.
// The shifts: White +7 / +9, Black -9 / -7; the a-file (h-file) pawns cannot take that way.
template <int camp>
inline Bitboard prises_de_pions(PositionRecherche& pos, bool cote_a, Bitboard cibles, int& pas) {
    Bitboard pions = pieces_de(pos, camp, PION) & (cote_a ? sauf_colonne_a : sauf_colonne_h);
    pas = camp == BLANC ? (cote_a ? 7 : 9) : (cote_a ? 9 : 7);
    return avance<camp>(pions, pas) & cibles;
}

template <int camp>
Coup* captures(PositionRecherche& pos, int ply, Coup* sortie) {
    const Bitboard ennemis = pos.occupation[camp ^ 1];
    const Bitboard vides = ~(pos.occupation[0] | pos.occupation[1]);
    sortie = coups_de_pieces<camp>(pos, sortie, ennemis, true);

    Bitboard poussees = avance<camp>(pieces_de(pos, camp, PION), 8) & vides & derniere_rangee<camp>();
    while (poussees) {
        int t = extrait<camp>(poussees);
        *sortie++ = fait_coup(t - 8 * signe<camp>(), t, PION, 0, DAME);
    }
    const Bitboard cibles = ennemis | masque_case[pos.etat_ply[ply].en_passant];
    for (bool cote_a : {true, false}) {
        int pas;
        Bitboard prises = prises_de_pions<camp>(pos, cote_a, cibles, pas);
        while (prises) {
            int t = extrait<camp>(prises), de = t - pas * signe<camp>();
            if (masque_case[t] & derniere_rangee<camp>())
                *sortie++ = fait_coup(de, t, PION, type_sur(pos, t), DAME);
            else
                *sortie++ = fait_coup(de, t, PION, pos.plateau[t] ? type_sur(pos, t) : PION);
        }
    }
    return sortie;
}

inline Coup* sous_promotions(Coup* sortie, int de, int t, int pris) {
    for (int promu = TOUR; promu >= CAVALIER; promu--) *sortie++ = fait_coup(de, t, PION, pris, promu);
    return sortie;
}

// King-side (petit) or queen-side castling of camp at the ply: rights, empty squares,
// and the three squares the king stands on or crosses not attacked.
template <int camp>
bool roque_permis(PositionRecherche& pos, int ply, bool petit) {
    const int roque = std::int8_t(camp == BLANC ? pos.etat_ply[ply].roque_blanc : pos.etat_ply[ply].roque_noir);
    const int base = camp == BLANC ? 0 : 56;
    if (roque <= 0) return false;
    if (petit) {
        Bitboard vides = camp == BLANC ? vide_petit_roque_blanc : vide_petit_roque_noir;
        return (roque & DROIT_PETIT_ROQUE) && !((pos.occupation[0] | pos.occupation[1]) & vides) &&
               !case_attaquee(pos, base + E1, camp ^ 1) && !case_attaquee(pos, base + F1, camp ^ 1) &&
               !case_attaquee(pos, base + G1, camp ^ 1);
    }
    Bitboard vides = camp == BLANC ? vide_grand_roque_blanc : vide_grand_roque_noir;
    return (roque & DROIT_GRAND_ROQUE) && !((pos.occupation[0] | pos.occupation[1]) & vides) &&
           !case_attaquee(pos, base + C1, camp ^ 1) && !case_attaquee(pos, base + D1, camp ^ 1) &&
           !case_attaquee(pos, base + E1, camp ^ 1);
}

// Chess960 castling on one side (cote 0 king side, 1 queen side): the right, every
// square the king and the rook pass over or land on empty but for the two of them, and
// no square from the king's to its target attacked. The rook's own square may still
// shield the king's target from a rank attack; the caller's test of its king after the
// move sees that, as for every move.
template <int camp>
bool roque960_permis(PositionRecherche& pos, int ply, int cote) {
    const int roque = camp == BLANC ? pos.etat_ply[ply].roque_blanc : pos.etat_ply[ply].roque_noir;
    if (roque == A_ROQUE || !(roque & (cote == 0 ? DROIT_PETIT_ROQUE : DROIT_GRAND_ROQUE))) return false;
    const int base = camp == BLANC ? A1 : A8, roi = pos.case_roi[camp], tour = roques_partie.tour[camp][cote];
    if (pos.plateau[tour] != (camp == BLANC ? TOUR : -TOUR) || rangee(roi) != rangee(base)) return false;
    const int roi_vers = base + (cote == 0 ? 6 : 2), tour_vers = base + (cote == 0 ? 5 : 3);
    const Bitboard autres = (pos.occupation[0] | pos.occupation[1]) & masque_inverse[roi] & masque_inverse[tour];
    // entre[] of a square with itself is everything: a piece already on its target passes nothing.
    const Bitboard chemin = (roi == roi_vers ? 0 : entre[roi][roi_vers]) | (tour == tour_vers ? 0 : entre[tour][tour_vers]) |
                            masque_case[roi_vers] | masque_case[tour_vers];
    if (autres & chemin) return false;
    const int pas = roi_vers >= roi ? 1 : -1;
    for (int s = roi;; s += pas) {
        if (case_attaquee(pos, s, camp ^ 1)) return false;
        if (s == roi_vers) break;
    }
    return true;
}

template <int camp>
Coup* calmes(PositionRecherche& pos, int ply, Coup* sortie) {
    if (roques_partie.echecs960) {
        for (int cote = 0; cote < 2; cote++)
            if (roque960_permis<camp>(pos, ply, cote))
                *sortie++ = fait_coup(pos.case_roi[camp], roques_partie.tour[camp][cote], ROI);
    } else {
        if (roque_permis<camp>(pos, ply, true)) *sortie++ = camp == BLANC ? PETIT_ROQUE_BLANC : PETIT_ROQUE_NOIR;
        if (roque_permis<camp>(pos, ply, false)) *sortie++ = camp == BLANC ? GRAND_ROQUE_BLANC : GRAND_ROQUE_NOIR;
    }

    const Bitboard vides = ~(pos.occupation[0] | pos.occupation[1]);
    sortie = coups_de_pieces<camp>(pos, sortie, vides, false);

    const Bitboard simples = avance<camp>(pieces_de(pos, camp, PION), 8) & vides;
    Bitboard doubles = avance<camp>(simples, 8) & vides & masque_rangee[camp == BLANC ? 3 : 4];
    while (doubles) {
        int t = extrait<camp>(doubles);
        *sortie++ = fait_coup(t - 16 * signe<camp>(), t, PION);
    }
    Bitboard poussees = simples;
    while (poussees) {
        int t = extrait<camp>(poussees), de = t - 8 * signe<camp>();
        if (masque_case[t] & derniere_rangee<camp>())
            sortie = sous_promotions(sortie, de, t, 0);
        else
            *sortie++ = fait_coup(de, t, PION);
    }
    for (bool cote_a : {true, false}) {
        int pas;
        Bitboard prises = prises_de_pions<camp>(pos, cote_a, pos.occupation[camp ^ 1] & derniere_rangee<camp>(), pas);
        while (prises) {
            int t = extrait<camp>(prises);
            sortie = sous_promotions(sortie, t - pas * signe<camp>(), t, type_sur(pos, t));
        }
    }
    return sortie;
}

// A list starting this close to the end of the stack could run past it.
inline bool place_pour_liste(int position) {
    return position >= 0 && position <= TAILLE_PILE_COUPS - COUPS_MAX_POSITION;
}

}  // namespace

int genere_captures(PositionRecherche& pos, int ply, int camp, int position) {
    if (!place_pour_liste(position)) return position;
    Coup* debut = pos.pile_coups + position;
    Coup* fin = camp == BLANC ? captures<BLANC>(pos, ply, debut) : captures<NOIR>(pos, ply, debut);
    return int(fin - pos.pile_coups);
}

int genere_coups_calmes(PositionRecherche& pos, int ply, int camp, int position) {
    if (!place_pour_liste(position)) return position;
    Coup* debut = pos.pile_coups + position;
    Coup* fin = camp == BLANC ? calmes<BLANC>(pos, ply, debut) : calmes<NOIR>(pos, ply, debut);
    return int(fin - pos.pile_coups);
}

int genere_coups(PositionRecherche& pos, int camp, int ply) {
    int fin = genere_coups_calmes(pos, ply, camp, genere_captures(pos, ply, camp, pos.debut_coups[ply]));
    pos.debut_coups[ply + 1] = fin;
    return fin;
}

bool coup_possible(PositionRecherche& pos, int ply, int camp, Coup m) {
    const int de = depart(m), t = arrivee(m), type = piece(m), pris = prise(m);
    const int signe = camp == BLANC ? 1 : -1;
    if (type == 0 || pos.plateau[de] != signe * type) return false;
    const Bitboard occupees = pos.occupation[0] | pos.occupation[1];
    switch (type) {
    case PION: {
        int avance = (t - de) * signe;
        if (avance <= 0) return false;
        if (avance == 8) return pos.plateau[t] == 0;
        if (avance == 16) return pos.plateau[t] == 0 && pos.plateau[t - 8 * signe] == 0;
        if (pris == 0) return false;
        const int derriere = t - 8 * signe;
        if (pos.plateau[t] == 0 && derriere >= 0 && derriere < 64 && pos.plateau[derriere] == -signe * PION &&
            t == pos.etat_ply[ply].en_passant)
            return true;
        break;
    }
    case FOU:
    case TOUR:
    case DAME:
        if (entre[de][t] & occupees) return false;
        break;
    case ROI:
        if (roques_partie.echecs960) {
            // Castling is the king onto its own rook; the standard two-file code is no move here.
            if (pos.plateau[t] == signe * TOUR) {
                for (int cote = 0; cote < 2; cote++)
                    if (t == roques_partie.tour[camp][cote] && pris == 0 && promotion(m) == 0)
                        return camp == BLANC ? roque960_permis<BLANC>(pos, ply, cote)
                                             : roque960_permis<NOIR>(pos, ply, cote);
                return false;
            }
            if (t - de == 2 || de - t == 2) return false;
        } else if (t - de == 2 || de - t == 2) {
            Coup sans_echec = m & MASQUE_SANS_ECHEC;
            if (camp == BLANC) {
                if (sans_echec == PETIT_ROQUE_BLANC) return roque_permis<BLANC>(pos, ply, true);
                if (sans_echec == GRAND_ROQUE_BLANC) return roque_permis<BLANC>(pos, ply, false);
            } else {
                if (sans_echec == PETIT_ROQUE_NOIR) return roque_permis<NOIR>(pos, ply, true);
                if (sans_echec == GRAND_ROQUE_NOIR) return roque_permis<NOIR>(pos, ply, false);
            }
            return false;
        }
        break;
    default:
        break;
    }
    // The captured type must still be what stands on the target (nothing for an empty
    // square); an own piece there, or a king, never matches.
    const int cible = pos.plateau[t] * signe;
    if (cible > 0 || pris == ROI) return false;
    return pris == -cible;
}
