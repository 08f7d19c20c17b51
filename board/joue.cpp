// Make and unmake: every representation of the search position is updated from the
// move code alone, touching only the squares of the move.
#include "board/joue.h"

#include "board/bitboards.h"
#include "board/cles.h"

namespace {

constexpr int unites_piece[7] = {0, 0, 3, 3, 5, 10, 0};

// The globals of one colour, resolved at compile time: make and unmake are
// instantiated once per side so that no colour test or indirection is left in them.
template <int c>
struct Camp {
    static constexpr int signe = c == BLANC ? 1 : -1;
    static constexpr int coin_a = c == BLANC ? A1 : A8;
    static constexpr int coin_h = c == BLANC ? H1 : H8;
    static constexpr int case_roi_depart = c == BLANC ? E1 : E8;
    static std::int32_t& materiel(PositionRecherche& pos) {
        return c == BLANC ? pos.materiel_blanc : pos.materiel_noir;
    }
    static std::int32_t& nb_pions(PositionRecherche& pos) {
        return c == BLANC ? pos.nb_pions_blancs : pos.nb_pions_noirs;
    }
    static std::int32_t& unites(PositionRecherche& pos) { return c == BLANC ? pos.unites_blanc : pos.unites_noir; }
    static std::uint8_t& roque(EtatPly& e) { return c == BLANC ? e.roque_blanc : e.roque_noir; }
};

inline void pose_tournees(PositionRecherche& pos, int s) {
    pos.occupation_90 |= masque_90[s];
    pos.occupation_a8h1 |= masque_a8h1[s];
    pos.occupation_a1h8 |= masque_a1h8[s];
}

inline void enleve_tournees(PositionRecherche& pos, int s) {
    pos.occupation_90 &= inverse_90[s];
    pos.occupation_a8h1 &= inverse_a8h1[s];
    pos.occupation_a1h8 &= inverse_a1h8[s];
}

// The castling rook's from-square and to-square, for the king's to-square.
inline void tour_du_roque(int roi_arrivee, int& de, int& vers) {
    bool petit = colonne(roi_arrivee) == 6;
    de = roi_arrivee + (petit ? 1 : -2);
    vers = roi_arrivee + (petit ? -1 : 1);
}

template <int c>
inline bool est_roque(int f, int t) {
    return f == Camp<c>::case_roi_depart && (t == f + 2 || t == f - 2);
}

// The rook's half of castling (unmake calls it with the squares swapped).
template <int c>
inline void deplace_tour_roque(PositionRecherche& pos, int de, int vers) {
    Bitboard b = masque_case[de] | masque_case[vers];
    enleve_tournees(pos, de);
    pose_tournees(pos, vers);
    pos.occupation[c] ^= b;
    pos.pieces[c][TOUR] ^= b;
    pos.tours_dames ^= b;
    pos.plateau[de] = 0;
    pos.plateau[vers] = std::int8_t(Camp<c>::signe * TOUR);
}

// The squares whose rook takes a castling right along when it moves or is taken: the
// corners in standard chess, where they stay constants; the game's in Chess960.
template <int c, bool c960>
inline int tour_aile_dame() {
    return c960 ? roques_partie.tour[c][1] : Camp<c>::coin_a;
}
template <int c, bool c960>
inline int tour_aile_roi() {
    return c960 ? roques_partie.tour[c][0] : Camp<c>::coin_h;
}

// Chess960 castling, coded as the king (on f) taking its own rook (on t): the king goes
// to the g- or c-file, the rook beside it on the f- or d-file. `roi` and `tour` are the
// targets; any of the four squares may coincide, so both pieces are lifted first.
inline void cibles_roque960(int c, int f, int t, int& roi, int& tour) {
    const int base = c == BLANC ? A1 : A8;
    roi = base + (t > f ? 6 : 2);
    tour = base + (t > f ? 5 : 3);
}

// Make's half after its king move from f to t has been written as an ordinary one.
template <int c>
inline void joue_roque960(PositionRecherche& pos, int f, int t) {
    using Moi = Camp<c>;
    int roi, tour;
    cibles_roque960(c, f, t, roi, tour);
    const Bitboard ft = masque_case[f] | masque_case[t], arrivees = masque_case[roi] | masque_case[tour];
    pos.occupation[c] = (pos.occupation[c] & ~ft) | arrivees;
    pos.pieces[c][TOUR] = (pos.pieces[c][TOUR] & masque_inverse[t]) | masque_case[tour];
    pos.tours_dames = (pos.tours_dames & masque_inverse[t]) | masque_case[tour];
    enleve_tournees(pos, t);
    pose_tournees(pos, roi);
    pose_tournees(pos, tour);
    pos.plateau[t] = 0;
    pos.plateau[roi] = std::int8_t(Moi::signe * ROI);
    pos.plateau[tour] = std::int8_t(Moi::signe * TOUR);
    pos.case_roi[c] = std::int8_t(roi);
    pos.cle_position ^= cle_piece[Moi::signe * ROI][t] ^ cle_piece[Moi::signe * ROI][roi] ^
                        cle_piece[Moi::signe * TOUR][t] ^ cle_piece[Moi::signe * TOUR][tour];
}

// Unmake's half after its king move back from t to f has been written as an ordinary one.
template <int c>
inline void dejoue_roque960(PositionRecherche& pos, int f, int t) {
    using Moi = Camp<c>;
    int roi, tour;
    cibles_roque960(c, f, t, roi, tour);
    const Bitboard ft = masque_case[f] | masque_case[t], arrivees = masque_case[roi] | masque_case[tour];
    pos.occupation[c] = (pos.occupation[c] & ~arrivees) | ft;
    pos.pieces[c][TOUR] = (pos.pieces[c][TOUR] & masque_inverse[tour]) | masque_case[t];
    pos.tours_dames = (pos.tours_dames & masque_inverse[tour]) | masque_case[t];
    enleve_tournees(pos, roi);
    enleve_tournees(pos, tour);
    pose_tournees(pos, f);
    pose_tournees(pos, t);
    pos.plateau[roi] = 0;
    pos.plateau[tour] = 0;
    pos.plateau[f] = std::int8_t(Moi::signe * ROI);
    pos.plateau[t] = std::int8_t(Moi::signe * TOUR);
    pos.case_roi[c] = std::int8_t(f);
}

// c takes the enemy piece of type `pris` on t (on the square behind t for en passant).
template <int c, bool c960>
inline void prend(PositionRecherche& pos, EtatPly& suivant, int t, int pris) {
    constexpr int e = c ^ 1;
    using Ennemi = Camp<e>;
    pos.occupation[e] &= masque_inverse[t];
    if (pris == PION) {
        int q = t;
        if (pos.plateau[t] == 0) {  // en passant: the pawn stands behind the to-square
            q = t - 8 * Camp<c>::signe;
            pos.occupation[e] &= masque_inverse[q];
            enleve_tournees(pos, q);
            pos.plateau[q] = 0;
        }
        pos.pieces[e][PION] &= masque_inverse[q];
        Ennemi::materiel(pos) -= 100;
        Ennemi::nb_pions(pos) -= 1;
        pos.cle_position ^= cle_piece[Ennemi::signe][q];
        pos.cle_pions ^= cle_pion[e][q];
        return;
    }
    pos.pieces[e][pris] &= masque_inverse[t];
    if (pris == FOU || pris == DAME) pos.fous_dames &= masque_inverse[t];
    if (pris == TOUR || pris == DAME) pos.tours_dames &= masque_inverse[t];
    Ennemi::materiel(pos) -= valeur_piece[pris];
    Ennemi::unites(pos) -= unites_piece[pris];
    pos.cle_position ^= cle_piece[Ennemi::signe * pris][t];
    if (pris == TOUR) {  // a rook taken on its corner takes its castling right along
        if (t == tour_aile_dame<e, c960>()) Ennemi::roque(suivant) &= 5;
        if (t == tour_aile_roi<e, c960>()) Ennemi::roque(suivant) &= 6;
    }
}

template <int c>
inline void rend(PositionRecherche& pos, int ply, int t, int pris) {
    constexpr int e = c ^ 1;
    using Ennemi = Camp<e>;
    int q = t;
    if (pris == PION && t == pos.etat_ply[ply].en_passant) q = t - 8 * Camp<c>::signe;
    pos.occupation[e] |= masque_case[q];
    pose_tournees(pos, q);
    pos.pieces[e][pris] |= masque_case[q];
    pos.plateau[q] = std::int8_t(Ennemi::signe * pris);
    Ennemi::materiel(pos) += valeur_piece[pris];
    if (pris == PION) {
        Ennemi::nb_pions(pos) += 1;
    } else {
        if (pris == FOU || pris == DAME) pos.fous_dames |= masque_case[t];
        if (pris == TOUR || pris == DAME) pos.tours_dames |= masque_case[t];
        Ennemi::unites(pos) += unites_piece[pris];
    }
}

// c960: the game's castling is Chess960's (two copies, so that standard chess keeps
// its constants and its path of today).
template <int c, bool c960>
void joue(PositionRecherche& pos, int ply, Coup m) {
    using Moi = Camp<c>;
    const int f = depart(m), t = arrivee(m), type = piece(m), pris = prise(m);
    EtatPly& suivant = pos.etat_ply[ply + 1];
    suivant = pos.etat_ply[ply];
    pos.cle_sauvee[ply] = pos.cle_position;
    pos.cle_pions_sauvee[ply] = pos.cle_pions;
    enleve_tournees(pos, f);
    pose_tournees(pos, t);
    int en_passant = AUCUNE_CASE;
    const Bitboard ft = masque_case[f] | masque_case[t];
    pos.plateau[f] = 0;
    pos.occupation[c] ^= ft;
    if (pris) prend<c, c960>(pos, suivant, t, pris);

    const int code = Moi::signe * type;
    pos.pieces[c][type] ^= ft;
    pos.plateau[t] = std::int8_t(code);
    pos.cle_position ^= cle_piece[code][f] ^ cle_piece[code][t];
    switch (type) {
    case PION:
        pos.cle_pions ^= cle_pion[c][f] ^ cle_pion[c][t];
        if (t - f == 16 * Moi::signe) en_passant = (f + t) / 2;
        if (int promu = promotion(m)) {
            pos.pieces[c][PION] &= masque_inverse[t];
            Moi::materiel(pos) += valeur_piece[promu] - 100;
            Moi::nb_pions(pos) -= 1;
            Moi::unites(pos) += unites_piece[promu];
            pos.cle_position ^= cle_piece[code][t] ^ cle_piece[Moi::signe * promu][t];
            pos.cle_pions ^= cle_pion[c][t];
            pos.pieces[c][promu] |= masque_case[t];
            if (promu == FOU || promu == DAME) pos.fous_dames |= masque_case[t];
            if (promu == TOUR || promu == DAME) pos.tours_dames |= masque_case[t];
            pos.plateau[t] = std::int8_t(Moi::signe * promu);
        }
        break;
    case FOU:
        pos.fous_dames ^= ft;
        break;
    case TOUR:
        pos.tours_dames ^= ft;
        if (f == tour_aile_dame<c, c960>()) Moi::roque(suivant) &= 5;
        if (f == tour_aile_roi<c, c960>()) Moi::roque(suivant) &= 6;
        break;
    case DAME:
        pos.fous_dames ^= ft;
        pos.tours_dames ^= ft;
        break;
    case ROI:
        pos.case_roi[c] = std::int8_t(t);
        if (!c960 && est_roque<c>(f, t)) {
            int de, vers;
            tour_du_roque(t, de, vers);
            deplace_tour_roque<c>(pos, de, vers);
            pos.cle_position ^= cle_piece[Moi::signe * TOUR][de] ^ cle_piece[Moi::signe * TOUR][vers];
            Moi::roque(suivant) = A_ROQUE;
        } else if (c960 && !(pos.occupation[c] & masque_case[t])) {
            // Chess960: t held the king's own rook, so the xor above took it out.
            joue_roque960<c>(pos, f, t);
            Moi::roque(suivant) = A_ROQUE;
        } else {
            Moi::roque(suivant) = 0;  // also clears a has-castled mark
        }
        break;
    default:
        break;
    }
    suivant.en_passant = std::uint8_t(en_passant);
    pos.indice_historique++;
    if (unsigned(pos.indice_historique) < unsigned(TAILLE_PARTIE))
        pos.cles_historique[pos.indice_historique] = pos.cle_position;
}

template <int c, bool c960>
void dejoue(PositionRecherche& pos, int ply, Coup m) {
    using Moi = Camp<c>;
    const int f = depart(m), t = arrivee(m), type = piece(m), pris = prise(m);
    pos.cle_position = pos.cle_sauvee[ply];
    pos.cle_pions = pos.cle_pions_sauvee[ply];
    pos.indice_historique--;
    pose_tournees(pos, f);
    enleve_tournees(pos, t);
    const Bitboard ft = masque_case[f] | masque_case[t];
    pos.plateau[t] = 0;
    pos.occupation[c] ^= ft;

    pos.pieces[c][type] ^= ft;
    pos.plateau[f] = std::int8_t(Moi::signe * type);
    switch (type) {
    case PION:
        if (int promu = promotion(m)) {
            pos.pieces[c][PION] &= masque_inverse[t];
            Moi::materiel(pos) -= valeur_piece[promu] - 100;
            Moi::nb_pions(pos) += 1;
            Moi::unites(pos) -= unites_piece[promu];
            pos.pieces[c][promu] &= masque_inverse[t];
            if (promu == FOU || promu == DAME) pos.fous_dames &= masque_inverse[t];
            if (promu == TOUR || promu == DAME) pos.tours_dames &= masque_inverse[t];
        }
        break;
    case FOU:
        pos.fous_dames ^= ft;
        break;
    case TOUR:
        pos.tours_dames ^= ft;
        break;
    case DAME:
        pos.fous_dames ^= ft;
        pos.tours_dames ^= ft;
        break;
    case ROI:
        pos.case_roi[c] = std::int8_t(f);
        if (!c960 && est_roque<c>(f, t)) {
            int de, vers;
            tour_du_roque(t, de, vers);
            deplace_tour_roque<c>(pos, vers, de);
        } else if (c960 && Moi::roque(pos.etat_ply[ply + 1]) == A_ROQUE) {
            // Only a castling leaves the has-castled mark after a king move.
            dejoue_roque960<c>(pos, f, t);
        }
        break;
    default:
        break;
    }
    if (pris) rend<c>(pos, ply, t, pris);
}

// The Chess960 copies, out of line so that the standard path keeps its registers.
[[gnu::noinline]] void joue_coup_960(PositionRecherche& pos, int c, int ply, Coup m) {
    c == BLANC ? joue<BLANC, true>(pos, ply, m) : joue<NOIR, true>(pos, ply, m);
}

[[gnu::noinline]] void dejoue_coup_960(PositionRecherche& pos, int c, int ply, Coup m) {
    c == BLANC ? dejoue<BLANC, true>(pos, ply, m) : dejoue<NOIR, true>(pos, ply, m);
}

}  // namespace

void joue_coup(PositionRecherche& pos, int c, int ply, Coup m) {
    if (roques_partie.echecs960)
        joue_coup_960(pos, c, ply, m);
    else if (c == BLANC)
        joue<BLANC, false>(pos, ply, m);
    else
        joue<NOIR, false>(pos, ply, m);
}

void dejoue_coup(PositionRecherche& pos, int c, int ply, Coup m) {
    if (roques_partie.echecs960)
        dejoue_coup_960(pos, c, ply, m);
    else if (c == BLANC)
        dejoue<BLANC, false>(pos, ply, m);
    else
        dejoue<NOIR, false>(pos, ply, m);
}
