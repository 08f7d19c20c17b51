#include "uci/options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/bibliotheque.h"
#include "eval/tables_position.h"
#include "learning/apprentissage.h"
#include "platform/interface.h"
#include "search/fils.h"
#include "search/force.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/quiescence.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"
#include "uci/commandes.h"
#include "uci/journal.h"
#include "uci/demarrage.h"
#include "search/fil.h"

int option_bibliotheque = 0;

void annonce_options() {
    ecrit_interface("option name Ponder type check default false\n");
    ecrit_interface("option name LogFile type check default false\n");
    ecrit_interface("option name Hash type spin default 1 min 1 max %d\n", static_cast<int>(MO_HASH_MAX));
    ecrit_interface("option name NalimovCache type spin min 1 max 16 default 1\n");
    ecrit_interface("option name NalimovPath type string default <empty>\n");
    ecrit_interface("option name OwnBook type check default true\n");
    ecrit_interface("option name BookDirectory type string default %s\n", repertoire_bibliotheque);
    ecrit_interface("option name ClearHash type button\n");
    ecrit_interface("option name %s type check default true\n", "InternalIterativeDeepening");
    ecrit_interface("option name Move Overhead type spin default %d min 0 max %d\n",
                    static_cast<int>(SURCOUT_COUP_DEFAUT), static_cast<int>(SURCOUT_COUP_MAX));
    ecrit_interface("option name Threads type spin default 1 min 1 max %d\n", FILS_MAX);
    ecrit_interface("option name MultiPV type spin default 1 min 1 max %d\n", MULTIPV_MAX);
    ecrit_interface("option name SyzygyPath type string default <empty>\n");
    ecrit_interface("option name SyzygyProbeDepth type spin default 1 min 1 max 100\n");
    ecrit_interface("option name Syzygy50MoveRule type check default true\n");
    ecrit_interface("option name SyzygyProbeLimit type spin default 7 min 0 max 7\n");
    ecrit_interface("option name UCI_LimitStrength type check default false\n");
    ecrit_interface("option name UCI_Elo type spin default %d min %d max %d\n", ELO_MIN, ELO_MIN, ELO_MAX);
}

namespace {

int est_vrai(const char* valeur) { return !std::strcmp(valeur, "true"); }

// The cache is held to the announced 1 to 16 MB: no value can ask for nothing or for
// more than the size in bytes can count.
void fixe_cache_tb(const char* valeur) {
    int v = convertit_entier(valeur);
    v = v < 1 ? 1 : v > 16 ? 16 : v;
    taille_cache_tb = v * 1048576;
    fixe_cache_tables_finales(taille_cache_tb);
}

void fixe_hash(const char* valeur) {
    // Below one megabyte (0 or a malformed value) the table allocation raises the
    // size to its minimum, and beyond the maximum it caps it; it says so either way, and
    // when the machine cannot give the size.
    std::int64_t v = convertit_entier(valeur);
    alloue_hash(v * 1048576);
}

// Held to the announced range, like every spin.
void fixe_surcout(const char* valeur) {
    const int v = convertit_entier(valeur);
    option_surcout_coup = v < 0 ? 0 : v > SURCOUT_COUP_MAX ? SURCOUT_COUP_MAX : v;
}

void fixe_livre(const char* valeur) {
    if (est_vrai(valeur)) {
        option_bibliotheque = 1;
        // The counter runs even with no book open, so ask whether keys are mapped.
        if (nb_cles_bibliotheque == 0) ouvre_bibliotheque();
    } else if (!std::strcmp(valeur, "false")) {
        option_bibliotheque = 0;
        ferme_bibliotheque();
    }
}

void fixe_repertoire(const char* valeur) {
    // No directory at all is the working directory, as at start-up.
    fixe_repertoire_bibliotheque(valeur[0] ? valeur : ".");
    if (option_bibliotheque == 1) {
        ferme_bibliotheque();
        ouvre_bibliotheque();
    }
}

// Every option but ClearHash, in the order in which their names are compared. Each
// applies its value word at once.
struct OptionValeur {
    const char* nom;
    void (*applique)(const char* valeur);
};

const OptionValeur options_valeur[] = {
    {"Ponder", [](const char* v) { option_ponder = est_vrai(v); }},
    {"Hash", fixe_hash},
    {"NalimovCache", fixe_cache_tb},
    {"NalimovPath", [](const char* v) { tb_pieces_max = init_tables_finales(v); }},
    {"LogFile", [](const char* v) { est_vrai(v) ? ouvre_journal() : ferme_journal(); }},
    {"OwnBook", fixe_livre},
    {"BookDirectory", fixe_repertoire},
    {"MultiPV", [](const char* v) { option_multipv = std::clamp(convertit_entier(v), 1, MULTIPV_MAX); }},
    {"Threads", [](const char* v) { fixe_nombre_fils(convertit_entier(v)); }},
    {"TBCompresse", [](const char* v) { ecrit_interface("info string TBCompresse ===> %s\n", v); }},
    {"TBQuiescence", [](const char*) {}},
    {"InternalIterativeDeepening", [](const char* v) { option_iid = est_vrai(v); }},
    {"SingularExtension", [](const char* v) { option_extension_singuliere = est_vrai(v); }},
    {"KingSafetyExtension", [](const char* v) { option_extension_roi = convertit_entier(v); }},
    {"Tournament", [](const char* v) { option_tournoi = est_vrai(v); }},
    {"Apprentissage", [](const char* v) { option_apprentissage = est_vrai(v); }},
    {"Futility", [](const char*) {}},
    {"PawnStorming", [](const char* v) { option_charge_pions = est_vrai(v); }},
    {"LimitedQuiescence", [](const char* v) { option_quiescence_limitee = est_vrai(v); }},
    {"Move Overhead", fixe_surcout},
    {"SyzygyPath", [](const char* v) { init_syzygy(v); }},
    {"SyzygyProbeDepth", [](const char* v) { syzygy_profondeur_sonde = std::clamp(convertit_entier(v), 1, 100); }},
    {"Syzygy50MoveRule", [](const char* v) { syzygy_regle_50 = est_vrai(v); }},
    {"SyzygyProbeLimit", [](const char* v) { fixe_limite_sonde_syzygy(std::clamp(convertit_entier(v), 0, 7)); }},
    {"UCI_LimitStrength", [](const char* v) { option_force_limitee = est_vrai(v); }},
    {"UCI_Elo", [](const char* v) { fixe_elo(convertit_entier(v)); }},
};

// Option names are compared without regard to case, as the protocol asks.
bool meme_nom(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

void ouvre_livre_par_defaut() { fixe_livre("true"); }

void traite_setoption(const char* reste) {
    Fil& fil = fil_moteur();
    char mot[TAILLE_TAMPON];
    lit_mot(reste, mot);  // "name", not checked
    // The name: its words up to "value", joined by one blank.
    char nom[TAILLE_TAMPON] = "";
    const char* valeur = "";
    for (lit_mot(reste, mot); mot[0]; lit_mot(reste, mot)) {
        if (!std::strcmp(mot, "value")) {
            valeur = reste;
            break;
        }
        std::size_t n = std::strlen(nom);
        if (n + 1 + std::strlen(mot) >= sizeof nom) break;  // cannot happen within one line
        if (n) nom[n++] = ' ';
        std::strcpy(nom + n, mot);
    }
    // The value: the rest of the line, without the blanks around it.
    while (*valeur == ' ') valeur++;
    char texte[TAILLE_TAMPON];
    std::snprintf(texte, sizeof texte, "%s", valeur);
    for (std::size_t n = std::strlen(texte); n > 0 && texte[n - 1] == ' '; n--) texte[n - 1] = 0;
    // A string option announced with "default <empty>" gets that word back from GUIs
    // that resend every default (Scid does at each start): it means no text.
    if (!std::strcmp(texte, "<empty>")) texte[0] = 0;

    if (meme_nom(nom, "ClearHash")) {
        efface_hash_pions(fil);
        efface_hash();
        return;
    }
    for (const OptionValeur& option : options_valeur)
        if (meme_nom(nom, option.nom)) {
            option.applique(texte);
            return;
        }
}
