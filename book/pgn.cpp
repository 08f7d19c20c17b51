#include "book/pgn.h"

#include <cstring>

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"

namespace {

int camp_pgn = BLANC;

void installe_position(const std::int32_t cases[64], int camp, int en_passant, int roque_blanc, int roque_noir) {
    for (int s = 0; s < 64; s++) plateau[s] = std::int8_t(cases[s]);
    etat_ply[0] = EtatPly{std::uint8_t(en_passant), std::uint8_t(roque_blanc), std::uint8_t(roque_noir), 0};
    indice_historique = 0;
    camp_pgn = camp;
    recalcule_position();
}

bool en_echec(int camp) { return case_attaquee(case_roi[camp], camp ^ 1); }

int type_lettre(char c) {
    const char* p = std::strchr("PNBRQK", c);
    return c && p ? int(p - "PNBRQK") + 1 : 0;
}

bool est_colonne(char c) { return c >= 'a' && c <= 'h'; }
bool est_rangee(char c) { return c >= '1' && c <= '8'; }

}  // namespace

void pgn_position_depart() { installe_position(position_depart, BLANC, AUCUNE_CASE, 3, 3); }

bool pgn_position_fen(const char* fen) {
    std::int32_t cases[64] = {};
    const char* p = fen;
    while (*p == ' ') p++;
    int rangee_fen = 7, colonne_fen = 0;
    // Placement: eight ranks of eight cells, from rank 8 down.
    for (; *p && *p != ' '; p++) {
        if (*p == '/') {
            if (colonne_fen != 8 || rangee_fen == 0) return false;
            rangee_fen--;
            colonne_fen = 0;
        } else if (*p >= '1' && *p <= '8') {
            colonne_fen += *p - '0';
            if (colonne_fen > 8) return false;
        } else {
            int type = type_lettre(char(*p & ~0x20));
            if (!type || colonne_fen > 7) return false;
            cases[8 * rangee_fen + colonne_fen++] = (*p & 0x20) ? -type : type;
        }
    }
    if (rangee_fen != 0 || colonne_fen != 8 || *p != ' ') return false;
    p++;
    int camp = *p == 'w' ? BLANC : *p == 'b' ? NOIR : -1;
    if (camp < 0 || (p[1] && p[1] != ' ')) return false;
    p += p[1] ? 2 : 1;
    int roque_blanc = 0, roque_noir = 0, ep = AUCUNE_CASE;
    for (; *p && *p != ' '; p++) {
        if (*p == 'K' && cases[E1] == ROI && cases[H1] == TOUR) roque_blanc |= DROIT_PETIT_ROQUE;
        if (*p == 'Q' && cases[E1] == ROI && cases[A1] == TOUR) roque_blanc |= DROIT_GRAND_ROQUE;
        if (*p == 'k' && cases[E8] == -ROI && cases[H8] == -TOUR) roque_noir |= DROIT_PETIT_ROQUE;
        if (*p == 'q' && cases[E8] == -ROI && cases[A8] == -TOUR) roque_noir |= DROIT_GRAND_ROQUE;
    }
    while (*p == ' ') p++;
    // An en passant square only where a double step can just have passed: the pawn
    // beyond it, the square and the one behind it empty. Anything else would let a
    // capture take a pawn that is not there.
    if (est_colonne(p[0]) && (p[1] == (camp == BLANC ? '6' : '3'))) {
        int e = (p[0] - 'a') + 8 * (p[1] - '1'), avant = camp == BLANC ? -8 : 8;
        if (cases[e + avant] == (camp == BLANC ? -PION : PION) && cases[e] == 0 && cases[e - avant] == 0) ep = e;
    }
    int rois[2] = {0, 0};
    for (int s = 0; s < 64; s++) {
        if (cases[s] == ROI) rois[0]++;
        if (cases[s] == -ROI) rois[1]++;
        if ((cases[s] == PION || cases[s] == -PION) && (s < 8 || s >= 56)) return false;
    }
    if (rois[0] != 1 || rois[1] != 1) return false;
    installe_position(cases, camp, ep, roque_blanc, roque_noir);
    return !en_echec(camp ^ 1);
}

int pgn_camp() { return camp_pgn; }

int pgn_coups_legaux(Coup* coups, int max) {
    debut_coups[0] = 0;
    int fin = genere_coups(camp_pgn, 0);
    int n = 0;
    for (int i = 0; i < fin && n < max; i++) {
        Coup m = pile_coups[i];
        joue_coup(camp_pgn, 0, m);
        bool legal = !en_echec(camp_pgn);
        dejoue_coup(camp_pgn, 0, m);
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

Coup pgn_resout_san(const char* san) {
    DemandeSan d;
    if (!analyse_san(san, d)) return 0;
    debut_coups[0] = 0;
    int fin = genere_coups(camp_pgn, 0);
    Coup trouve = 0;
    int nb = 0;
    for (int i = 0; i < fin; i++) {
        Coup m = pile_coups[i];
        if (d.roque) {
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
        joue_coup(camp_pgn, 0, m);
        bool legal = !en_echec(camp_pgn);
        dejoue_coup(camp_pgn, 0, m);
        if (legal) {
            trouve = m;
            nb++;
        }
    }
    return nb == 1 ? trouve : 0;
}

Coup pgn_resout_coordonnees(const char* texte) {
    std::size_t n = std::strlen(texte);
    if (n < 4 || n > 5 || !est_colonne(texte[0]) || !est_rangee(texte[1]) || !est_colonne(texte[2]) ||
        !est_rangee(texte[3]))
        return 0;
    int de = (texte[0] - 'a') + 8 * (texte[1] - '1'), vers = (texte[2] - 'a') + 8 * (texte[3] - '1');
    int promu = n == 5 ? type_lettre(char(texte[4] & ~0x20)) : 0;
    Coup legaux[COUPS_MAX_POSITION];
    int nb = pgn_coups_legaux(legaux, COUPS_MAX_POSITION);
    for (int i = 0; i < nb; i++)
        if (depart(legaux[i]) == de && arrivee(legaux[i]) == vers && promotion(legaux[i]) == promu) return legaux[i];
    return 0;
}

std::string pgn_san(Coup m) {
    std::string san;
    int de = depart(m), vers = arrivee(m), type = piece(m);
    auto case_texte = [](int c) { return std::string{char('a' + colonne(c)), char('1' + rangee(c))}; };
    if (type == ROI && (vers - de == 2 || de - vers == 2)) {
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
        int n = pgn_coups_legaux(legaux, COUPS_MAX_POSITION);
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
    EtatPly sauve = etat_ply[0];
    pgn_joue(m);
    if (en_echec(camp ^ 1)) {
        Coup reponses[COUPS_MAX_POSITION];
        san += pgn_coups_legaux(reponses, COUPS_MAX_POSITION) ? '+' : '#';
    }
    // Take the move back: pgn_joue moved the state down to ply 0 and reset the history index.
    camp_pgn = camp;
    etat_ply[0] = sauve;
    indice_historique = 1;
    dejoue_coup(camp, 0, m);
    recalcule_cles();  // the replies' make at ply 0 overwrote the keys unmake restores
    return san;
}

void pgn_joue(Coup m) {
    joue_coup(camp_pgn, 0, m);
    etat_ply[0] = etat_ply[1];
    indice_historique = 0;
    camp_pgn ^= 1;
}

std::uint64_t pgn_cle() { return cle_complete(0, camp_pgn); }

// ---- the game reader ----

namespace {

constexpr std::size_t TAILLE_TAMPON = 1 << 20;

bool remplit(LecteurPgn& l) {
    if (l.position < l.fin) return true;
    if (l.fin_fichier || !l.fichier) return false;
    l.fin = std::fread(l.tampon.data(), 1, l.tampon.size(), l.fichier);
    l.position = 0;
    l.octets_lus += l.fin;
    if (l.fin == 0) l.fin_fichier = true;
    return l.fin > 0;
}

// The next character without taking it, or -1 at the end.
int regarde(LecteurPgn& l) { return remplit(l) ? (unsigned char)l.tampon[l.position] : -1; }

int prend(LecteurPgn& l) {
    if (!remplit(l)) return -1;
    int c = (unsigned char)l.tampon[l.position++];
    l.debut_ligne = c == '\n';
    if (c == '\n') l.ligne++;
    return c;
}

bool blanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Characters that end a word of movetext: blanks and the PGN delimiters.
struct FinsDeMot {
    bool fin[257] = {};
    FinsDeMot() {
        for (const char* p = " \t\n\r\f\v{}();[]$"; *p; p++) fin[(unsigned char)*p] = true;
        fin[256] = true;  // end of file, seen as -1
    }
};
const FinsDeMot fins_de_mot;
bool fin_de_mot(int c) { return fins_de_mot.fin[c < 0 ? 256 : c]; }

void saute_ligne(LecteurPgn& l) {
    int c;
    do c = prend(l);
    while (c != -1 && c != '\n');
}

// Skips blanks, and "%" escape lines; returns the next character, not taken.
int saute_blancs(LecteurPgn& l) {
    for (;;) {
        int c = regarde(l);
        if (c == '%' && l.debut_ligne) {
            saute_ligne(l);
        } else if (c != -1 && (blanc(c) || c == 0xEF || c == 0xBB || c == 0xBF)) {
            prend(l);  // blanks, and the bytes of a UTF-8 byte order mark
        } else {
            return c;
        }
    }
}

// "{...}"; false when the file ends inside it.
bool saute_commentaire(LecteurPgn& l) {
    prend(l);
    for (int c; (c = prend(l)) != -1;)
        if (c == '}') return true;
    return false;
}

// A tag pair from '[' to ']'. Malformed pairs are skipped to the end of their line.
void lit_tag(LecteurPgn& l, std::string& nom, std::string& valeur) {
    nom.clear();
    valeur.clear();
    prend(l);
    while (regarde(l) == ' ' || regarde(l) == '\t') prend(l);
    for (int c; (c = regarde(l)) != -1 && !blanc(c) && c != '"' && c != ']';) nom += char(prend(l));
    while (regarde(l) == ' ' || regarde(l) == '\t') prend(l);
    if (regarde(l) != '"') {
        if (regarde(l) != ']') saute_ligne(l);
        else prend(l);
        return;
    }
    prend(l);
    for (int c; (c = prend(l)) != -1 && c != '\n';) {
        if (c == '\\' && (regarde(l) == '"' || regarde(l) == '\\')) c = prend(l);
        else if (c == '"') break;
        valeur += char(c);
    }
    // The closing bracket, wherever it is on the line.
    for (int c; (c = regarde(l)) != -1 && c != '\n';) {
        prend(l);
        if (c == ']') break;
    }
}

int entier_elo(const std::string& v) {
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        if (n < 10000) n = n * 10 + (c - '0');
    }
    return n;
}

ResultatPgn resultat_texte(const std::string& t) {
    if (t == "1-0") return GAIN_BLANC;
    if (t == "0-1") return GAIN_NOIR;
    if (t == "1/2-1/2" || t == "\xC2\xBD-\xC2\xBD" || t == "1/2") return PARTIE_NULLE;
    return RESULTAT_INCONNU;
}

bool est_fin_partie(const std::string& t) {
    // Most words are moves: only '*', '0', '1' and the UTF-8 one-half can start a result.
    char c = t[0];
    if (c != '*' && c != '0' && c != '1' && c != '\xC2') return false;
    return t == "*" || resultat_texte(t) != RESULTAT_INCONNU;
}

void fixe_erreur(PartiePgn& p, const std::string& texte) {
    if (!p.lisible) return;
    p.lisible = false;
    p.erreur = texte;
}

// A FEN tag naming the start position is the same as no tag.
bool fen_depart(const std::string& fen) {
    return fen.rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0) == 0;
}

void commence_partie(PartiePgn& p, int limite) {
    if (limite <= 0) return;
    if (p.depart_standard) {
        pgn_position_depart();
    } else if (!pgn_position_fen(p.fen.c_str())) {
        fixe_erreur(p, "FEN tag that is not a legal position");
    }
}

// One word of the main line.
void traite_mot(PartiePgn& p, std::string& mot, int limite, bool& commence) {
    // Move numbers: "12.", "12...", and "12.e4" where the move is glued on.
    std::size_t i = 0;
    while (i < mot.size() && mot[i] >= '0' && mot[i] <= '9') i++;
    if (i > 0 && i < mot.size() && mot[i] == '.') {
        while (i < mot.size() && mot[i] == '.') i++;
        mot.erase(0, i);
    } else if (i == mot.size()) {
        return;  // a bare number
    }
    while (!mot.empty() && mot[0] == '.') mot.erase(0, 1);
    if (mot.empty() || mot == "e.p." || mot == "ep") return;
    char c = mot[0];
    // Evaluation symbols and other annotations that stand alone.
    if (!(std::strchr("PNBRQKabcdefghO0o", c) && c) || mot == "--") {
        if (mot == "--" || mot == "Z0") fixe_erreur(p, "null move");
        return;
    }
    p.demi_coups++;
    if (!p.lisible || p.demi_coups > limite) return;
    if (!commence) {
        commence = true;
        commence_partie(p, limite);
        if (!p.lisible) return;
    }
    Coup m = pgn_resout_san(mot.c_str());
    if (!m) {
        fixe_erreur(p, "move " + std::to_string((p.demi_coups + 1) / 2) + (p.demi_coups % 2 ? ". " : "... ") + mot +
                           " is not legal or not clear");
        return;
    }
    pgn_joue(m);
    p.coups.push_back(m);
    p.cles.push_back(pgn_cle());
}

}  // namespace

bool ouvre_pgn(LecteurPgn& l, const char* chemin) {
    ferme_pgn(l);
    l = LecteurPgn{};
    if (!std::strcmp(chemin, "-")) {
        l.fichier = stdin;
    } else {
        l.fichier = std::fopen(chemin, "rb");
        l.proprietaire = true;
    }
    if (!l.fichier) return false;
    l.tampon.resize(TAILLE_TAMPON);
    return true;
}

void ferme_pgn(LecteurPgn& l) {
    if (l.fichier && l.proprietaire) std::fclose(l.fichier);
    l.fichier = nullptr;
}

bool lit_partie_pgn(LecteurPgn& l, PartiePgn& p, int limite) {
    p = PartiePgn{};
    std::string nom, valeur, resultat_tag;
    // Tags, with the comments and stray text some files put between games.
    for (;;) {
        int c = saute_blancs(l);
        if (c == -1) return false;
        if (c == '[') {
            if (p.ligne == 0) p.ligne = l.ligne;
            lit_tag(l, nom, valeur);
            if (l.garde_tags) p.tags.emplace_back(nom, valeur);
            if (nom == "WhiteElo") p.elo_blanc = entier_elo(valeur);
            else if (nom == "BlackElo") p.elo_noir = entier_elo(valeur);
            else if (nom == "Result") resultat_tag = valeur;
            else if (nom == "FEN") {
                p.fen = valeur;
                p.depart_standard = fen_depart(valeur);
            }
        } else if (c == '{' && p.ligne == 0) {
            saute_commentaire(l);  // a comment before the game
        } else {
            break;
        }
    }
    if (p.ligne == 0) p.ligne = l.ligne;
    bool commence = false, termine = false;
    int profondeur = 0;  // of variations
    std::string mot;
    for (;;) {
        int c = saute_blancs(l);
        if (c == -1) break;
        if (c == '{') {
            if (!saute_commentaire(l)) fixe_erreur(p, "comment not closed");
        } else if (c == ';') {
            saute_ligne(l);
        } else if (c == '(') {
            prend(l);
            profondeur++;
        } else if (c == ')') {
            prend(l);
            if (profondeur > 0) profondeur--;
        } else if (c == '[') {
            if (profondeur == 0) break;  // the next game's tags: this one had no marker
            prend(l);
        } else if (c == '$') {
            prend(l);
            while (regarde(l) >= '0' && regarde(l) <= '9') prend(l);
        } else {
            mot.clear();
            for (int d; !fin_de_mot(d = regarde(l));) mot += char(prend(l));
            if (mot.empty()) {
                prend(l);  // a lone ']' or the like
                continue;
            }
            if (profondeur > 0) continue;
            if (est_fin_partie(mot)) {
                p.resultat = resultat_texte(mot);
                termine = true;
                break;
            }
            traite_mot(p, mot, limite, commence);
        }
    }
    if (!termine) {
        if (regarde(l) == -1) fixe_erreur(p, "the file ends inside the game");
        p.resultat = resultat_texte(resultat_tag);
    }
    if (profondeur > 0) fixe_erreur(p, "variation not closed");
    if (p.demi_coups == 0 && !termine && p.lisible) fixe_erreur(p, "no moves");
    return true;
}

// ---- random games, for timing the book builder and checking the reader ----

namespace {

// xorshift64*: reproducible games for a given seed.
std::uint64_t etat_hasard;
std::uint64_t hasard() {
    etat_hasard ^= etat_hasard >> 12;
    etat_hasard ^= etat_hasard << 25;
    etat_hasard ^= etat_hasard >> 27;
    return etat_hasard * 0x2545F4914F6CDD1Dull;
}

// One game of random legal moves, as SAN movetext; empty when it ended before min_ply.
std::string partie_au_hasard(int min_ply, std::string& resultat) {
    pgn_position_depart();
    std::string texte;
    static Coup legaux[COUPS_MAX_POSITION];
    int longueur = min_ply + int(hasard() % 80);
    resultat = "";
    for (int ply = 0; ply < longueur; ply++) {
        int n = pgn_coups_legaux(legaux, COUPS_MAX_POSITION);
        if (n == 0) {
            if (ply < min_ply) return "";
            break;  // mate (already marked) or stalemate
        }
        Coup m = legaux[hasard() % n];
        if (ply % 2 == 0) texte += std::to_string(ply / 2 + 1) + ". ";
        std::string san = pgn_san(m);
        texte += san + ((ply + 1) % 16 ? " " : "\n");
        if (san.back() == '#') resultat = ply % 2 == 0 ? "1-0" : "0-1";
        pgn_joue(m);
    }
    if (resultat.empty() && pgn_coups_legaux(legaux, COUPS_MAX_POSITION) == 0) resultat = "1/2-1/2";
    if (resultat.empty()) {
        const char* issues[] = {"1-0", "0-1", "1/2-1/2"};
        resultat = issues[hasard() % 3];
    }
    return texte + resultat + "\n";
}

}  // namespace

void ecrit_parties_au_hasard(std::FILE* f, long long nombre, std::uint64_t graine, int min_ply) {
    etat_hasard = 0x9E3779B97F4A7C15ull ^ (graine * 0xD1B54A32D192ED03ull);
    if (etat_hasard == 0) etat_hasard = 1;
    for (long long g = 1; g <= nombre; g++) {
        std::string resultat, texte;
        while ((texte = partie_au_hasard(min_ply, resultat)).empty()) {
        }
        std::fprintf(f,
                     "[Event \"Random games\"]\n[Round \"%lld\"]\n[White \"A\"]\n[Black \"B\"]\n"
                     "[Result \"%s\"]\n[WhiteElo \"%d\"]\n[BlackElo \"%d\"]\n\n%s\n",
                     g, resultat.c_str(), 1800 + int(hasard() % 1000), 1800 + int(hasard() % 1000), texte.c_str());
    }
}
