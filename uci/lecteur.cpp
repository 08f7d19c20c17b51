#include "uci/lecteur.h"

#include <cstdio>
#include <cstring>

#include "uci/go.h"

namespace {

// Lines of commands that arrived during a search and would have disturbed it; the
// line reader serves them, in order, once the search has answered. Room for a few
// whole lines: a line that does not fit is dropped.
constexpr int TAILLE_DIFFEREES = 4 * TAILLE_TAMPON;
char differees[TAILLE_DIFFEREES];
int debut_differees = 0;  // next character to read
int fin_differees = 0;    // end of what is kept

int lit_caractere() {
    if (!recherche_en_cours && debut_differees < fin_differees)
        return static_cast<unsigned char>(differees[debut_differees++]);
    return std::getc(stdin);
}

// Blanks inside a line. A zero byte is one too, so that it cannot cut the line short.
bool blanc_de_ligne(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0; }

}  // namespace

void garde_commande(const char* mot, const char* reste) {
    if (debut_differees == fin_differees) debut_differees = fin_differees = 0;
    int longueur_mot = static_cast<int>(std::strlen(mot));
    int longueur_reste = static_cast<int>(std::strlen(reste));
    int place = longueur_mot + longueur_reste + 1;
    if (fin_differees + place > TAILLE_DIFFEREES && debut_differees > 0) {
        std::memmove(differees, differees + debut_differees, fin_differees - debut_differees);
        fin_differees -= debut_differees;
        debut_differees = 0;
    }
    if (fin_differees + place > TAILLE_DIFFEREES) return;
    std::memcpy(differees + fin_differees, mot, longueur_mot);
    std::memcpy(differees + fin_differees + longueur_mot, reste, longueur_reste);
    fin_differees += longueur_mot + longueur_reste;
    differees[fin_differees++] = '\n';
}

void vide_commandes_gardees() { debut_differees = fin_differees = 0; }

void lit_mot(const char*& curseur, char mot[TAILLE_TAMPON]) {
    while (*curseur == ' ') curseur++;
    int n = 0;
    while (*curseur && *curseur != ' ') {
        if (n < TAILLE_TAMPON - 1) mot[n++] = *curseur;
        curseur++;
    }
    mot[n] = 0;
}

bool lit_ligne(char ligne[TAILLE_TAMPON]) {
    int n = 0;
    int c;
    bool lu = false;
    while ((c = lit_caractere()) != EOF) {
        lu = true;
        // CR LF ends the line at its CR; the LF then ends an empty line, which is no command.
        if (c == '\n' || c == '\r') break;
        if (blanc_de_ligne(c)) c = ' ';
        if (n < TAILLE_TAMPON - 1) ligne[n++] = static_cast<char>(c);
    }
    ligne[n] = 0;
    return lu;
}
