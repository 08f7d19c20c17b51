#include "uci/sortie.h"

#include "board/texte_coup.h"
#include "platform/interface.h"
#include "search/fils.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/temps.h"
#include "uci/journal.h"
#include "search/fil.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

// The principal line last shown (line 1 of several), and the count of lines written
// to the interface just after it; ligne_principale is empty until a search shows one.
static char ligne_principale[PLY_MAX * 7 + 160];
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

// Appends the root line's moves, each after a blank, to `ligne` (at most `taille` bytes).
static void ajoute_pv(const Fil& fil, char* ligne, std::size_t taille) {
    std::size_t n = std::strlen(ligne);
    for (int i = 0; i < fil.rech.longueur_pv[0] && i < PLY_MAX; i++) {
        const Coup m = fil.rech.pv[0][i];
        if (m == 0 || m == COUP_VIDE) break;
        char texte[8];
        texte_coup(m, texte);
        const int ecrit = std::snprintf(ligne + n, taille - n, " %s", texte);
        if (ecrit < 0 || n + ecrit >= taille) break;
        n += ecrit;
    }
}

void affiche_ligne_pv(const Fil& fil, int profondeur, int score, char marque) {
    const std::int64_t ms = temps_ecoule_ms();
    const int t = static_cast<int>(ms / 1000);
    if (t < 1 && marque != '>') return;

    char ligne[PLY_MAX * 7 + 160];
    int n;
    score = score_affiche(fil, score);
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT)
        n = std::snprintf(ligne, sizeof ligne, "info score mate %d ",
                          coups_avant_mat(score));
    else
        n = std::snprintf(ligne, sizeof ligne, "info score cp %d ", score);
    if (marque == '+') n += std::snprintf(ligne + n, sizeof ligne - n, "lowerbound ");
    if (marque == '-') n += std::snprintf(ligne + n, sizeof ligne - n, "upperbound ");
    const std::int64_t total = noeuds_total(fil);
    std::snprintf(ligne + n, sizeof ligne - n, "depth %d nodes %" PRId64 " time %" PRId64 " pv", profondeur, total, ms);
    ajoute_pv(fil, ligne, sizeof ligne);
    ecrit_interface("%s\n", ligne);
    note_ligne_principale(ligne);

    if (t != 0) {
        n = std::snprintf(ligne, sizeof ligne, "info nps %" PRId64, total * 1000 / ms);
        const std::int64_t tb = succes_tb_total(fil);
        if (tb != 0) n += std::snprintf(ligne + n, sizeof ligne - n, " tbhits %" PRId64, tb);
        if (fil.compteurs.coupures_beta != 0)
            std::snprintf(ligne + n, sizeof ligne - n, " cpuload %" PRId64,
                          1000 * fil.compteurs.coupures_premier_coup / fil.compteurs.coupures_beta);
        ecrit_interface("%s\n", ligne);
    }
    // The speed belongs to the line above it: it does not hide that line from a GUI.
    ligne_principale_vue = lignes_ecrites();
    char coups[PLY_MAX * 7 + 1] = "";
    ajoute_pv(fil, coups, sizeof coups);
    journal_ligne_pv(fil, profondeur, score, marque, t, coups);
}

// "score cp N" or "score mate N" (moves, negative when mated).
static int ecrit_score(char* ligne, std::size_t taille, int score) {
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT)
        return std::snprintf(ligne, taille, "score mate %d", coups_avant_mat(score));
    return std::snprintf(ligne, taille, "score cp %d", score);
}

void affiche_lignes_multiples(const Fil& fil, const LigneMultiple* lignes, int nombre) {
    const std::int64_t total = noeuds_total(fil);
    const std::int64_t ms = temps_ecoule_ms();
    for (int i = 0; i < nombre; i++) {
        const LigneMultiple& l = lignes[i];
        if (l.longueur == 0) continue;
        char ligne[PLY_MAX * 7 + 160];
        int n = std::snprintf(ligne, sizeof ligne, "info multipv %d ", i + 1);
        n += ecrit_score(ligne + n, sizeof ligne - n, score_affiche(fil, l.score));
        n += std::snprintf(ligne + n, sizeof ligne - n, " depth %d nodes %" PRId64 " time %" PRId64 " pv", l.profondeur,
                           total, ms);
        for (int j = 0; j < l.longueur; j++) {
            char texte[8];
            const int ecrit = std::snprintf(ligne + n, sizeof ligne - n, " %s", texte_coup(l.coups[j], texte));
            if (ecrit < 0 || n + ecrit >= int(sizeof ligne)) break;
            n += ecrit;
        }
        ecrit_interface("%s\n", ligne);
        if (i == 0) note_ligne_principale(ligne);
    }
}

void affiche_coup_courant(Coup coup, int numero) {
    if (temps_ecoule() < 1) return;
    char texte[8];
    ecrit_interface("info currmovenumber %d currmove %s\n", numero, texte_coup(coup, texte));
}
