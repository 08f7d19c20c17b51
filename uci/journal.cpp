/*
 * Keeps an optional append-mode log and writes one trace line per principal line and one
 * statistics block per finished search. journal_actif and fichier_journal are the shared state.
 * ouvre_journal and ferme_journal set both of them, and each writer checks both through
 * journal_ouvert before printing. Nothing is written while the flag is 0 or the file could not be
 * opened.
 */
#include "uci/journal.h"

#include "platform/emplacements.h"
#include "search/fils.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "uci/sortie.h"
#include "search/fil.h"
#include "search/recherche_partagee.h"

#include <cinttypes>
#include <cstdlib>

int journal_actif = JOURNAL_DEFAUT;
std::FILE* fichier_journal = nullptr;

void ouvre_journal() {
    // The flag is set even when the open fails; journal_ouvert still blocks writing then, and a
    // later call tries the open again.
    journal_actif = 1;
    if (!fichier_journal) fichier_journal = ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal);
}

void ferme_journal() {
    journal_actif = 0;
    if (fichier_journal) std::fclose(fichier_journal);
    // Reset to null so that a later ouvre_journal opens the file again instead of writing to a
    // closed stream.
    fichier_journal = nullptr;
}

static bool journal_ouvert() { return journal_actif == 1 && fichier_journal; }

void journal_ligne_pv(const Fil& fil, int profondeur, int score, char marque, int secondes, const char* coups) {
    if (!journal_ouvert()) return;
    // The marker '>' is written as "->"; any other marker is written as itself after the depth.
    if (marque == '>')
        std::fprintf(fichier_journal, "%2d->  %8" PRId64 " %4ds ", profondeur, noeuds_total(fil), secondes);
    else
        std::fprintf(fichier_journal, "%2d%c  %8" PRId64 " %4ds ", profondeur, marque, noeuds_total(fil), secondes);
    // Mate scores print as MAT and a two-digit count from coups_avant_mat, with a leading minus
    // when the score is negative.
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT) {
        if (score > 0)
            std::fprintf(fichier_journal, "MAT%02d", coups_avant_mat(score));
        else
            std::fprintf(fichier_journal, "-MAT%02d", -coups_avant_mat(score));
    } else {
        // Other scores are hundredths of a pawn: 125 prints as " 1.25", -40 as "-0.40".
        std::fprintf(fichier_journal, "%5.2f", score * 0.01f);
    }
    std::fprintf(fichier_journal, "%s\n", coups);
    // Flushed after every line, so the trace already written stays in the file if the process
    // stops during a search.
    std::fflush(fichier_journal);
}

// Share of part in total, in percent; 0 when there is nothing to share.
static std::int64_t pourcentage(std::int64_t part, std::int64_t total) {
    // The multiplication comes first so that small shares are not lost: part 30 of total 120 gives
    // 3000 / 120 = 25, and integer division rounds down.
    return total != 0 ? 100 * part / total : 0;
}

void affiche_statistiques(const Fil& fil, int score) {
    const int t = temps_ecoule(fil.recherche);
    if (!journal_ouvert()) return;
    std::FILE* f = fichier_journal;
    // The mate's move count is printed as a positive number whichever side mates.
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT) std::fprintf(f, "Mat en %d coups\n", std::abs(coups_avant_mat(score)));
    // The main thread's figures; the node count is every thread's.
    std::fprintf(f,
                 "Nombre noeuds=%" PRId64 " noeuds (%" PRId64 "/%" PRId64 ") (%d%%/%d%%) Nombre evaluations=%" PRId64,
                 noeuds_total(fil), fil.compteurs.noeuds_recherche, fil.compteurs.noeuds_quiescence,
                 static_cast<int>(pourcentage(fil.compteurs.noeuds_recherche, fil.compteurs.noeuds)),
                 static_cast<int>(pourcentage(fil.compteurs.noeuds_quiescence, fil.compteurs.noeuds)),
                 fil.eval.compteur_evaluations);
    // The rate uses whole seconds; a search under one second (t 0) skips this line rather than
    // dividing by zero.
    if (t != 0) std::fprintf(f, "\n%" PRId64 " Noeuds/Seconde", noeuds_total(fil) / t);
    std::fprintf(f, "\nStatistique coup nul : %" PRId64 "/%" PRId64 " %d%%\n", fil.compteurs.coupures_coup_nul,
                 fil.compteurs.essais_coup_nul,
                 static_cast<int>(pourcentage(fil.compteurs.coupures_coup_nul, fil.compteurs.essais_coup_nul)));
    std::fprintf(f,
                 "Extensions :\nEchecs : %" PRId64 ", Recaptures: %" PRId64 ", Coup unique : %" PRId64
                 ", Menace Mat : %" PRId64 "\n",
                 fil.compteurs.extensions_echecs, fil.compteurs.extensions_recaptures,
                 fil.compteurs.extensions_coup_unique, fil.compteurs.extensions_menace_mat);
    // The tablebase line appears only when at least one probe was made.
    if (fil.compteurs.sondes_tb != 0)
        std::fprintf(f, "Nombre evaluation finale : %" PRId64 "/%" PRId64 " (%" PRId64 "%%)\n",
                     static_cast<std::int64_t>(fil.compteurs.succes_tb), fil.compteurs.sondes_tb,
                     pourcentage(fil.compteurs.succes_tb, fil.compteurs.sondes_tb));
    // Three shares of appels_pions: reprises_pions, succes_table_pions, and the sum of the two.
    std::fprintf(f, "Structure pion : %d%% %d%% %d%%\n",
                 static_cast<int>(pourcentage(fil.cache_pions.reprises_pions, fil.cache_pions.appels_pions)),
                 static_cast<int>(pourcentage(fil.cache_pions.succes_table_pions, fil.cache_pions.appels_pions)),
                 static_cast<int>(pourcentage(fil.cache_pions.reprises_pions + fil.cache_pions.succes_table_pions,
                                              fil.cache_pions.appels_pions)));
}
