#include "uci/sortie.h"

#include "board/texte_coup.h"
#include "platform/interface.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/temps.h"
#include "uci/journal.h"
#include "uci/wdl.h"
#include "search/fil.h"
#include "uci/etat_moteur.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

int option_montre_wdl = MONTRE_WDL_DEFAUT;

// The principal line last shown (line 1 of several), and the count of lines written
// to the interface just after it; ligne_principale is empty until a search shows one.
static char ligne_principale[PLY_MAX * 7 + 256];
static std::uint64_t ligne_principale_vue;

static void note_ligne_principale(const char* ligne) {
    std::snprintf(ligne_principale, sizeof ligne_principale, "%s", ligne);
    ligne_principale_vue = lignes_ecrites();
}

void oublie_ligne_principale() { ligne_principale[0] = 0; }

void rappelle_ligne_principale() {
    if (ligne_principale[0] && lignes_ecrites() != ligne_principale_vue) {
        ecrit_interface("%s\n", ligne_principale);
        ligne_principale_vue = lignes_ecrites();
    }
}

// Appends the moves, each after a blank, to `ligne` (at most `taille` bytes).
static void ajoute_coups(const Coup* coups, int longueur, char* ligne, std::size_t taille) {
    std::size_t n = std::strlen(ligne);
    for (int i = 0; i < longueur && i < PLY_MAX; i++) {
        const Coup m = coups[i];
        if (m == 0 || m == COUP_VIDE) break;
        char texte[8];
        texte_coup(m, texte);
        const int ecrit = std::snprintf(ligne + n, taille - n, " %s", texte);
        if (ecrit < 0 || n + ecrit >= taille) break;
        n += ecrit;
    }
}

// Below this the process's processor time says little about its share of the machine.
constexpr std::int64_t MS_CHARGE_MIN = 100;

// One line with a score, in the order GUIs know from other engines:
// "info depth D seldepth S [multipv K] score ... [lowerbound|upperbound] [wdl W D L] nodes N nps X
// hashfull H tbhits T [cpuload C] time MS pv ..."; multipv 0 leaves the field out.
static void ecrit_ligne_score(char* ligne, std::size_t taille, const Fil& fil, int profondeur, int multipv, int score,
                              char marque, const Coup* coups, int longueur) {
    const std::int64_t ms = temps_ecoule_ms(fil.recherche);
    const std::int64_t total = noeuds_total(fil);
    // The deepest ply the main thread reached, as a count of plies from the root.
    const int selective = total > 0 ? std::max(profondeur, fil.compteurs.ply_atteint + 1) : profondeur;
    int n = std::snprintf(ligne, taille, "info depth %d seldepth %d ", profondeur, selective);
    if (multipv > 0) n += std::snprintf(ligne + n, taille - n, "multipv %d ", multipv);
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT)
        n += std::snprintf(ligne + n, taille - n, "score mate %d ", coups_avant_mat(score));
    else
        n += std::snprintf(ligne + n, taille - n, "score cp %d ", score);
    if (marque == '+') n += std::snprintf(ligne + n, taille - n, "lowerbound ");
    if (marque == '-') n += std::snprintf(ligne + n, taille - n, "upperbound ");
    if (option_montre_wdl) {
        const Wdl w = std::abs(score) >= SEUIL_AFFICHAGE_MAT
                          ? wdl_du_mat(coups_avant_mat(score))
                          : wdl_du_score(score, fil.pos.nb_pions_blancs + fil.pos.nb_pions_noirs +
                                                    fil.pos.unites_blanc + fil.pos.unites_noir);
        n += std::snprintf(ligne + n, taille - n, "wdl %d %d %d ", w.gain, w.nulle, w.perte);
    }
    n += std::snprintf(ligne + n, taille - n, "nodes %" PRId64 " nps %" PRId64 " hashfull %d tbhits %" PRId64 " ",
                       total, total * 1000 / std::max<std::int64_t>(ms, 1), remplissage_hash(), succes_tb_total(fil));
    // The share of one processor the process had since the search began: a machine
    // shared with other work shows here why the speed fell.
    if (ms >= MS_CHARGE_MIN)
        n += std::snprintf(ligne + n, taille - n, "cpuload %" PRId64 " ", processeur_ecoule_ms(fil.recherche) * 1000 / ms);
    std::snprintf(ligne + n, taille - n, "time %" PRId64 " pv", ms);
    ajoute_coups(coups, longueur, ligne, taille);
}

// An analysis shows its line from the first iteration on: a GUI that steps through a
// game would otherwise show nothing for a second at every position. Timed play with one
// line keeps the first second quiet, as its lines there would only flicker past.
static bool lignes_des_le_debut(const Recherche& r) { return r.recherche_infinie != 0; }

void affiche_ligne_pv(const Fil& fil, int profondeur, int score, char marque) {
    const std::int64_t ms = temps_ecoule_ms(fil.recherche);
    const int t = static_cast<int>(ms / 1000);
    if (t < 1 && marque != '>' && !lignes_des_le_debut(fil.recherche)) return;

    char ligne[PLY_MAX * 7 + 256];
    score = score_affiche(fil, score);
    ecrit_ligne_score(ligne, sizeof ligne, fil, profondeur, 0, score, marque, fil.rech.pv[0], fil.rech.longueur_pv[0]);
    ecrit_interface("%s\n", ligne);
    note_ligne_principale(ligne);

    char coups[PLY_MAX * 7 + 1] = "";
    ajoute_coups(fil.rech.pv[0], fil.rech.longueur_pv[0], coups, sizeof coups);
    journal_ligne_pv(fil, profondeur, score, marque, t, coups);
}

void affiche_lignes_multiples(const Fil& fil, const LigneMultiple* lignes, int nombre) {
    for (int i = 0; i < nombre; i++) {
        const LigneMultiple& l = lignes[i];
        if (l.longueur == 0) continue;
        char ligne[PLY_MAX * 7 + 256];
        ecrit_ligne_score(ligne, sizeof ligne, fil, l.profondeur, i + 1, score_affiche(fil, l.score), ':', l.coups,
                          l.longueur);
        ecrit_interface("%s\n", ligne);
        if (i == 0) note_ligne_principale(ligne);
    }
}

void affiche_coup_courant(Coup coup, int numero) {
    if (temps_ecoule(etat_moteur().recherche) < 1) return;
    char texte[8];
    ecrit_interface("info currmovenumber %d currmove %s\n", numero, texte_coup(coup, texte));
}
