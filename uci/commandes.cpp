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
#include "platform/plateforme.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "uci/demarrage.h"
#include "uci/go.h"
#include "uci/lecteur.h"
#include "uci/options.h"
#include "uci/journal.h"
#include "uci/etat_moteur.h"

char derniere_position[TAILLE_TAMPON];
int suite_de_partie = 0;
const char* position_refusee = nullptr;

namespace {

// The end of the input is the interface leaving: end as "quit" does. During a search
// the search is stopped first, so that it still answers before the process ends.
void fin_entree() {
    if (recherche_en_cours) {
        arret_recherche = 1;
        return;
    }
    termine_programme();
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

// A game record close to its capacity starts again: the moves before the last
// irreversible one are forgotten, the positions that may still repeat are kept.
void borne_partie() {
    if (partie.nb_coups < PLIS_PARTIE_MAX) return;
    reprend_echiquier(&partie);
}

void commande_uci() {
    ecrit_interface("id name %s %s CF\n", "Talvor", "4.5");
    ecrit_interface("id author Orvalis\n");
    annonce_options();
    ecrit_interface("uciok\n");
}

void commande_debug(const char* reste) {
    char mot[TAILLE_TAMPON];
    lit_mot(reste, mot);
    if (!std::strcmp(mot, "on"))
        ouvre_journal();
    else
        ferme_journal();
}

// Why a "fen" line gives nothing to search from, or null when it does. The engine plays
// only from a position it can search and whose moves a GUI would take: a FEN it cannot
// read without guessing (the ranks and cells, the side to move), no king or two kings of
// a colour, a pawn on the first or last rank, more than 16 pieces or 8 pawns of a colour
// (no game has them), and the side not to move in check (its king could be taken).
// A castling letter without its king and rook, or an en passant square no double step
// can have left, is only dropped: the position stays playable without it.
const char* motif_refus(const LectureFen& lu) {
    if (!lu.lisible) return "FEN illisible (huit rangees de huit cases, puis le trait w ou b)";
    switch (lu.defaut) {
    case DefautPosition::aucun: return nullptr;
    case DefautPosition::roi_blanc: return "il faut un roi blanc et un seul";
    case DefautPosition::roi_noir: return "il faut un roi noir et un seul";
    case DefautPosition::pion_au_bord: return "pion sur la premiere ou la derniere rangee";
    case DefautPosition::trop_de_pieces: return "plus de 16 pieces d'une couleur";
    case DefautPosition::trop_de_pions: return "plus de 8 pions d'une couleur";
    case DefautPosition::echec_sans_trait: return "le camp qui n'a pas le trait est en echec";
    }
    return nullptr;
}

// `reste`: what follows the word "position" on its line.
void commande_position(const char* reste) {
    Recherche& r = etat_moteur().recherche;
    Fil& fil = etat_moteur().fil;
    char genre[TAILLE_TAMPON];
    char ligne[TAILLE_TAMPON];
    lit_mot(reste, genre);
    init_echiquier(&partie, position_depart, BLANC);
    position_refusee = nullptr;
    // The rest of the line from just after the kind word: it begins with the blank that
    // ended it, and is empty when the kind word (or "position") ends the line.
    std::snprintf(ligne, sizeof ligne, "%s", reste);

    suite_de_partie = 0;
    if (derniere_position[0] && std::strstr(ligne, derniere_position))
        suite_de_partie = 1;
    else
        r.score_precedent = 0;
    r.recherche_infinie = 0;
    std::memcpy(derniere_position, ligne, std::strlen(ligne) + 1);

    char* coups = nullptr;
    if (char* m = std::strstr(ligne, "moves")) {
        if (m > ligne) m[-1] = 0;
        else m[0] = 0;
        coups = m + 5;
    }
    if (!std::strcmp(genre, "fen")) {
        const LectureFen lu = lit_fen(ligne);
        if (const char* motif = motif_refus(lu)) {
            // No game to go on from, and none that a later line could continue.
            position_refusee = motif;
            suite_de_partie = 0;
            r.score_precedent = 0;
            derniere_position[0] = 0;
            ecrit_interface("info string Position refusee : %s\n", motif);
            return;
        }
        lit_epd(ligne);
        restaure_echiquier(&partie);
    }
    if (coups) {
        char* curseur = coups;
        int numero = 0;
        while (char* texte = morceau_suivant(curseur)) {
            numero++;
            borne_partie();
            // A move of another board would be played as if it were one of this game:
            // the list ends before it, and the search starts from the position reached.
            if (!joue_coup_legal(fil.pos, &partie, texte)) {
                ecrit_interface("info string Coup illegal : %.16s (coup %d de la liste), position avant lui gardee\n",
                                texte, numero);
                break;
            }
        }
    }
    if (recherches_depuis_livre != 0 && partie.nb_coups < recherches_depuis_livre) recherches_depuis_livre = 1;
}

// Values of "go" are held in ranges where the clock arithmetic of the search cannot
// overflow: times up to a million seconds (eleven days), up to a thousand moves to go.
constexpr std::int64_t DUREE_MAX_MS = 1000000000;
constexpr std::int64_t COUPS_A_JOUER_MAX = 1000;

std::int64_t borne(std::int64_t v, std::int64_t min, std::int64_t max) { return v < min ? min : v > max ? max : v; }

bool est_mot_cle_go(const char* mot) {
    static const char* const mots_cles[] = {"wtime", "btime",    "winc",     "binc",   "movestogo",  "depth",
                                            "nodes", "movetime", "infinite", "ponder", "searchmoves", "mate"};
    for (const char* m : mots_cles)
        if (!std::strcmp(mot, m)) return true;
    return false;
}

// A new game: no position continues the last one, and the table is cleared now, while
// the interface waits for "readyok", rather than at the first "go", on the clock.
void commande_nouvelle_partie() {
    derniere_position[0] = 0;
    suite_de_partie = 0;
    etat_moteur().recherche.score_precedent = 0;
    efface_hash();
}

// "go" with the rest of its line.
void commande_go(const char* reste) {
    // Nothing to search: the interface still waits for a "bestmove", the null move.
    if (position_refusee) {
        ecrit_interface("info string Position refusee : %s\n", position_refusee);
        ecrit_interface("bestmove 0000\n");
        return;
    }
    prepare_recherche(reste);
    cherche_et_joue();
}

}  // namespace

int convertit_entier(const char* texte) {
    std::int64_t v = convertit_entier64(texte);
    return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

void reinitialise_interpreteur() {
    vide_commandes_gardees();
    derniere_position[0] = 0;
    suite_de_partie = 0;
    position_refusee = nullptr;
}

void lit_limites_go(const char* ligne, LimitesGo& l) {
    l = LimitesGo{};
    bool duree_donnee = false;  // the line says how long to search
    char cle[TAILLE_TAMPON];
    const char* curseur = ligne;
    for (lit_mot(curseur, cle); cle[0]; lit_mot(curseur, cle)) {
        // A value that is missing (the keyword ends the line) reads as an empty word:
        // it counts as a malformed one, 0.
        auto valeur = [&curseur] {
            char texte[TAILLE_TAMPON];
            lit_mot(curseur, texte);
            return convertit_entier64(texte);
        };
        if (!std::strcmp(cle, "wtime") || !std::strcmp(cle, "btime")) {
            l.temps_ms[cle[0] == 'b'] = borne(valeur(), 0, DUREE_MAX_MS);
            l.temps_fixe = 0;
            duree_donnee = true;
        } else if (!std::strcmp(cle, "winc") || !std::strcmp(cle, "binc")) {
            l.increment_ms[cle[0] == 'b'] = borne(valeur(), 0, DUREE_MAX_MS);
        } else if (!std::strcmp(cle, "movestogo")) {
            // A count of 0 or less would divide the clock by nothing: one move at least.
            l.coups_a_jouer = static_cast<int>(borne(valeur(), 1, COUPS_A_JOUER_MAX));
            l.temps_fixe = 0;
            duree_donnee = true;
        } else if (!std::strcmp(cle, "depth")) {
            l.profondeur = static_cast<int>(borne(valeur(), 0, INT_MAX));
            l.temps_fixe = 1;
            l.duree_fixe_ms = -1;
            duree_donnee = true;
        } else if (!std::strcmp(cle, "movetime")) {
            l.duree_fixe_ms = borne(valeur(), 0, DUREE_MAX_MS);
            l.temps_fixe = 1;
            l.profondeur = 64;
            duree_donnee = true;
        } else if (!std::strcmp(cle, "infinite")) {
            l.infinie = true;
            l.duree_fixe_ms = -1;
            l.temps_fixe = 1;
            l.profondeur = 64;
            duree_donnee = true;
        } else if (!std::strcmp(cle, "ponder")) {
            l.ponder = true;
        } else if (!std::strcmp(cle, "nodes")) {
            l.noeuds = borne(valeur(), 0, INT64_MAX);
        } else if (!std::strcmp(cle, "mate")) {
            l.mat = static_cast<int>(borne(valeur(), 0, 1000));
        } else if (!std::strcmp(cle, "searchmoves")) {
            // The moves run up to the next keyword; the search drops those that are not
            // legal, and texts too long to be a move are dropped here.
            for (;;) {
                const char* avant = curseur;
                char coup[TAILLE_TAMPON];
                lit_mot(curseur, coup);
                if (!coup[0] || est_mot_cle_go(coup)) {
                    curseur = avant;
                    break;
                }
                if (std::strlen(coup) <= 5 && l.nb_coups_choisis < MAX_COUPS_CHOISIS)
                    std::memcpy(l.coups_choisis[l.nb_coups_choisis++], coup, std::strlen(coup) + 1);
            }
        }
    }
    // A node budget or a mate to find, with nothing said of time: they alone end the search.
    if ((l.noeuds > 0 || l.mat > 0) && !duree_donnee) l.duree_fixe_ms = -1;
}

void prepare_recherche(const char* ligne) {
    Recherche& r = etat_moteur().recherche;
    Fil& fil = etat_moteur().fil;
    const std::int64_t arrivee_go = millisecondes_horloge();
    LimitesGo l;
    lit_limites_go(ligne, l);
    if (l.infinie) score_apprentissage = SANS_REFERENCE;

    borne_partie();
    charge_position(fil.pos, &partie);
    programme_au_trait(&partie);
    if (suite_de_partie == 0) {
        efface_hash_pions(fil);
        efface_hash_si_servie();
        efface_historique(fil);
        score_apprentissage = SANS_REFERENCE;
    }
    if (l.infinie || suite_de_partie == 0) r.score_precedent = 0;
    // Clearing the tables for a new game can take a while on a busy machine, and it runs
    // on the engine's clock before the search starts its own.
    prend_limites_go(r, l, partie.courante.trait, millisecondes_horloge() - arrivee_go);
}

// The words of one line are read in turn: a word that names no command is dropped and
// the next one is tried, as the protocol asks; a command that takes arguments takes the
// rest of its line.
void traite_commande() {
    char ligne[TAILLE_TAMPON];
    if (!lit_ligne(ligne)) {
        fin_entree();
        return;
    }
    const char* curseur = ligne;
    for (;;) {
        char mot[TAILLE_TAMPON];
        lit_mot(curseur, mot);
        if (!mot[0]) return;
        if (recherche_en_cours && derange_la_recherche(mot)) {
            garde_commande(mot, curseur);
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
            etat_moteur().recherche.mode_ponder = 0;
        else if (!std::strcmp(mot, "isready"))
            ecrit_interface("readyok\n");
        else if (!std::strcmp(mot, "ucinewgame"))
            commande_nouvelle_partie();
        else if (!std::strcmp(mot, "setoption"))
            return traite_setoption(curseur);
        else if (!std::strcmp(mot, "debug"))
            return commande_debug(curseur);
        else if (!std::strcmp(mot, "position"))
            return commande_position(curseur);
        else if (!std::strcmp(mot, "go"))
            return commande_go(curseur);
    }
}
