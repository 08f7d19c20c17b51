#include "learning/rapports.h"

#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/classification.h"
#include "learning/apprentissage.h"
#include "platform/emplacements.h"
#include "platform/plateforme.h"

#include <cstdint>
#include <cstring>

// The RTF texts are written as raw strings: every backslash in them is a real
// backslash of an RTF control word; only the line ends are "\n".

namespace {

// A new report starts with these lines: text in f2 (Courier New), diagrams in f4.
const char* const entete_rtf[] = {
    R"({\rtf1\ansi\deff0\deftab720)" "\n",
    R"({\fonttbl)" "\n",
    R"({\f0\fswiss MS Sans Serif;})" "\n",
    R"({\f1\froman\fcharset2 Symbol;})" "\n",
    R"({\f2\fmodern Courier New;})" "\n",
    R"({\f3\fswiss\fprq2\fcharset2 Chess Alpha;})" "\n",
    R"({\f4\fswiss\fprq2\fcharset2 Chess Merida;}})" "\n",
    R"({\colortbl\red0\green0\blue0;})" "\n",
    R"(\deflang1036\pard\plain\f2\fs20)" "\n",
};

// Chess Merida draws every piece and the empty square twice, once on a light and
// once on a dark background: [colour][dark square][type].
const char* const caracteres_diagramme[2][2][7] = {
    {{" ", "p", "n", "b", "r", "q", "k"}, {"+", "P", "N", "B", "R", "Q", "K"}},
    {{" ", "o", "m", "v", "t", "w", "l"}, {"+", "O", "M", "V", "T", "W", "L"}},
};

const char* caractere_case(const PositionRecherche& pos, int s) {
    const int piece = pos.plateau[s];
    const int couleur = piece < 0 ? 1 : 0;
    int type = piece < 0 ? -piece : piece;
    if (type > 6) type = 0;  // a corrupt cell shows as empty rather than reading past the table
    const int sombre = (colonne(s) + rangee(s)) % 2 == 0 ? 1 : 0;  // a1 dark, h1 light
    return caracteres_diagramme[couleur][sombre][type];
}

void ecrit_entete(std::FILE* f) {
    for (const char* ligne : entete_rtf) std::fputs(ligne, f);
}

// The record holds at most TAILLE_PARTIE plies; never walk past them.
int nombre_coups(const Echiquier* e) {
    const int n = e->nb_coups;
    if (n < 0) return 0;
    return n > TAILLE_PARTIE ? TAILLE_PARTIE : n;
}

void classe_ouverture(PositionRecherche& pos, const Echiquier* e) {
    CodePosition code;
    char nom[TAILLE_NOM_OUVERTURE] = "";
    code_position(pos, code, e->courante.trait, 0);
    if (classe_position(code, nom, sizeof nom)) {
        nom[sizeof nom - 1] = '\0';
        std::strncpy(nom_ouverture, nom, sizeof nom_ouverture - 1);
        nom_ouverture[sizeof nom_ouverture - 1] = '\0';
    }
}

// The name's lines (code, opening, variation) each become a paragraph, since RTF
// ignores a bare line end; the characters RTF reserves are escaped.
void ecrit_nom_ouverture(std::FILE* f) {
    const char* nom = nom_ouverture;
    for (int i = 0; i < TAILLE_NOM_OUVERTURE && nom[i]; i++) {
        const char c = nom[i];
        if (c == '\r') continue;
        if (c == '\n') {
            if (i + 1 < TAILLE_NOM_OUVERTURE && nom[i + 1]) std::fputs(R"(\par)" "\n", f);
            continue;
        }
        if (c == '\\' || c == '{' || c == '}') std::fputc('\\', f);
        std::fputc(c, f);
    }
    std::fputs(R"(\par)" "\n", f);
}

// Eight plies to a paragraph, each White move after its number.
void coups_de_la_partie(const Echiquier* e, std::FILE* f) {
    const int n = nombre_coups(e);
    for (int i = 0; i < n; i++) {
        if (i > 0) std::fputs(" ", f);
        if (i % 2 == 0) {
            if (i % 8 == 0) std::fputs(R"(\par)" "\n", f);
            std::fprintf(f, "%d. ", i / 2 + 1);
        }
        ecrit_coup(f, e->coups[i]);
    }
}

void debut_entree(PositionRecherche& pos, const Echiquier* e, std::FILE* f) {
    std::fputs(R"(************************************\par)" "\n", f);
    const std::tm t = heure_locale();
    std::fprintf(f, R"(Date : %02d:%02d %02d/%02d/%4d\par)" "\n", t.tm_hour, t.tm_min, t.tm_mday,
                 t.tm_mon + 1, t.tm_year + 1900);
    diagramme(pos, f);
    classe_ouverture(pos, e);
    ecrit_nom_ouverture(f);
    std::fputs(e->camp_programme == 0 ? "Le programme a les blancs. " : "Le programme a les noirs. ", f);
    std::fputs(e->courante.trait == 0 ? R"(Les blancs doivent jouer\par)" "\n"
                                      : R"(Les noirs doivent jouer\par)" "\n",
               f);
    std::fprintf(f, R"(\par)" "\n" R"(FEN : %s\par)" "\n", ecrit_fen(e));
    coups_de_la_partie(e, f);
}

// The document is kept closed: it ends with the brace that closes the header's
// group, and each new entry takes that brace's place. RTF readers that insist on a
// complete document (LibreOffice does) then open the report at any time.
std::FILE* ouvre_document(const char* nom) {
    if (std::FILE* f = std::fopen(nom, "r+b")) {
        std::fseek(f, 0, SEEK_END);
        if (std::ftell(f) == 0) {
            ecrit_entete(f);  // emptied by hand: start the document again
        } else {
            std::fseek(f, -1, SEEK_END);
            const bool fermeture = std::fgetc(f) == '}';
            std::fseek(f, fermeture ? -1 : 0, SEEK_END);
        }
        return f;
    }
    // "a" never truncates: a file that exists but cannot be written stays untouched.
    std::FILE* f = std::fopen(nom, "a+b");
    if (!f) return nullptr;
    ecrit_entete(f);
    return f;
}

}  // namespace

// In the working directory as always; in the user's folder when it takes no file.
std::FILE* ouvre_rapport(const char* nom) {
    if (std::FILE* f = ouvre_document(nom)) return f;
    const std::string dossier = repertoire_utilisateur(GenreFichier::document);
    if (dossier.empty() || !cree_repertoires(dossier)) return nullptr;
    return ouvre_document((dossier + "/" + nom).c_str());
}

void ferme_rapport(std::FILE* f) {
    std::fputs("}", f);
    std::fclose(f);
}

void rapport_apprentissage(PositionRecherche& pos, const Echiquier* e, std::FILE* f, const char* texte_coup) {
    if (!texte_coup) texte_coup = "";
    debut_entree(pos, e, f);
    const int n = nombre_coups(e);
    if (n % 2 == 0) {
        if (n % 8 == 0) std::fputs(R"(\par)" "\n", f);
        std::fprintf(f, " %d. ", n / 2 + 1);
    } else {
        std::fputs(" ", f);
    }
    std::fprintf(f, R"(%s\par)" "\n", texte_coup);
    if (n > 0) std::fputs(" ", f);
    for (int k = 0; k < 10; k++) {
        if (k > 0) std::fputs(" ", f);
        std::fprintf(f, "%d ", scores_apprentissage[k]);
    }
    std::fputs(R"(\par)" "\n", f);
    std::fflush(f);
}

void rapport_position(PositionRecherche& pos, const Echiquier* e, std::FILE* f, int reference, const char* texte_coup,
                      int score, int profondeur) {
    if (!texte_coup) texte_coup = "";
    debut_entree(pos, e, f);
    const int n = nombre_coups(e);
    if (n > 0) std::fputs(" ", f);
    if (n % 2 == 0) {
        if (n % 8 == 0) std::fputs(R"(\par)" "\n", f);
        std::fprintf(f, "%d. ", n / 2 + 1);
    }
    std::fprintf(f, R"(%s\par)" "\n", texte_coup);
    std::fprintf(f, R"(Valeur : %d ---> %d (profondeur : %d)\par)" "\n" R"(\par)" "\n", reference, score,
                 profondeur);
    std::fflush(f);
}

void diagramme(const PositionRecherche& pos, std::FILE* f) {
    std::fputs(R"(\plain\f4\fs40\cf0 !""""""""#\par)" "\n", f);
    for (int rang = 7; rang >= 0; rang--) {
        std::fprintf(f, R"(\'e%d)", rang);  // left border carrying the rank's coordinate
        for (int colonne = 0; colonne < 8; colonne++) std::fputs(caractere_case(pos, 8 * rang + colonne), f);
        std::fputs(R"(%\par)" "\n", f);
    }
    std::fputs(R"(/\'e8\'e9\'ea\'eb\'ec\'ed\'ee\'ef)\par)" "\n", f);
    std::fputs(R"(\plain\f2\fs20\par)" "\n", f);
}
