#include "uci/options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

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
#include "tablebases/bilan.h"
#include "tablebases/syzygy.h"
#include "tablebases/tables_finales.h"
#include "uci/commandes.h"
#include "uci/journal.h"
#include "uci/demarrage.h"
#include "uci/sortie.h"
#include "uci/etat_moteur.h"

int option_bibliotheque = 0;

namespace {

// UCI's option types: check, spin, string, button.
enum class Genre { CASE, ENTIER, TEXTE, BOUTON };

// What setting an option does. `nombre`: a check's value (1 for "true", else 0) or a
// spin's, held to its range; `texte`: the value as sent.
using Fixe = void (*)(int nombre, const char* texte);

struct Option {
    const char* nom;
    Genre genre;
    int defaut = 0;  // check: 0 or 1; spin: in megabytes, plies, ... as the option counts
    int min = 0, max = 0;
    const char* texte_defaut = "";  // string: "<empty>" for none
    Fixe fixe = nullptr;
    bool annoncee = true;  // false: accepted by "setoption", never announced
    // Hash's allocation holds the size to its range itself, and says so: its value
    // reaches it unbounded.
    bool bornee_par_fixe = false;
    // NalimovCache's line names its range before its default, as it always has.
    bool defaut_en_dernier = false;
};

constexpr Option coche(const char* nom, int defaut, Fixe fixe) {
    return {.nom = nom, .genre = Genre::CASE, .defaut = defaut, .fixe = fixe};
}
constexpr Option entier(const char* nom, int defaut, int min, int max, Fixe fixe) {
    return {.nom = nom, .genre = Genre::ENTIER, .defaut = defaut, .min = min, .max = max, .fixe = fixe};
}
constexpr Option texte(const char* nom, const char* defaut, Fixe fixe) {
    return {.nom = nom, .genre = Genre::TEXTE, .texte_defaut = defaut, .fixe = fixe};
}
constexpr Option bouton(const char* nom, Fixe fixe) { return {.nom = nom, .genre = Genre::BOUTON, .fixe = fixe}; }
constexpr Option cachee(Option o) {
    o.annoncee = false;
    return o;
}
constexpr Option bornee_par_fixe(Option o) {
    o.bornee_par_fixe = true;
    return o;
}
constexpr Option defaut_en_dernier(Option o) {
    o.defaut_en_dernier = true;
    return o;
}

void fixe_hash(int mo, const char*) {
    // Below one megabyte (0 or a malformed value) the table allocation raises the
    // size to its minimum, and beyond the maximum it caps it; it says so either way.
    alloue_hash(std::int64_t(mo) * 1048576);
}

void fixe_cache_tb(int mo, const char*) {
    taille_cache_tb = mo * 1048576;
    fixe_cache_tables_finales(taille_cache_tb);
}

void fixe_livre(int, const char* valeur) {
    if (!std::strcmp(valeur, "true")) {
        option_bibliotheque = 1;
        // The counter runs even with no book open, so ask whether keys are mapped.
        if (nb_cles_bibliotheque == 0) ouvre_bibliotheque();
    } else if (!std::strcmp(valeur, "false")) {
        option_bibliotheque = 0;
        ferme_bibliotheque();
    }
}

void fixe_repertoire(int, const char* valeur) {
    // No directory at all is the working directory, as at start-up.
    fixe_repertoire_bibliotheque(valeur[0] ? valeur : ".");
    if (option_bibliotheque == 1) {
        ferme_bibliotheque();
        ouvre_bibliotheque();
    }
}

void efface_tables(int, const char*) {
    efface_hash_pions(etat_moteur().fil);
    efface_hash();
}

void sans_effet(int, const char*) {}

// Every option, announced ones first in the order of the "uci" reply.
const Option options[] = {
    coche("Ponder", PONDER_DEFAUT, [](int v, const char*) { option_ponder = v; }),
    coche("LogFile", JOURNAL_DEFAUT, [](int v, const char*) { v ? ouvre_journal() : ferme_journal(); }),
    bornee_par_fixe(entier("Hash", HASH_MO_DEFAUT, 1, int(MO_HASH_MAX), fixe_hash)),
    defaut_en_dernier(entier("NalimovCache", MO_CACHE_TB_DEFAUT, 1, 16, fixe_cache_tb)),
    texte("NalimovPath", "<empty>", [](int, const char* v) { dit_bilan_tables(init_tables_finales(v)); }),
    // The announced default: start-up opens the book as if it had been sent.
    coche("OwnBook", 1, fixe_livre),
    // Announced as the directory in use, so a later "uci" shows the one set since.
    texte("BookDirectory", repertoire_bibliotheque, fixe_repertoire),
    bouton("ClearHash", efface_tables),
    coche("InternalIterativeDeepening", IID_DEFAUT, [](int v, const char*) { option_iid = v; }),
    entier("Move Overhead", int(SURCOUT_COUP_DEFAUT), 0, int(SURCOUT_COUP_MAX),
           [](int v, const char*) { option_surcout_coup = v; }),
    // One thread, the main one, until the option adds helpers.
    entier("Threads", 1, 1, FILS_MAX, [](int v, const char*) { etat_moteur().recherche.aides.fixe_nombre(v); }),
    entier("MultiPV", MULTIPV_DEFAUT, 1, MULTIPV_MAX, [](int v, const char*) { option_multipv = v; }),
    texte("SyzygyPath", "<empty>", [](int, const char* v) { dit_bilan_tables(init_syzygy(v)); }),
    entier("SyzygyProbeDepth", SYZYGY_PROFONDEUR_SONDE_DEFAUT, 1, 100,
           [](int v, const char*) { syzygy_profondeur_sonde = v; }),
    coche("Syzygy50MoveRule", SYZYGY_REGLE_50_DEFAUT, [](int v, const char*) { syzygy_regle_50 = v; }),
    entier("SyzygyProbeLimit", SYZYGY_LIMITE_SONDE_DEFAUT, 0, 7,
           [](int v, const char*) { fixe_limite_sonde_syzygy(v); }),
    coche("UCI_LimitStrength", FORCE_LIMITEE_DEFAUT, [](int v, const char*) { option_force_limitee = v; }),
    entier("UCI_Elo", ELO_MIN, ELO_MIN, ELO_MAX, [](int v, const char*) { fixe_elo(v); }),
    // Castling texts and X-FEN's K and Q follow it; the next "position" reads with it.
    coche("UCI_Chess960", 0, [](int v, const char*) {
        option_chess960 = v;
        installe_roques(partie.initiale);
    }),
    coche("UCI_ShowWDL", MONTRE_WDL_DEFAUT, [](int v, const char*) { option_montre_wdl = v; }),

    // Older settings that GUIs and scripts still send: accepted, never announced.
    cachee(texte("TBCompresse", "",
                 [](int, const char* v) { ecrit_interface("info string TBCompresse ===> %s\n", v); })),
    cachee(coche("TBQuiescence", 0, sans_effet)),
    cachee(coche("SingularExtension", EXTENSION_SINGULIERE_DEFAUT,
                 [](int v, const char*) { option_extension_singuliere = v; })),
    // Added to the extension as it is, any integer.
    cachee(entier("KingSafetyExtension", EXTENSION_ROI_DEFAUT, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max(), [](int v, const char*) { option_extension_roi = v; })),
    cachee(coche("Tournament", TOURNOI_DEFAUT, [](int v, const char*) { option_tournoi = v; })),
    cachee(coche("Apprentissage", APPRENTISSAGE_DEFAUT, [](int v, const char*) { option_apprentissage = v; })),
    cachee(coche("Futility", 0, sans_effet)),
    cachee(coche("PawnStorming", CHARGE_PIONS_DEFAUT, [](int v, const char*) { option_charge_pions = v; })),
    cachee(coche("LimitedQuiescence", QUIESCENCE_LIMITEE_DEFAUT,
                 [](int v, const char*) { option_quiescence_limitee = v; })),
};

void annonce(const Option& o) {
    switch (o.genre) {
    case Genre::CASE:
        ecrit_interface("option name %s type check default %s\n", o.nom, o.defaut ? "true" : "false");
        break;
    case Genre::ENTIER:
        if (o.defaut_en_dernier)
            ecrit_interface("option name %s type spin min %d max %d default %d\n", o.nom, o.min, o.max, o.defaut);
        else
            ecrit_interface("option name %s type spin default %d min %d max %d\n", o.nom, o.defaut, o.min, o.max);
        break;
    case Genre::TEXTE:
        ecrit_interface("option name %s type string default %s\n", o.nom, o.texte_defaut);
        break;
    case Genre::BOUTON:
        ecrit_interface("option name %s type button\n", o.nom);
        break;
    }
}

void applique(const Option& o, const char* valeur) {
    int nombre = 0;
    if (o.genre == Genre::CASE) {
        nombre = !std::strcmp(valeur, "true");
    } else if (o.genre == Genre::ENTIER) {
        nombre = convertit_entier(valeur);
        if (!o.bornee_par_fixe) nombre = std::clamp(nombre, o.min, o.max);
    }
    o.fixe(nombre, valeur);
}

// Option names are compared without regard to case, as the protocol asks.
bool meme_nom(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const Option* cherche_option(const char* nom) {
    for (const Option& o : options)
        if (meme_nom(nom, o.nom)) return &o;
    return nullptr;
}

}  // namespace

void annonce_options() {
    for (const Option& o : options)
        if (o.annoncee) annonce(o);
}

void ouvre_livre_par_defaut() {
    const Option& livre = *cherche_option("OwnBook");
    applique(livre, livre.defaut ? "true" : "false");
}

void dit_bilan_tables(const BilanTables& bilan) {
    const bool syzygy = bilan.famille == FamilleTables::SYZYGY;
    const char* famille = syzygy ? "Syzygy" : "Gaviota";
    for (const Constat& c : bilan.constats) {
        const char* objet = c.objet.c_str();
        switch (c.genre) {
        case GenreConstat::SANS_LECTEUR:
            ecrit_interface("info string Cette version ne lit pas les tables %s : %s\n",
                            syzygy ? "Syzygy" : "de finales", objet);
            break;
        case GenreConstat::PAS_DE_DOSSIER_TEMPORAIRE:
            ecrit_interface("info string %s : pas de dossier temporaire, tables ignorees\n", famille);
            break;
        case GenreConstat::DOSSIER_INTROUVABLE:
            ecrit_interface("info string %s : dossier introuvable : %s\n", famille, objet);
            break;
        case GenreConstat::TABLE_ILLISIBLE:
            ecrit_interface("info string %s : table illisible, ignoree : %s\n", famille, objet);
            break;
        case GenreConstat::DTZ_ABSENTE:
            ecrit_interface("info string %s : %s.rtbz absente, coups classes par WDL\n", famille, objet);
            break;
        case GenreConstat::AUCUNE_TABLE:
            ecrit_interface("info string %s : aucune table trouvee\n", famille);
            break;
        case GenreConstat::TABLES_PRISES:
            ecrit_interface("info string %s : %d tables (%d DTZ), jusqu'a %d pieces\n", famille, bilan.tables,
                            bilan.dtz, bilan.pieces_max);
            break;
        }
    }
}

void traite_setoption(const char* reste) {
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

    if (const Option* option = cherche_option(nom)) applique(*option, texte);
}
