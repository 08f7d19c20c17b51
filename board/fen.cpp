// Whole positions as text: reading an EPD/FEN line into the game record, writing FEN.
#include "board/echiquier.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Does a piece of colour c attack square s on this board? (Only for checking a line
// read from outside, so a plain walk over the board.)
bool attaquee_sur_cases(const std::int32_t* cases, int s, int c) {
    int signe = c == BLANC ? 1 : -1, f = colonne(s), r = rangee(s);
    auto piece_en = [&](int df, int dr) {
        int g = f + df, q = r + dr;
        return g >= 0 && g < 8 && q >= 0 && q < 8 ? cases[8 * q + g] * signe : 0;
    };
    if (piece_en(-1, -signe) == PION || piece_en(1, -signe) == PION) return true;
    static const int sauts[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& d : sauts)
        if (piece_en(d[0], d[1]) == CAVALIER) return true;
    static const int pas[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (int i = 0; i < 8; i++) {
        int glisseur = i < 4 ? TOUR : FOU;
        for (int k = 1; k < 8; k++) {
            int g = f + k * pas[i][0], q = r + k * pas[i][1];
            if (g < 0 || g > 7 || q < 0 || q > 7) break;
            int p = cases[8 * q + g] * signe;
            if (p == glisseur || p == DAME || (k == 1 && p == ROI)) return true;
            if (cases[8 * q + g] != 0) break;
        }
    }
    return false;
}

// What the engine can search from: one king a side, at most 16 pieces and 8 pawns a
// side, no pawn on the first or last rank, and the side not to move not in check. The
// first of these rules the position breaks, in that order.
DefautPosition defaut_position(const PositionPartie& p) {
    int rois[2] = {0, 0}, pieces[2] = {0, 0}, pions[2] = {0, 0}, case_du_roi[2] = {0, 0};
    bool pion_au_bord = false;
    for (int s = 0; s < 64; s++) {
        int v = p.cases[s];
        if (v == 0) continue;
        int c = v > 0 ? BLANC : NOIR, t = v > 0 ? v : -v;
        pieces[c]++;
        if (t == ROI) rois[c]++, case_du_roi[c] = s;
        if (t == PION) {
            pions[c]++;
            if (rangee(s) == 0 || rangee(s) == 7) pion_au_bord = true;
        }
    }
    if (rois[BLANC] != 1) return DefautPosition::roi_blanc;
    if (rois[NOIR] != 1) return DefautPosition::roi_noir;
    if (pion_au_bord) return DefautPosition::pion_au_bord;
    if (pieces[BLANC] > 16 || pieces[NOIR] > 16) return DefautPosition::trop_de_pieces;
    // No game reaches a ninth pawn (a promotion takes one away), and the pawn
    // evaluation counts up to eight.
    if (pions[BLANC] > 8 || pions[NOIR] > 8) return DefautPosition::trop_de_pions;
    int attente = p.trait ^ 1;
    if (attaquee_sur_cases(p.cases, case_du_roi[attente], p.trait)) return DefautPosition::echec_sans_trait;
    return DefautPosition::aucun;
}

bool blanc_de_champ(char c) { return c == ' ' || c == '\t'; }

// Does the placement field hold eight ranks of eight cells, apart by '/' (or ';' too,
// with `point_virgule`)? `c` is left at the end of the field.
bool huit_rangees(const char*& c, bool point_virgule) {
    int rangs = 0, cellules = 0;
    for (; *c && !blanc_de_champ(*c); c++) {
        if (*c == '/' || (point_virgule && *c == ';')) {
            if (cellules != 8 || ++rangs > 7) return false;
            cellules = 0;
        } else if (*c >= '1' && *c <= '8') {
            cellules += *c - '0';
        } else if (std::strchr("PNBRQKpnbrqk", *c)) {
            cellules++;
        } else {
            return false;
        }
        if (cellules > 8) return false;
    }
    return rangs == 7 && cellules == 8;
}

// Does the text say a whole position the way a FEN does: eight ranks of eight cells
// (ranks apart by '/' or ';'), then blanks and the side to move, w or b in either case,
// as its own field? Less than that cannot be read without guessing.
bool fen_lisible(const char* c) {
    if (!huit_rangees(c, true)) return false;
    while (blanc_de_champ(*c)) c++;
    if (!*c || !std::strchr("wWbB", *c)) return false;
    return !c[1] || blanc_de_champ(c[1]);
}

bool fin_de_champ(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '(' || c == 0; }

// The king's file on the colour's home rank, -1 if it stands elsewhere.
int colonne_du_roi(const PositionPartie& p, int camp) {
    const int base = camp == BLANC ? A1 : A8, roi = camp == BLANC ? ROI : -ROI;
    for (int f = 0; f < 8; f++)
        if (p.cases[base + f] == roi) return f;
    return -1;
}

// The outermost rook of the colour on one side of its king, -1 if none.
int tour_exterieure(const PositionPartie& p, int camp, int roi, bool petit) {
    const int base = camp == BLANC ? A1 : A8, tour = camp == BLANC ? TOUR : -TOUR;
    for (int f = petit ? 7 : 0; f != roi; f += petit ? -1 : 1)
        if (p.cases[base + f] == tour) return f;
    return -1;
}

// One letter of the castling field. With Chess960 on, K and Q (k, q) name the outermost
// rook on that side (X-FEN); off, the king on e1 (e8) and the corner's rook, as standard
// chess reads them. A file letter names the rook on that file (Shredder-FEN, and X-FEN's
// inner rook). A letter without its king and rook on the home rank, or naming a second
// rook on a side that already has one, is dropped.
void lit_roques(PositionPartie& p, char c) {
    const int camp = c >= 'A' && c <= 'Z' ? BLANC : NOIR;
    const char l = camp == BLANC ? c : char(c - 'a' + 'A');
    const int roi = colonne_du_roi(p, camp);
    if (roi < 0) return;
    int tour = -1;
    if (l == 'K' || l == 'Q') {
        if (!option_chess960)
            tour = roi == 4 ? (l == 'K' ? 7 : 0) : -1;
        else
            tour = tour_exterieure(p, camp, roi, l == 'K');
    } else if (l >= 'A' && l <= 'H') {
        tour = l - 'A';
    }
    const int base = camp == BLANC ? A1 : A8;
    if (tour < 0 || tour == roi || p.cases[base + tour] != (camp == BLANC ? TOUR : -TOUR)) return;
    const int cote = tour > roi ? 0 : 1;
    const int droit = cote == 0 ? DROIT_PETIT_ROQUE : DROIT_GRAND_ROQUE;
    std::uint8_t& droits = camp == BLANC ? p.roque_blanc : p.roque_noir;
    if ((droits & droit) && p.tour_roque[camp][cote] != base + tour) return;
    droits = std::uint8_t(droits | droit);
    p.tour_roque[camp][cote] = std::uint8_t(base + tour);
}

// An en passant square is kept only where a double step can just have been played:
// the pawn in front of it, the square and the pawn's start square empty.
int en_passant_plausible(const PositionPartie& p, char lettre, char chiffre) {
    if (lettre < 'a' || lettre > 'h' || chiffre < '1' || chiffre > '8') return AUCUNE_CASE;
    int e = (lettre - 'a') + 8 * (chiffre - '1');
    int pousse = p.trait == BLANC ? -8 : 8, pion = p.trait == BLANC ? -PION : PION;
    if (rangee(e) != (p.trait == BLANC ? 5 : 2)) return AUCUNE_CASE;
    if (p.cases[e] != 0 || p.cases[e - pousse] != 0 || p.cases[e + pousse] != pion) return AUCUNE_CASE;
    return e;
}

// Is the text a FEN in the strict sense: eight ranks of eight cells, then a blank and
// the side to move as its own field?
bool fen_bien_formee(const char* c) {
    if (!huit_rangees(c, false) || *c != ' ') return false;
    return (c[1] == 'w' || c[1] == 'b') && (c[2] == 0 || c[2] == ' ');
}

}  // namespace

LectureFen lit_fen(const char* ligne) {
    LectureFen lu{};
    PositionPartie& lue = lu.position;
    lue.en_passant = AUCUNE_CASE;
    lue.trait = BLANC;  // a line without a side field is read as White to move
    lue.tour_roque[BLANC][0] = H1, lue.tour_roque[BLANC][1] = A1;
    lue.tour_roque[NOIR][0] = H8, lue.tour_roque[NOIR][1] = A8;
    const char* c = ligne ? ligne : "";
    while (*c == ' ') c++;
    lu.bien_formee = fen_bien_formee(c);
    lu.lisible = fen_lisible(c);
    // Placement: cells outside the board are never written; missing cells stay empty.
    int f = 1, r = 8;
    bool trait_lu = false;
    for (; *c && !trait_lu; c++) {
        char ch = *c;
        if (ch == 'w' || ch == 'W' || ((ch == 'b' || ch == 'B') && r <= 0)) {
            lue.trait = (ch == 'w' || ch == 'W') ? BLANC : NOIR;
            trait_lu = true;
            break;
        }
        const char* l;
        if (ch >= '1' && ch <= '8') {
            for (int n = ch - '0'; n > 0; n--, f++)
                if (f >= 1 && f <= 8 && r >= 1 && r <= 8) lue.cases[8 * (r - 1) + f - 1] = 0;
        } else if (ch >= 'b' && ch <= 'r' && (l = std::strchr(lettres_noirs + 1, ch))) {
            if (f >= 1 && f <= 8 && r >= 1 && r <= 8) lue.cases[8 * (r - 1) + f - 1] = -int(l - lettres_noirs);
            f++;
        } else if (ch >= 'B' && ch <= 'R' && (l = std::strchr(lettres_blancs + 1, ch))) {
            if (f >= 1 && f <= 8 && r >= 1 && r <= 8) lue.cases[8 * (r - 1) + f - 1] = int(l - lettres_blancs);
            f++;
        } else if (ch == '/' || ch == ';' || ch == ' ') {
            r--;
            f = 1;
        }
        if (f > 100) f = 100;  // a run of digits on one rank cannot wrap the counter
    }

    if (trait_lu) {
        // The side letter and the character after it, then the castling field.
        c++;
        if (*c) c++;
        const char* fin = c;
        if (!fin_de_champ(*c)) {
            for (; !fin_de_champ(*fin); fin++) lit_roques(lue, *fin);
        }
        if (*fin && *fin != '(' && fin[1] && fin[1] != '\n' && fin[1] != '-' && fin[1] != '(')
            lue.en_passant = std::uint8_t(en_passant_plausible(lue, fin[1], fin[2]));
    }

    lu.defaut = defaut_position(lue);
    lu.jouable = lu.defaut == DefautPosition::aucun;
    return lu;
}

bool lit_epd(const char* ligne) {
    LectureFen lu = lit_fen(ligne);
    PositionPartie& lue = lu.position;
    if (!lu.jouable) {
        // Nothing sensible can be searched from it: keep the start position instead.
        for (int s = 0; s < 64; s++) lue.cases[s] = position_depart[s];
        lue.roque_blanc = lue.roque_noir = DROIT_PETIT_ROQUE | DROIT_GRAND_ROQUE;
        lue.en_passant = AUCUNE_CASE;
        lue.trait = BLANC;
        lue.tour_roque[BLANC][0] = H1, lue.tour_roque[BLANC][1] = A1;
        lue.tour_roque[NOIR][0] = H8, lue.tour_roque[NOIR][1] = A8;
    }
    lue.dernier_irreversible = 0;
    partie.initiale = lue;
    return lu.jouable;
}

const char* ecrit_fen(const Echiquier* e) {
    static char texte[256];
    const PositionPartie& p = e->courante;
    int n = 0;
    for (int r = 7; r >= 0; r--) {
        int vides = 0;
        for (int f = 0; f < 8; f++) {
            int v = p.cases[8 * r + f];
            if (v == 0 || v > ROI || v < -ROI) {
                vides++;
                continue;
            }
            if (vides) n += std::snprintf(texte + n, sizeof texte - n, "%d", vides);
            vides = 0;
            texte[n++] = v > 0 ? lettres_blancs[v] : lettres_noirs[-v];
        }
        if (vides) n += std::snprintf(texte + n, sizeof texte - n, "%d", vides);
        if (r > 0) texte[n++] = '/';
    }
    n += std::snprintf(texte + n, sizeof texte - n, "%s", p.trait ? " b " : " w ");
    for (int camp : {BLANC, NOIR}) {
        const int droits = camp == BLANC ? p.roque_blanc : p.roque_noir;
        if (droits == 0) texte[n++] = '-';
        const int roi = colonne_du_roi(p, camp);
        for (int cote = 0; cote < 2; cote++) {
            if (!(droits & (cote == 0 ? DROIT_PETIT_ROQUE : DROIT_GRAND_ROQUE))) continue;
            // K or Q where they read back as this rook (or where no rook stands to name),
            // else the rook's file.
            const int tour = colonne(p.tour_roque[camp][cote]), base = camp == BLANC ? A1 : A8;
            const bool coin = tour == (cote == 0 ? 7 : 0);
            const bool sans_tour = roi < 0 || p.cases[base + tour] != (camp == BLANC ? TOUR : -TOUR);
            const bool lettre_cote =
                sans_tour || (option_chess960 ? tour == tour_exterieure(p, camp, roi, cote == 0) : roi == 4 && coin);
            char l = lettre_cote ? (cote == 0 ? 'K' : 'Q') : char('A' + tour);
            texte[n++] = camp == BLANC ? l : char(l - 'A' + 'a');
        }
    }
    texte[n] = 0;
    return texte;
}
