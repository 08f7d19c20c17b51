#include "book/pgn.h"

#include <cstring>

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

// "Chess960", "chess 960", "Fischerandom": the names PGN writers give the variant.
bool variante_960(const std::string& v) {
    std::string t;
    for (char c : v)
        if (c != ' ' && c != '-') t += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t == "chess960" || t == "fischerandom" || t == "fischerrandom" || t == "960";
}

// A castling field with file letters (Shredder-FEN) is only written for Chess960.
bool roques_en_colonnes(const std::string& fen) {
    std::size_t i = 0;
    for (int champ = 0; champ < 2; champ++) {
        i = fen.find(' ', i);
        if (i == std::string::npos) return false;
        while (i < fen.size() && fen[i] == ' ') i++;
    }
    for (; i < fen.size() && fen[i] != ' '; i++)
        if ((fen[i] >= 'A' && fen[i] <= 'H') || (fen[i] >= 'a' && fen[i] <= 'h')) return true;
    return false;
}

void commence_partie(PositionRecherche& pos, PartiePgn& p, int limite) {
    if (limite <= 0) return;
    if (p.depart_standard) {
        pgn_position_depart(pos, p.echecs960);
    } else if (!pgn_position_fen(pos, p.fen.c_str(), p.echecs960)) {
        fixe_erreur(p, "FEN tag that is not a legal position");
    }
}

// One word of the main line.
void traite_mot(PositionRecherche& pos, PartiePgn& p, std::string& mot, int limite, bool& commence) {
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
        commence_partie(pos, p, limite);
        if (!p.lisible) return;
    }
    // Games written by UCI programs (our match scripts among them) give coordinates
    // ("e2e4", "e7e8q", Chess960 castling as the king onto its rook): a text that is no
    // SAN of the position is taken when it is a legal coordinate move.
    Coup m = pgn_resout_san(pos, mot.c_str());
    if (!m) m = pgn_resout_coordonnees(pos, mot.c_str());
    if (!m) {
        fixe_erreur(p, "move " + std::to_string((p.demi_coups + 1) / 2) + (p.demi_coups % 2 ? ". " : "... ") + mot +
                           " is not legal or not clear");
        return;
    }
    pgn_joue(pos, m);
    p.coups.push_back(m);
    p.cles.push_back(pgn_cle(pos));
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

bool lit_partie_pgn(PositionRecherche& pos, LecteurPgn& l, PartiePgn& p, int limite) {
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
            else if (nom == "Variant") p.echecs960 = p.echecs960 || variante_960(valeur);
            else if (nom == "FEN") {
                p.fen = valeur;
                p.depart_standard = fen_depart(valeur);
                p.echecs960 = p.echecs960 || roques_en_colonnes(valeur);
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
            traite_mot(pos, p, mot, limite, commence);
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
