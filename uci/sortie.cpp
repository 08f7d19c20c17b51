#include "uci/sortie.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "platform/emplacements.h"
#include "platform/interface.h"
#include "search/fils.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "eval/evaluation.h"
#include "eval/finale.h"
#include "eval/pions.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

int journal_actif = 0;
std::FILE* fichier_journal = nullptr;

// Beyond this a score is shown as a mate in moves.
constexpr int SEUIL_AFFICHAGE_MAT = 29901;

void ouvre_journal() {
    journal_actif = 1;
    if (!fichier_journal) fichier_journal = ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal);
}

void ferme_journal() {
    journal_actif = 0;
    if (fichier_journal) std::fclose(fichier_journal);
    fichier_journal = nullptr;
}

static bool journal_ouvert() { return journal_actif == 1 && fichier_journal; }

// Appends the root line's moves, each after a blank, to `ligne` (at most `taille` bytes).
static void ajoute_pv(char* ligne, std::size_t taille) {
    std::size_t n = std::strlen(ligne);
    for (int i = 0; i < rech.longueur_pv[0] && i < PLY_MAX; i++) {
        const Coup m = rech.pv[0][i];
        if (m == 0 || m == COUP_VIDE) break;
        char texte[8];
        texte_coup(m, texte);
        const int ecrit = std::snprintf(ligne + n, taille - n, " %s", texte);
        if (ecrit < 0 || n + ecrit >= taille) break;
        n += ecrit;
    }
}

static void journal_ligne_pv(int profondeur, int score, char marque, int t) {
    if (!journal_ouvert()) return;
    if (marque == '>')
        std::fprintf(fichier_journal, "%2d->  %8" PRId64 " %4ds ", profondeur, noeuds_total(), t);
    else
        std::fprintf(fichier_journal, "%2d%c  %8" PRId64 " %4ds ", profondeur, marque, noeuds_total(), t);
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT) {
        if (score > 0)
            std::fprintf(fichier_journal, "MAT%02d", coups_avant_mat(score));
        else
            std::fprintf(fichier_journal, "-MAT%02d", -coups_avant_mat(score));
    } else {
        std::fprintf(fichier_journal, "%5.2f", score * 0.01f);
    }
    char coups[PLY_MAX * 7 + 1] = "";
    ajoute_pv(coups, sizeof coups);
    std::fprintf(fichier_journal, "%s\n", coups);
    std::fflush(fichier_journal);
}

void affiche_ligne_pv(int profondeur, int score, char marque) {
    const int t = temps_ecoule();
    if (t < 1 && marque != '>') return;

    char ligne[PLY_MAX * 7 + 160];
    int n;
    score = score_affiche(score);
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT)
        n = std::snprintf(ligne, sizeof ligne, "info score mate %d ",
                          coups_avant_mat(score));
    else
        n = std::snprintf(ligne, sizeof ligne, "info score cp %d ", score);
    if (marque == '+') n += std::snprintf(ligne + n, sizeof ligne - n, "lowerbound ");
    if (marque == '-') n += std::snprintf(ligne + n, sizeof ligne - n, "upperbound ");
    const std::int64_t total = noeuds_total();
    std::snprintf(ligne + n, sizeof ligne - n, "depth %d nodes %" PRId64 " time %d pv", profondeur, total, t * 1000);
    ajoute_pv(ligne, sizeof ligne);
    ecrit_interface("%s\n", ligne);

    if (t != 0) {
        n = std::snprintf(ligne, sizeof ligne, "info nps %" PRId64, total / t);
        const std::int64_t tb = succes_tb_total();
        if (tb != 0) n += std::snprintf(ligne + n, sizeof ligne - n, " tbhits %" PRId64, tb);
        if (compteurs.coupures_beta != 0)
            std::snprintf(ligne + n, sizeof ligne - n, " cpuload %" PRId64,
                          1000 * compteurs.coupures_premier_coup / compteurs.coupures_beta);
        ecrit_interface("%s\n", ligne);
    }
    journal_ligne_pv(profondeur, score, marque, t);
}

// "score cp N" or "score mate N" (moves, negative when mated).
static int ecrit_score(char* ligne, std::size_t taille, int score) {
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT)
        return std::snprintf(ligne, taille, "score mate %d", coups_avant_mat(score));
    return std::snprintf(ligne, taille, "score cp %d", score);
}

void affiche_lignes_multiples(const LigneMultiple* lignes, int nombre) {
    const std::int64_t total = noeuds_total();
    const std::int64_t ms = temps_ecoule_ms();
    for (int i = 0; i < nombre; i++) {
        const LigneMultiple& l = lignes[i];
        if (l.longueur == 0) continue;
        char ligne[PLY_MAX * 7 + 160];
        int n = std::snprintf(ligne, sizeof ligne, "info multipv %d ", i + 1);
        n += ecrit_score(ligne + n, sizeof ligne - n, score_affiche(l.score));
        n += std::snprintf(ligne + n, sizeof ligne - n, " depth %d nodes %" PRId64 " time %" PRId64 " pv", l.profondeur,
                           total, ms);
        for (int j = 0; j < l.longueur; j++) {
            char texte[8];
            const int ecrit = std::snprintf(ligne + n, sizeof ligne - n, " %s", texte_coup(l.coups[j], texte));
            if (ecrit < 0 || n + ecrit >= int(sizeof ligne)) break;
            n += ecrit;
        }
        ecrit_interface("%s\n", ligne);
    }
}

void affiche_coup_courant(Coup coup, int numero) {
    if (temps_ecoule() < 1) return;
    char texte[8];
    ecrit_interface("info currmovenumber %d currmove %s\n", numero, texte_coup(coup, texte));
}

// Share of part in total, in percent; 0 when there is nothing to share.
static std::int64_t pourcentage(std::int64_t part, std::int64_t total) {
    return total != 0 ? 100 * part / total : 0;
}

void affiche_statistiques(int score) {
    const int t = temps_ecoule();
    if (!journal_ouvert()) return;
    std::FILE* f = fichier_journal;
    if (std::abs(score) > SEUIL_AFFICHAGE_MAT) std::fprintf(f, "Mat en %d coups\n", std::abs(coups_avant_mat(score)));
    // The main thread's figures; the node count is every thread's.
    std::fprintf(
        f, "Nombre noeuds=%" PRId64 " noeuds (%" PRId64 "/%" PRId64 ") (%d%%/%d%%) Nombre evaluations=%" PRId64,
        noeuds_total(), compteurs.noeuds_recherche, compteurs.noeuds_quiescence,
        static_cast<int>(pourcentage(compteurs.noeuds_recherche, compteurs.noeuds)),
        static_cast<int>(pourcentage(compteurs.noeuds_quiescence, compteurs.noeuds)), eval.compteur_evaluations);
    if (t != 0) std::fprintf(f, "\n%" PRId64 " Noeuds/Seconde", noeuds_total() / t);
    std::fprintf(f, "\nStatistique coup nul : %" PRId64 "/%" PRId64 " %d%%\n", compteurs.coupures_coup_nul,
                 compteurs.essais_coup_nul,
                 static_cast<int>(pourcentage(compteurs.coupures_coup_nul, compteurs.essais_coup_nul)));
    std::fprintf(f,
                 "Extensions :\nEchecs : %" PRId64 ", Recaptures: %" PRId64 ", Coup unique : %" PRId64
                 ", Menace Mat : %" PRId64 "\n",
                 compteurs.extensions_echecs, compteurs.extensions_recaptures, compteurs.extensions_coup_unique,
                 compteurs.extensions_menace_mat);
    if (compteurs.sondes_tb != 0)
        std::fprintf(f, "Nombre evaluation finale : %" PRId64 "/%" PRId64 " (%" PRId64 "%%)\n",
                     static_cast<std::int64_t>(compteurs.succes_tb), compteurs.sondes_tb,
                     pourcentage(compteurs.succes_tb, compteurs.sondes_tb));
    std::fprintf(f, "Structure pion : %d%% %d%% %d%%\n",
                 static_cast<int>(pourcentage(cache_pions.reprises_pions, cache_pions.appels_pions)),
                 static_cast<int>(pourcentage(cache_pions.succes_table_pions, cache_pions.appels_pions)),
                 static_cast<int>(pourcentage(cache_pions.reprises_pions + cache_pions.succes_table_pions,
                                              cache_pions.appels_pions)));
}

int annonce_fin_partie(int apres_coup, int score, int camp) {
    if (score == MAT - 1) {
        ecrit_interface(camp == BLANC ? "info string ===> 1-0 {White mates}\n" : "info string ===> 0-1 {Black mates}\n");
        return 1;
    }
    if ((apres_coup == 1 && score == -MAT) || racine.nombre_coups_racine == 0) {
        if (case_attaquee(pos.case_roi[camp], camp ^ 1))
            ecrit_interface(camp == BLANC ? "info string ===> 0-1 {Black mates}\n"
                                          : "info string ===> 1-0 {White mates}\n");
        else
            ecrit_interface("info string ===> 1/2-1/2 {stalemate}\n");
        return 1;
    }
    if (apres_coup == 0) return 1;
    if (materiel_insuffisant()) {
        ecrit_interface("info string ===> 1/2-1/2 {Insufficient material}\n");
        return 1;
    }
    const int n = test_nulle();
    if (n == 1) ecrit_interface("info string ===> 1/2-1/2 {Drawn by 50-move rule}\n");
    if (n >= 3) ecrit_interface("info string ===> 1/2-1/2 {Drawn by 3-fold repetition}\n");
    return 1;
}

int test_nulle() {
    const int p = pos.indice_historique, q = pos.debut_repetitions;
    if (p - q > 100) return 1;
    if (p < q) return 0;
    const int compte = repetitions(partie.cles, pos.cle_position, p, q, TAILLE_PARTIE);
    return compte >= 3 ? compte : 0;
}
