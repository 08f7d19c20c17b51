#include "book/san.h"

#include <cstring>

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"

namespace {

int camp_pgn = BLANC;

void installe_position(PositionRecherche& pos, const std::int32_t cases[64], int camp, int en_passant, int roque_blanc,
                       int roque_noir) {
    for (int s = 0; s < 64; s++) pos.plateau[s] = std::int8_t(cases[s]);
    pos.etat_ply[0] = EtatPly{std::uint8_t(en_passant), std::uint8_t(roque_blanc), std::uint8_t(roque_noir), 0};
    pos.indice_historique = 0;
    camp_pgn = camp;
    recalcule_position(pos);
}

bool en_echec(PositionRecherche& pos, int camp) { return case_attaquee(pos, pos.case_roi[camp], camp ^ 1); }

int type_lettre(char c) {
    const char* p = std::strchr("PNBRQK", c);
    return c && p ? int(p - "PNBRQK") + 1 : 0;
}

// Chess960 castling: the king onto its own rook.
bool est_roque960(const PositionRecherche& pos, Coup m) {
    return piece(m) == ROI && pos.plateau[arrivee(m)] == (camp_pgn == BLANC ? TOUR : -TOUR);
}

bool est_colonne(char c) { return c >= 'a' && c <= 'h'; }
bool est_rangee(char c) { return c >= '1' && c <= '8'; }

}  // namespace

void pgn_position_depart(PositionRecherche& pos, bool echecs960) {
    // A game read before may have been Chess960: its rooks must not stay.
    roques_partie = RoquesPartie{};
    roques_partie.echecs960 = option_chess960 || echecs960;
    installe_position(pos, position_depart, BLANC, AUCUNE_CASE, 3, 3);
}

bool pgn_position_fen(PositionRecherche& pos, const char* fen, bool echecs960) {
    // The FEN reader and installe_roques read the option: on for this game alone.
    const bool option = option_chess960;
    option_chess960 = option || echecs960;
    const LectureFen lu = lit_fen(fen);
    const bool bonne = lu.jouable && lu.bien_formee;
    if (bonne) installe_roques(lu.position);
    option_chess960 = option;
    if (!bonne) return false;
    const PositionPartie& p = lu.position;
    installe_position(pos, p.cases, p.trait, p.en_passant, p.roque_blanc, p.roque_noir);
    return true;
}

int pgn_camp() { return camp_pgn; }

int pgn_coups_legaux(PositionRecherche& pos, Coup* coups, int max) {
    pos.debut_coups[0] = 0;
    int fin = genere_coups(pos, camp_pgn, 0);
    int n = 0;
    for (int i = 0; i < fin && n < max; i++) {
        Coup m = pos.pile_coups[i];
        joue_coup(pos, camp_pgn, 0, m);
        bool legal = !en_echec(pos, camp_pgn);
        dejoue_coup(pos, camp_pgn, 0, m);
        if (legal) coups[n++] = m;
    }
    return n;
}

namespace {

// What a SAN text asks for; -1 where it leaves a choice.
struct DemandeSan {
    int type = PION, vers = -1, colonne_de = -1, rangee_de = -1, promu = 0;
    int roque = 0;  // 1 king side, 2 queen side
};

bool analyse_san(const char* san, DemandeSan& d) {
    char t[16];
    int n = 0;
    // Keep what names the move; drop check, mate and annotation marks and separators.
    for (const char* p = san; *p && n < 15; p++)
        if (std::strchr("+#!?", *p) == nullptr) t[n++] = *p;
    t[n] = 0;
    if (n >= 4 && !std::strcmp(t + n - 4, "e.p.")) t[n -= 4] = 0;
    if (!std::strcmp(t, "O-O") || !std::strcmp(t, "0-0") || !std::strcmp(t, "o-o")) {
        d.roque = 1;
        return true;
    }
    if (!std::strcmp(t, "O-O-O") || !std::strcmp(t, "0-0-0") || !std::strcmp(t, "o-o-o")) {
        d.roque = 2;
        return true;
    }
    int i = 0;
    if (type_lettre(t[0])) d.type = type_lettre(t[i++]);
    // Promotion at the end: "=Q", "Q", "(Q)", "/Q".
    if (n >= 2 && t[n - 1] == ')' && n >= 4 && t[n - 3] == '(') {
        d.promu = type_lettre(t[n - 2]);
        n -= 3;
    } else if (n >= 2 && t[n - 2] == '=' && type_lettre(char(t[n - 1] & ~0x20)) && d.type == PION) {
        d.promu = type_lettre(char(t[n - 1] & ~0x20));
        n -= 2;
    } else if (n >= 1 && type_lettre(t[n - 1]) && d.type == PION) {
        d.promu = type_lettre(t[n - 1]);
        n--;
        if (n > 0 && (t[n - 1] == '=' || t[n - 1] == '/')) n--;
    }
    if (d.promu == PION || d.promu == ROI) return false;
    // The last two characters are the target square; before them, disambiguation and 'x'.
    if (n - i < 2 || !est_colonne(t[n - 2]) || !est_rangee(t[n - 1])) return false;
    d.vers = (t[n - 2] - 'a') + 8 * (t[n - 1] - '1');
    for (int k = i; k < n - 2; k++) {
        char c = t[k];
        if (est_colonne(c))
            d.colonne_de = c - 'a';
        else if (est_rangee(c))
            d.rangee_de = c - '1';
        else if (c != 'x' && c != ':' && c != '-')
            return false;
    }
    return true;
}

}  // namespace

Coup pgn_resout_san(PositionRecherche& pos, const char* san) {
    DemandeSan d;
    if (!analyse_san(san, d)) return 0;
    pos.debut_coups[0] = 0;
    int fin = genere_coups(pos, camp_pgn, 0);
    Coup trouve = 0;
    int nb = 0;
    for (int i = 0; i < fin; i++) {
        Coup m = pos.pile_coups[i];
        if (d.roque && roques_partie.echecs960) {
            // The king onto its own rook, on the side asked for.
            if (!est_roque960(pos, m) || (arrivee(m) > depart(m)) != (d.roque == 1)) continue;
        } else if (d.roque) {
            Coup voulu = camp_pgn == BLANC ? (d.roque == 1 ? PETIT_ROQUE_BLANC : GRAND_ROQUE_BLANC)
                                           : (d.roque == 1 ? PETIT_ROQUE_NOIR : GRAND_ROQUE_NOIR);
            if (m != voulu) continue;
        } else {
            if (piece(m) != d.type || arrivee(m) != d.vers || promotion(m) != d.promu) continue;
            if (d.colonne_de >= 0 && colonne(depart(m)) != d.colonne_de) continue;
            if (d.rangee_de >= 0 && rangee(depart(m)) != d.rangee_de) continue;
            // A bare pawn move such as "e4" stays on its file.
            if (d.type == PION && d.colonne_de < 0 && colonne(depart(m)) != colonne(d.vers)) continue;
        }
        joue_coup(pos, camp_pgn, 0, m);
        bool legal = !en_echec(pos, camp_pgn);
        dejoue_coup(pos, camp_pgn, 0, m);
        if (legal) {
            trouve = m;
            nb++;
        }
    }
    return nb == 1 ? trouve : 0;
}

Coup pgn_resout_coordonnees(PositionRecherche& pos, const char* texte) {
    std::size_t n = std::strlen(texte);
    if (n < 4 || n > 5 || !est_colonne(texte[0]) || !est_rangee(texte[1]) || !est_colonne(texte[2]) ||
        !est_rangee(texte[3]))
        return 0;
    int de = (texte[0] - 'a') + 8 * (texte[1] - '1'), vers = (texte[2] - 'a') + 8 * (texte[3] - '1');
    int promu = n == 5 ? type_lettre(char(texte[4] & ~0x20)) : 0;
    Coup legaux[COUPS_MAX_POSITION];
    int nb = pgn_coups_legaux(pos, legaux, COUPS_MAX_POSITION);
    for (int i = 0; i < nb; i++)
        if (depart(legaux[i]) == de && arrivee(legaux[i]) == vers && promotion(legaux[i]) == promu) return legaux[i];
    return 0;
}

std::string pgn_san(PositionRecherche& pos, Coup m) {
    std::string san;
    int de = depart(m), vers = arrivee(m), type = piece(m);
    auto case_texte = [](int c) { return std::string{char('a' + colonne(c)), char('1' + rangee(c))}; };
    if (roques_partie.echecs960 ? est_roque960(pos, m) : type == ROI && (vers - de == 2 || de - vers == 2)) {
        san = vers > de ? "O-O" : "O-O-O";
    } else if (type == PION) {
        if (prise(m)) san = std::string{char('a' + colonne(de)), 'x'};
        san += case_texte(vers);
        if (promotion(m)) san += std::string{'=', "  NBRQ"[promotion(m)]};
    } else {
        san = "PNBRQK"[type - 1];
        // Name the from-square's file, else its rank, else both, when another piece of
        // the same kind could go there too.
        Coup legaux[COUPS_MAX_POSITION];
        int n = pgn_coups_legaux(pos, legaux, COUPS_MAX_POSITION);
        bool autre = false, meme_colonne = false, meme_rangee = false;
        for (int i = 0; i < n; i++) {
            Coup x = legaux[i];
            if (x == m || piece(x) != type || arrivee(x) != vers) continue;
            autre = true;
            meme_colonne |= colonne(depart(x)) == colonne(de);
            meme_rangee |= rangee(depart(x)) == rangee(de);
        }
        if (autre && !meme_colonne) san += char('a' + colonne(de));
        else if (autre && !meme_rangee) san += char('1' + rangee(de));
        else if (autre) san += case_texte(de);
        if (prise(m)) san += 'x';
        san += case_texte(vers);
    }
    // Check, and mate when the other side then has no legal move.
    int camp = camp_pgn;
    EtatPly sauve = pos.etat_ply[0];
    pgn_joue(pos, m);
    if (en_echec(pos, camp ^ 1)) {
        Coup reponses[COUPS_MAX_POSITION];
        san += pgn_coups_legaux(pos, reponses, COUPS_MAX_POSITION) ? '+' : '#';
    }
    // Take the move back: pgn_joue moved the state down to ply 0 and reset the history index.
    camp_pgn = camp;
    pos.etat_ply[0] = sauve;
    pos.indice_historique = 1;
    dejoue_coup(pos, camp, 0, m);
    recalcule_cles(pos);  // the replies' make at ply 0 overwrote the keys unmake restores
    return san;
}

void pgn_joue(PositionRecherche& pos, Coup m) {
    joue_coup(pos, camp_pgn, 0, m);
    pos.etat_ply[0] = pos.etat_ply[1];
    pos.indice_historique = 0;
    camp_pgn ^= 1;
}

std::uint64_t pgn_cle(PositionRecherche& pos) { return cle_complete(pos, 0, camp_pgn); }
