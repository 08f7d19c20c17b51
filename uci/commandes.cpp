#include "uci/commandes.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "learning/apprentissage.h"
#include "platform/interface.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "uci/demarrage.h"
#include "uci/go.h"
#include "uci/options.h"
#include "uci/sortie.h"

char derniere_position[TAILLE_TAMPON];
int suite_de_partie = 0;

namespace {

// Lines of commands that arrived during a search and would have disturbed it; the
// word reader serves them, in order, once the search has answered. Room for a few
// whole lines: a line that does not fit is dropped.
constexpr int TAILLE_DIFFEREES = 4 * TAILLE_TAMPON;
char differees[TAILLE_DIFFEREES];
int debut_differees = 0;  // next character to read
int fin_differees = 0;    // end of what is kept
bool caractere_differe = false;  // where the last character came from, to put it back

int lit_caractere() {
    if (!recherche_en_cours && debut_differees < fin_differees) {
        caractere_differe = true;
        return static_cast<unsigned char>(differees[debut_differees++]);
    }
    caractere_differe = false;
    return std::getc(stdin);
}

void remet_caractere(int c) {
    if (c == EOF) return;
    if (caractere_differe)
        debut_differees--;
    else
        std::ungetc(c, stdin);
}

bool est_blanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The end of the input is the interface leaving: end as "quit" does. During a search
// the search is stopped first, so that it still answers before the process ends.
void fin_entree() {
    if (recherche_en_cours) {
        arret_recherche = 1;
        return;
    }
    termine_programme();
}

// Keeps a command word and the rest of its line for after the search.
void garde_commande(const char* mot) {
    char ligne[TAILLE_TAMPON];
    lit_reste_ligne(ligne);
    if (debut_differees == fin_differees) debut_differees = fin_differees = 0;
    int longueur_mot = static_cast<int>(std::strlen(mot));
    int longueur_ligne = static_cast<int>(std::strlen(ligne));
    int place = longueur_mot + longueur_ligne + 1;
    if (fin_differees + place > TAILLE_DIFFEREES && debut_differees > 0) {
        std::memmove(differees, differees + debut_differees, fin_differees - debut_differees);
        fin_differees -= debut_differees;
        debut_differees = 0;
    }
    if (fin_differees + place > TAILLE_DIFFEREES) return;
    std::memcpy(differees + fin_differees, mot, longueur_mot);
    std::memcpy(differees + fin_differees + longueur_mot, ligne, longueur_ligne);
    fin_differees += longueur_mot + longueur_ligne;
    differees[fin_differees++] = '\n';
}

// Commands that change the position, the options or the tables: carried out during a
// search they would pull the ground from under it.
bool derange_la_recherche(const char* mot) {
    return !std::strcmp(mot, "position") || !std::strcmp(mot, "go") || !std::strcmp(mot, "setoption") ||
           !std::strcmp(mot, "uci") || !std::strcmp(mot, "ucinewgame");
}

std::int64_t convertit_entier64(const char* texte) {
    int i = 0;
    bool negatif = false;
    if (texte[i] == '-' || texte[i] == '+') negatif = texte[i++] == '-';
    std::int64_t valeur = 0;
    for (; texte[i] >= '0' && texte[i] <= '9'; i++) {
        valeur = valeur * 10 + (texte[i] - '0');
        if (valeur > INT64_MAX / 100) break;  // far beyond any use; stop before overflowing
    }
    return negatif ? -valeur : valeur;
}

// Splits a line at blanks: returns the next piece (made a string in place) or null.
char* morceau_suivant(char*& curseur) {
    while (*curseur == ' ') curseur++;
    if (!*curseur) return nullptr;
    char* debut = curseur;
    while (*curseur && *curseur != ' ') curseur++;
    if (*curseur) *curseur++ = 0;
    return debut;
}

// A game record close to its capacity starts again from its current position: the
// moves before it are forgotten, the position itself is kept.
void borne_partie() {
    if (partie.nb_coups < PLIS_PARTIE_MAX) return;
    partie.initiale = partie.courante;
    partie.initiale.dernier_irreversible = 0;
    restaure_echiquier(&partie);
}

void commande_uci() {
    ecrit_interface("id name %s %s CF\n", "Talvor", "4.5");
    ecrit_interface("id author Orvalis\n");
    annonce_options();
    ecrit_interface("uciok\n");
}

void commande_debug() {
    char mot[TAILLE_TAMPON];
    lit_mot(mot);
    if (!std::strcmp(mot, "on"))
        ouvre_journal();
    else
        ferme_journal();
}

void commande_position() {
    char genre[TAILLE_TAMPON];
    char ligne[TAILLE_TAMPON];
    lit_mot(genre);
    init_echiquier(&partie, position_depart, BLANC);
    lit_reste_ligne(ligne);

    suite_de_partie = 0;
    if (derniere_position[0] && std::strstr(ligne, derniere_position))
        suite_de_partie = 1;
    else
        score_precedent = 0;
    recherche_infinie = 0;
    std::memcpy(derniere_position, ligne, std::strlen(ligne) + 1);

    char* coups = nullptr;
    if (char* m = std::strstr(ligne, "moves")) {
        if (m > ligne) m[-1] = 0;
        else m[0] = 0;
        coups = m + 5;
    }
    if (!std::strcmp(genre, "fen")) {
        lit_epd(ligne);
        restaure_echiquier(&partie);
    }
    if (coups) {
        char* curseur = coups;
        while (char* texte = morceau_suivant(curseur)) {
            borne_partie();
            joue_coup_texte(&partie, texte);
        }
    }
    if (etat_bibliotheque != 0 && partie.nb_coups < etat_bibliotheque) etat_bibliotheque = 1;
}

// Values of "go" are held in ranges where the clock arithmetic of the search cannot
// overflow: times up to a million seconds (eleven days), up to a thousand moves to go.
constexpr std::int64_t DUREE_MAX_MS = 1000000000;
constexpr std::int64_t COUPS_A_JOUER_MAX = 1000;

std::int64_t borne(std::int64_t v, std::int64_t min, std::int64_t max) { return v < min ? min : v > max ? max : v; }

// Reads the limits of a "go" line. The times of both sides are noted; the engine's
// own are kept once the side to move is known.
struct LimitesGo {
    std::int64_t temps_ms[2] = {-1, -1};
    std::int64_t increment_ms[2] = {0, 0};
};

void lit_limites_go(char* ligne, LimitesGo& l) {
    char* curseur = ligne;
    while (char* cle = morceau_suivant(curseur)) {
        auto valeur = [&](std::int64_t& v) {
            char* texte = morceau_suivant(curseur);
            if (!texte) return false;  // a keyword that ends the line sets nothing
            v = convertit_entier64(texte);
            return true;
        };
        std::int64_t v = 0;
        if (!std::strcmp(cle, "wtime") || !std::strcmp(cle, "btime")) {
            if (!valeur(v)) break;
            l.temps_ms[cle[0] == 'b'] = borne(v, 0, DUREE_MAX_MS);
            temps_fixe = 0;
        } else if (!std::strcmp(cle, "winc") || !std::strcmp(cle, "binc")) {
            if (!valeur(v)) break;
            l.increment_ms[cle[0] == 'b'] = borne(v, 0, DUREE_MAX_MS);
        } else if (!std::strcmp(cle, "movestogo")) {
            if (!valeur(v)) break;
            temps_fixe = 0;
            mort_subite = 0;
            // A count of 0 or less would divide the clock by nothing: one move at least.
            coups_restants = static_cast<int>(borne(v, 1, COUPS_A_JOUER_MAX));
        } else if (!std::strcmp(cle, "depth")) {
            if (!valeur(v)) break;
            temps_fixe = 1;
            temps_par_coup = 1000000;
            temps_par_coup_ms = -1;
            profondeur_max = static_cast<int>(borne(v, 0, INT_MAX));
        } else if (!std::strcmp(cle, "nodes")) {
            if (!valeur(v)) break;
        } else if (!std::strcmp(cle, "movetime")) {
            if (!valeur(v)) break;
            temps_fixe = 1;
            profondeur_max = 64;
            temps_par_coup_ms = borne(v, 0, DUREE_MAX_MS);
            temps_par_coup = static_cast<int>(temps_par_coup_ms / 1000);
        } else if (!std::strcmp(cle, "infinite")) {
            temps_par_coup = 1000000;
            temps_par_coup_ms = -1;
            temps_fixe = 1;
            profondeur_max = 64;
            score_apprentissage = SANS_REFERENCE;
            recherche_infinie = 1;
            score_precedent = 0;
        } else if (!std::strcmp(cle, "ponder")) {
            mode_ponder = 1;
        }
    }
}

// Whole seconds of a time already held in range.
int secondes(std::int64_t ms) { return static_cast<int>(ms / 1000); }

void commande_go() {
    char ligne[TAILLE_TAMPON];
    lit_reste_ligne(ligne);
    prepare_recherche(ligne);
    cherche_et_joue();
}

}  // namespace

int convertit_entier(const char* texte) {
    std::int64_t v = convertit_entier64(texte);
    return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

void reinitialise_interpreteur() {
    debut_differees = fin_differees = 0;
    derniere_position[0] = 0;
    suite_de_partie = 0;
}

void prepare_recherche(char* ligne) {
    mode_ponder = 0;
    // Only this "go" can make the search wait for "stop".
    recherche_infinie = 0;
    profondeur_max = 64;
    LimitesGo limites;
    lit_limites_go(ligne, limites);

    borne_partie();
    charge_position(&partie);
    fixe_trait(&partie, partie.courante.trait);
    programme_au_trait(&partie);

    int trait = partie.courante.trait ? 1 : 0;
    std::int64_t temps = limites.temps_ms[trait];
    temps_restant = secondes(temps < 0 ? 0 : temps);
    increment = secondes(limites.increment_ms[trait]);
    temps_restant_ms = temps < 0 ? -1 : temps;
    increment_ms = limites.increment_ms[trait] < 0 ? 0 : limites.increment_ms[trait];
    if (mort_subite == 0) {
        temps_controle = temps_restant;
        coups_controle = coups_restants;
    }
    if (suite_de_partie == 0) {
        efface_hash_pions();
        efface_hash();
        efface_historique();
        score_apprentissage = SANS_REFERENCE;
    }
    if (recherche_infinie == 1 || suite_de_partie == 0) score_precedent = 0;
}

void lit_mot(char mot[TAILLE_TAMPON]) {
    int c;
    do c = lit_caractere();
    while (c != EOF && est_blanc(c));
    int n = 0;
    while (c != EOF && !est_blanc(c)) {
        if (n < TAILLE_TAMPON - 1) mot[n++] = static_cast<char>(c);
        c = lit_caractere();
    }
    mot[n] = 0;
    // The blank that ended the word stays in the input: "position" reads the rest of
    // the line from just after its kind word, and a line end there means no rest.
    if (c != EOF) remet_caractere(c);
    if (n == 0) fin_entree();
}

void lit_reste_ligne(char ligne[TAILLE_TAMPON]) {
    int n = 0;
    int c;
    while ((c = lit_caractere()) != EOF && c != '\n') {
        if (c == '\t' || c == '\r') c = ' ';
        if (n < TAILLE_TAMPON - 1) ligne[n++] = static_cast<char>(c);
    }
    ligne[n] = 0;
}

void traite_commande() {
    coups_controle = 0;
    coups_periode_suivante = 0;
    temps_periode_suivante = 0;
    increment = 0;
    mort_subite = 1;

    char mot[TAILLE_TAMPON];
    lit_mot(mot);
    if (!mot[0]) return;
    if (recherche_en_cours && derange_la_recherche(mot)) {
        garde_commande(mot);
        return;
    }
    if (!std::strcmp(mot, "uci"))
        commande_uci();
    else if (!std::strcmp(mot, "quit")) {
        fin_programme = 1;
        termine_programme();
    } else if (!std::strcmp(mot, "stop"))
        arret_recherche = 1;
    else if (!std::strcmp(mot, "ponderhit"))
        mode_ponder = 0;
    else if (!std::strcmp(mot, "setoption"))
        traite_setoption();
    else if (!std::strcmp(mot, "debug"))
        commande_debug();
    else if (!std::strcmp(mot, "isready"))
        ecrit_interface("readyok\n");
    else if (!std::strcmp(mot, "position"))
        commande_position();
    else if (!std::strcmp(mot, "go"))
        commande_go();
}
