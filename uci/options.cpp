#include "uci/options.h"

#include <cstdint>
#include <cstring>

#include "book/bibliotheque.h"
#include "eval/tables_position.h"
#include "learning/apprentissage.h"
#include "platform/interface.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "tablebases/tables_finales.h"
#include "uci/commandes.h"
#include "uci/sortie.h"

int option_bibliotheque = 0;

void annonce_options() {
    ecrit_interface("option name Ponder type check default false\n");
    ecrit_interface("option name LogFile type check default false\n");
    ecrit_interface("option name Hash type spin default 1 min 1 max 1024\n");
    ecrit_interface("option name NalimovCache type spin min 1 max 16 default 1\n");
    ecrit_interface("option name NalimovPath type string default <empty>\n");
    ecrit_interface("option name OwnBook type check default true\n");
    ecrit_interface("option name BookDirectory type string default %s\n", repertoire_bibliotheque);
    ecrit_interface("option name ClearHash type button\n");
    ecrit_interface("option name %s type check default true\n", "InternalIterativeDeepening");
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
    // size to its minimum and says so; beyond 1024 MB it caps it.
    std::int64_t v = convertit_entier(valeur);
    if (v > 1024) v = 1024;
    alloue_hash(v * 1048576);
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
    fixe_repertoire_bibliotheque(valeur);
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
    {"Multipv", [](const char*) {}},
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
};

}  // namespace

void traite_setoption() {
    char mot[TAILLE_TAMPON];
    lit_mot(mot);  // "name", not checked
    lit_mot(mot);
    if (!std::strcmp(mot, "ClearHash")) {
        efface_hash_pions();
        efface_hash();
        return;
    }
    for (const OptionValeur& option : options_valeur)
        if (!std::strcmp(mot, option.nom)) {
            char valeur[TAILLE_TAMPON];
            lit_mot(valeur);  // "value", not checked
            lit_mot(valeur);
            option.applique(valeur);
            return;
        }
    // An unknown name reads nothing more: its "value" and value reach the dispatcher.
}
