/*
 * Builds the opening classification files from an opening list in one of two formats. Scid text is
 * split into entries by hand, and pgn-extract's PGN goes through the PGN reader with its tags
 * kept. construit_eco replays each entry's moves from the start position on the shared position of
 * book/san.h and encodes the position reached. It keeps the first entry per position and stores
 * that record's index in the code. It then writes the codes, sorted in descending byte order, plus
 * three text lines per kept record.
 */
#include "book/construction_eco.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "book/classification.h"
#include "book/pgn.h"

namespace {

// Trims blanks; an all-blank text gives "". Inner line ends become spaces, so each field fills
// exactly one line of "eco.txt", which the record index relies on.
std::string nettoie(const std::string& t) {
    std::size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::size_t b = t.find_last_not_of(" \t\r\n");
    std::string r = t.substr(a, b - a + 1);
    // One line of "eco.txt" holds at most 510 characters before its line end.
    for (char& c : r)
        if (c == '\n' || c == '\r') c = ' ';
    if (r.size() > 510) r.resize(510);
    return r;
}

// Checks only the lead-byte shapes and that enough bytes of the form 10xxxxxx follow each lead
// byte; ASCII-only text passes.
bool utf8_valide(const std::string& t) {
    for (std::size_t i = 0; i < t.size();) {
        unsigned char c = t[i];
        int suite = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a one-byte character the extra term keeps the test false. Otherwise it fails when
        // the sequence would run past the end: a lone "\xC3" at the end gives i=0, suite=1, 1 >=
        // 1.
        if (suite < 0 || i + suite >= t.size() + (suite == 0 ? 1 : 0)) return false;  // cut short
        for (int k = 1; k <= suite; k++)
            if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return false;
        i += suite + 1;
    }
    return true;
}

// UTF-8 text to Latin-1; characters beyond Latin-1 become '?'. Latin-1 text is kept.
std::string vers_latin1(const std::string& t) {
    // Text that is not valid UTF-8 is taken to be Latin-1 already.
    if (!utf8_valide(t)) return t;
    std::string r;
    for (std::size_t i = 0; i < t.size();) {
        unsigned char c = t[i];
        if (c < 0x80) {
            r += char(c);
            i++;
        } else if ((c >> 5) == 6) {
            // Example: C3 A9 gives 3<<6 | 0x29 = 0xE9 ('é'). C4 80 gives 256, which is past
            // Latin-1 and becomes '?'.
            unsigned v = (c & 31u) << 6 | (static_cast<unsigned char>(t[i + 1]) & 63u);
            r += v < 256 ? char(v) : '?';
            i += 2;
        } else {
            r += '?';
            // The validation above guarantees that the three or four bytes named by the lead byte
            // are present.
            i += (c >> 4) == 14 ? 3 : 4;
        }
    }
    return r;
}

// Splits the text at blanks. The parenthesis depth carries across words, so "(5.Nf3 Nc6)" is
// dropped whole, and an unmatched ')' never takes the depth below zero.
void ajoute_coups(EntreeEco& e, const std::string& texte) {
    int parentheses = 0;  // side lines in parentheses are not the entry's position
    std::size_t i = 0;
    while (i < texte.size()) {
        while (i < texte.size() && std::strchr(" \t\r\n", texte[i])) i++;
        std::size_t d = i;
        while (i < texte.size() && !std::strchr(" \t\r\n", texte[i])) i++;
        std::string mot = texte.substr(d, i - d);
        std::string garde;
        for (char c : mot) {
            if (c == '(') parentheses++;
            else if (c == ')') parentheses = parentheses > 0 ? parentheses - 1 : 0;
            else if (parentheses == 0) garde += c;
        }
        // Move numbers, glued on or alone, and stray numbers.
        std::size_t k = 0;
        while (k < garde.size() && garde[k] >= '0' && garde[k] <= '9') k++;
        // A word that is all digits, or empty at the end of the text, adds nothing.
        if (k == garde.size()) continue;
        // Digits are dropped only when a dot follows, so castling "0-0" is kept (k=1, garde[1] is
        // '-'). "12...Nf6" gives "Nf6", and a lone "12." ends up empty and is not added.
        if (k > 0 && garde[k] == '.') garde.erase(0, k);
        while (!garde.empty() && garde[0] == '.') garde.erase(0, 1);
        if (!garde.empty() && garde != "*") e.coups.push_back(garde);
    }
}

// Scid: CODE "Name" moves... *   (an entry may run over several lines; '#' starts a
// comment line).
bool lit_scid(const std::string& texte, std::vector<EntreeEco>& entrees) {
    // i and ligne advance together, so each entry records the line its code starts on.
    std::size_t i = 0;
    long ligne = 1;
    auto avance = [&] {
        if (texte[i] == '\n') ligne++;
        i++;
    };
    while (i < texte.size()) {
        char c = texte[i];
        // A '#' counts only at a line start. The loop stops before the '\n', which the blank
        // branch then takes and counts.
        if (c == '#' && (i == 0 || texte[i - 1] == '\n')) {
            while (i < texte.size() && texte[i] != '\n') i++;
            continue;
        }
        if (std::strchr(" \t\r\n", c)) {
            avance();
            continue;
        }
        EntreeEco e;
        e.ligne = ligne;
        std::size_t d = i;
        while (i < texte.size() && !std::strchr(" \t\r\n\"", texte[i])) i++;
        e.code = texte.substr(d, i - d);
        while (i < texte.size() && texte[i] != '"' && texte[i] != '\n') i++;
        std::string nom;
        if (i < texte.size() && texte[i] == '"') {
            i++;
            std::size_t f = texte.find('"', i);
            // An unclosed quote is the only way this reader fails.
            if (f == std::string::npos) return false;
            nom = texte.substr(i, f - i);
            for (; i < f; i++)
                if (texte[i] == '\n') ligne++;
            i = f + 1;
        }
        // The moves run to the next '*' across lines; with no '*' left, the rest of the text is
        // one entry. min keeps i in range in that case.
        std::size_t fin = texte.find('*', i);
        if (fin == std::string::npos) fin = texte.size();
        std::string coups = texte.substr(i, fin - i);
        for (char x : coups)
            if (x == '\n') ligne++;
        i = std::min(texte.size(), fin + 1);
        separe_nom(nom, e.ouverture, e.variation);
        ajoute_coups(e, coups);
        entrees.push_back(std::move(e));
    }
    return true;
}

// The first tag with that name, or "" when there is none.
std::string tag(const PartiePgn& p, const char* nom) {
    for (const auto& [n, v] : p.tags)
        if (n == nom) return v;
    return "";
}

bool lit_pgn_eco(PositionRecherche& pos, const char* chemin, std::vector<EntreeEco>& entrees, std::FILE* messages) {
    LecteurPgn l;
    if (!ouvre_pgn(l, chemin)) return false;
    l.garde_tags = true;
    PartiePgn p;
    // A limit of 1 << 20 plies resolves each main line in full for any list of realistic size.
    while (lit_partie_pgn(pos, l, p, 1 << 20)) {
        EntreeEco e;
        e.ligne = p.ligne;
        e.code = tag(p, "ECO");
        e.ouverture = nettoie(tag(p, "Opening"));
        e.variation = tag(p, "Variation");
        std::string sous = tag(p, "SubVariation");
        if (!sous.empty()) e.variation += (e.variation.empty() ? "" : ", ") + sous;
        e.variation = nettoie(e.variation);
        if (!p.lisible) {
            // Kept with a move that cannot be played, so the caller counts it as unreadable.
            if (messages) std::fprintf(messages, "%s:%ld: %s\n", chemin, p.ligne, p.erreur.c_str());
            e.coups.push_back("?");
        } else {
            // Eight bytes hold four square characters, a promotion letter and the terminator. With
            // no promotion the last %c writes a NUL, so "e2e4" ends there.
            char texte[8];
            pgn_position_depart(pos);
            for (Coup m : p.coups) {
                // Coordinates are as good as SAN for the resolver.
                std::snprintf(texte, sizeof texte, "%c%c%c%c%c", 'a' + depart(m) % 8, '1' + depart(m) / 8,
                              'a' + arrivee(m) % 8, '1' + arrivee(m) / 8, promotion(m) ? " pnbrqk"[promotion(m)] : 0);
                e.coups.push_back(texte);
            }
        }
        entrees.push_back(std::move(e));
    }
    ferme_pgn(l);
    return true;
}

}  // namespace

// A ':' wins wherever it is, even inside parentheses. The ',' search tracks depth only when the
// name has no ':'.
void separe_nom(const std::string& nom, std::string& ouverture, std::string& variation) {
    std::size_t coupure = nom.find(':');
    if (coupure == std::string::npos) {
        int parentheses = 0;
        for (std::size_t i = 0; i < nom.size() && coupure == std::string::npos; i++) {
            if (nom[i] == '(') parentheses++;
            else if (nom[i] == ')' && parentheses > 0) parentheses--;
            else if (nom[i] == ',' && parentheses == 0) coupure = i;
        }
    }
    if (coupure == std::string::npos) {
        ouverture = nettoie(nom);
        variation.clear();
    } else {
        ouverture = nettoie(nom.substr(0, coupure));
        variation = nettoie(nom.substr(coupure + 1));
    }
}

// Example: 0xE9 becomes C3 A9. Latin-1 text that happens to be valid UTF-8, ASCII among it, is
// returned unchanged.
std::string vers_utf8(const std::string& t) {
    if (utf8_valide(t)) return t;
    std::string r;
    for (unsigned char c : t) {
        if (c < 0x80) {
            r += char(c);
        } else {
            r += char(0xC0 | c >> 6);
            r += char(0x80 | (c & 63));
        }
    }
    return r;
}

bool lit_fichier_eco(PositionRecherche& pos, const char* chemin, std::vector<EntreeEco>& entrees, std::FILE* messages) {
    std::FILE* f = std::fopen(chemin, "rb");
    if (!f) return false;
    std::string texte;
    char bloc[65536];
    // The whole file is read into memory; a read error simply ends the text there.
    for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, f)) > 0;) texte.append(bloc, n);
    std::fclose(f);
    // pgn-extract's list is PGN: tag pairs at the start of a line.
    bool pgn = texte.rfind("[", 0) == 0 || texte.find("\n[") != std::string::npos;
    // The Scid reader works on the text in memory, while the PGN reader opens the file again by
    // its path.
    return pgn ? lit_pgn_eco(pos, chemin, entrees, messages) : lit_scid(texte, entrees);
}

bool construit_eco(PositionRecherche& pos, const char* chemin, const char* repertoire, bool utf8, BilanEco& bilan,
                   std::FILE* messages) {
    // The counts cover this call only; a list that cannot be read leaves them all at zero.
    bilan = BilanEco{};
    std::vector<EntreeEco> entrees;
    if (!lit_fichier_eco(pos, chemin, entrees, messages)) return false;
    bilan.entrees = entrees.size();
    std::vector<CodePosition> table;
    std::string texte;
    std::set<std::string> vus;
    for (const EntreeEco& e : entrees) {
        // Each entry is replayed from the start position. SAN is tried first, then coordinates,
        // which is how the PGN path hands its moves over.
        pgn_position_depart(pos);
        bool ok = true;
        for (const std::string& s : e.coups) {
            Coup m = pgn_resout_san(pos, s.c_str());
            if (!m) m = pgn_resout_coordonnees(pos, s.c_str());
            if (!m) {
                // "?" marks a game lit_pgn_eco already reported, so it is counted without a second
                // message.
                if (messages && s != "?")
                    std::fprintf(messages, "%s:%ld: %s: move %s cannot be played\n", chemin, e.ligne, e.code.c_str(),
                                 s.c_str());
                ok = false;
                break;
            }
            pgn_joue(pos, m);
        }
        if (!ok) {
            bilan.illisibles++;
            continue;
        }
        CodePosition code;
        code_position(pos, code, pgn_camp(), 0);
        // The first entry that reaches a position names it.
        if (!vus.insert(std::string(reinterpret_cast<const char*>(code.octets), TAILLE_CODE_POSITION)).second) {
            bilan.doublons++;
            continue;
        }
        table.push_back(code);
        std::uint32_t g = std::uint32_t(bilan.ecrites++);
        for (int k = 0; k < 4; k++) table.back().octets[28 + k] = std::uint8_t(g >> (8 * k));
        for (const std::string* ligne : {&e.code, &e.ouverture, &e.variation}) {
            // Every field goes through nettoie, so it stays on one line, and an empty variation
            // still writes an empty line, keeping three lines per record. Converting to Latin-1
            // first gives one encoding whatever the source used.
            std::string t = vers_latin1(nettoie(*ligne));
            texte += (utf8 ? vers_utf8(t) : t) + "\n";
        }
    }
    // The lookup wants the greatest code first.
    std::sort(table.begin(), table.end(), [](const CodePosition& a, const CodePosition& b) {
        return std::memcmp(a.octets, b.octets, TAILLE_CODE_POSITION) > 0;
    });
    std::string base(repertoire);
    std::FILE* fb = std::fopen((base + "/eco.bib").c_str(), "wb");
    std::FILE* ft = std::fopen((base + "/eco.txt").c_str(), "wb");
    // Both files are opened before anything is written. If one fails nothing is written, and the
    // one that opened is still closed below. An empty table or text leaves an empty file.
    bool ok = fb && ft;
    if (ok && !table.empty()) ok = std::fwrite(table.data(), sizeof(CodePosition), table.size(), fb) == table.size();
    if (ok && !texte.empty()) ok = std::fwrite(texte.data(), 1, texte.size(), ft) == texte.size();
    // A failed close also fails the call, since buffered data may only reach the file at close.
    if (fb && std::fclose(fb) != 0) ok = false;
    if (ft && std::fclose(ft) != 0) ok = false;
    return ok;
}
