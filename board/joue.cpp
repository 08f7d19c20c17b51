// Make and unmake: every representation of the search position is updated from the
// move code alone, touching only the squares of the move.
#include "board/joue.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/ensembles.h"

std::uint64_t cle_sauvee[NB_ETATS_PLY];
std::uint32_t cle_pions_sauvee[NB_ETATS_PLY];

namespace {

constexpr int unites_piece[7] = {0, 0, 3, 3, 5, 10, 0};

std::int32_t* const materiel[2] = {&materiel_blanc, &materiel_noir};
std::int32_t* const nb_pions[2] = {&nb_pions_blancs, &nb_pions_noirs};
std::int32_t* const unites[2] = {&unites_blanc, &unites_noir};

inline void pose_tournees(int s) {
    occupation_90 |= masque_90[s];
    occupation_a8h1 |= masque_a8h1[s];
    occupation_a1h8 |= masque_a1h8[s];
}

inline void enleve_tournees(int s) {
    occupation_90 &= inverse_90[s];
    occupation_a8h1 &= inverse_a8h1[s];
    occupation_a1h8 &= inverse_a1h8[s];
}

// Slider sets shared by both colours, toggled or cleared with the piece's own set.
inline void bascule_lignes(int type, Bitboard b) {
    if (type == FOU || type == DAME) fous_dames ^= b;
    if (type == TOUR || type == DAME) tours_dames ^= b;
}

// The castling rook: from-square and to-square for the king's to-square.
inline void tour_du_roque(int roi_arrivee, int& de, int& vers) {
    bool petit = colonne(roi_arrivee) == 6;
    de = roi_arrivee + (petit ? 1 : -2);
    vers = roi_arrivee + (petit ? -1 : 1);
}

inline bool est_roque(int c, int f, int t) {
    return c == BLANC ? f == E1 && (t == G1 || t == C1) : f == E8 && (t == G8 || t == C8);
}

// The rook's half of castling, in make (pose) or unmake order; both are toggles but
// the rotated boards and plateau must go the right way.
inline void deplace_tour_roque(int c, int de, int vers) {
    Bitboard b = masque_case[de] | masque_case[vers];
    enleve_tournees(de);
    pose_tournees(vers);
    occupation[c] ^= b;
    *ensemble_pieces[c][TOUR] ^= b;
    tours_dames ^= b;
    plateau[de] = 0;
    plateau[vers] = std::int8_t(c == BLANC ? TOUR : -TOUR);
}

inline void prend(int c, int ply, int t, int pris) {
    int e = c ^ 1, signe_e = c == BLANC ? -1 : 1;
    EtatPly& suivant = etat_ply[ply + 1];
    occupation[e] &= masque_inverse[t];
    if (pris == PION) {
        int q = t;
        if (plateau[t] == 0) {  // en passant: the pawn beside the mover's start square
            q = c == BLANC ? t - 8 : t + 8;
            occupation[e] &= masque_inverse[q];
            enleve_tournees(q);
            plateau[q] = 0;
        }
        *ensemble_pieces[e][PION] &= masque_inverse[q];
        *materiel[e] -= 100;
        *nb_pions[e] -= 1;
        cle_position ^= cle_piece[signe_e][q];
        cle_pions ^= cle_pion[e][q];
        return;
    }
    *ensemble_pieces[e][pris] &= masque_inverse[t];
    if (pris == FOU || pris == DAME) fous_dames &= masque_inverse[t];
    if (pris == TOUR || pris == DAME) tours_dames &= masque_inverse[t];
    *materiel[e] -= valeur_piece[pris];
    *unites[e] -= unites_piece[pris];
    cle_position ^= cle_piece[signe_e * pris][t];
    if (pris == TOUR) {  // a rook taken on its corner takes its castling right along
        std::uint8_t& roque = e == BLANC ? suivant.roque_blanc : suivant.roque_noir;
        int coin = e == BLANC ? A1 : A8;
        if (t == coin) roque &= 5;
        if (t == coin + 7) roque &= 6;
    }
}

inline void rend(int c, int ply, int t, int pris) {
    int e = c ^ 1, signe_e = c == BLANC ? -1 : 1;
    int q = t;
    if (pris == PION && t == etat_ply[ply].en_passant) q = c == BLANC ? t - 8 : t + 8;
    occupation[e] |= masque_case[q];
    pose_tournees(q);
    *ensemble_pieces[e][pris] |= masque_case[q];
    plateau[q] = std::int8_t(signe_e * pris);
    *materiel[e] += valeur_piece[pris];
    if (pris == PION) {
        *nb_pions[e] += 1;
    } else {
        if (pris == FOU || pris == DAME) fous_dames |= masque_case[t];
        if (pris == TOUR || pris == DAME) tours_dames |= masque_case[t];
        *unites[e] += unites_piece[pris];
    }
}

}  // namespace

void joue_coup(int c, int ply, Coup m) {
    const int f = depart(m), t = arrivee(m), type = piece(m), pris = prise(m), signe = c == BLANC ? 1 : -1;
    EtatPly& suivant = etat_ply[ply + 1];
    suivant = etat_ply[ply];
    cle_sauvee[ply] = cle_position;
    cle_pions_sauvee[ply] = cle_pions;
    enleve_tournees(f);
    pose_tournees(t);
    int en_passant = AUCUNE_CASE;
    const Bitboard ft = masque_case[f] | masque_case[t];
    plateau[f] = 0;
    occupation[c] ^= ft;
    if (pris) prend(c, ply, t, pris);

    const int code = signe * type;
    *ensemble_pieces[c][type] ^= ft;
    plateau[t] = std::int8_t(code);
    cle_position ^= cle_piece[code][f] ^ cle_piece[code][t];
    std::uint8_t& roque = c == BLANC ? suivant.roque_blanc : suivant.roque_noir;
    switch (type) {
    case PION:
        cle_pions ^= cle_pion[c][f] ^ cle_pion[c][t];
        if (t - f == 16 * signe) en_passant = (f + t) / 2;
        if (int promu = promotion(m)) {
            *ensemble_pieces[c][PION] &= masque_inverse[t];
            *materiel[c] += valeur_piece[promu] - 100;
            *nb_pions[c] -= 1;
            *unites[c] += unites_piece[promu];
            cle_position ^= cle_piece[code][t] ^ cle_piece[signe * promu][t];
            cle_pions ^= cle_pion[c][t];
            *ensemble_pieces[c][promu] |= masque_case[t];
            if (promu == FOU || promu == DAME) fous_dames |= masque_case[t];
            if (promu == TOUR || promu == DAME) tours_dames |= masque_case[t];
            plateau[t] = std::int8_t(signe * promu);
        }
        break;
    case TOUR:
        tours_dames ^= ft;
        if (f == (c == BLANC ? A1 : A8)) roque &= 5;
        if (f == (c == BLANC ? H1 : H8)) roque &= 6;
        break;
    case FOU:
    case DAME:
        bascule_lignes(type, ft);
        break;
    case ROI:
        case_roi[c] = std::int8_t(t);
        if (est_roque(c, f, t)) {
            int de, vers;
            tour_du_roque(t, de, vers);
            deplace_tour_roque(c, de, vers);
            cle_position ^= cle_piece[signe * TOUR][de] ^ cle_piece[signe * TOUR][vers];
            roque = A_ROQUE;
        } else {
            roque = 0;
        }
        break;
    default:
        break;
    }
    suivant.en_passant = std::uint8_t(en_passant);
    indice_historique++;
    if (unsigned(indice_historique) < unsigned(TAILLE_PARTIE)) partie.cles[indice_historique] = cle_position;
}

void dejoue_coup(int c, int ply, Coup m) {
    const int f = depart(m), t = arrivee(m), type = piece(m), pris = prise(m), signe = c == BLANC ? 1 : -1;
    cle_position = cle_sauvee[ply];
    cle_pions = cle_pions_sauvee[ply];
    indice_historique--;
    pose_tournees(f);
    enleve_tournees(t);
    const Bitboard ft = masque_case[f] | masque_case[t];
    plateau[t] = 0;
    occupation[c] ^= ft;

    *ensemble_pieces[c][type] ^= ft;
    plateau[f] = std::int8_t(signe * type);
    switch (type) {
    case PION:
        if (int promu = promotion(m)) {
            *ensemble_pieces[c][PION] &= masque_inverse[t];
            *materiel[c] -= valeur_piece[promu] - 100;
            *nb_pions[c] += 1;
            *unites[c] -= unites_piece[promu];
            *ensemble_pieces[c][promu] &= masque_inverse[t];
            if (promu == FOU || promu == DAME) fous_dames &= masque_inverse[t];
            if (promu == TOUR || promu == DAME) tours_dames &= masque_inverse[t];
        }
        break;
    case CAVALIER:
        break;
    case ROI:
        case_roi[c] = std::int8_t(f);
        if (est_roque(c, f, t)) {
            int de, vers;
            tour_du_roque(t, de, vers);
            deplace_tour_roque(c, vers, de);
        }
        break;
    default:
        bascule_lignes(type, ft);
        break;
    }
    if (pris) rend(c, ply, t, pris);
}
