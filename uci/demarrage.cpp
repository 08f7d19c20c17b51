#include "uci/demarrage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "book/bibliotheque.h"
#include "eval/pions.h"
#include "learning/apprentissage.h"
#include "platform/emplacements.h"
#include "platform/plateforme.h"
#include "search/hash.h"
#include "uci/commandes.h"
#include "uci/go.h"
#include "uci/options.h"
#include "uci/etat_moteur.h"

int fin_programme = 0;

namespace {
EtatMoteur* moteur_cree = nullptr;
// The helpers are joined before the process's objects go, whichever way it ends.
struct Gardien {
    ~Gardien() {
        if (moteur_cree) moteur_cree->recherche.aides.termine();
    }
} gardien;
}  // namespace

EtatMoteur& etat_moteur() {
    static EtatMoteur* const m = moteur_cree = new EtatMoteur();
    return *m;
}

FilEvaluation& position_moteur() { return etat_moteur().fil; }

void renouvelle_moteur() {
    EtatMoteur& m = etat_moteur();
    m.fil.~Fil();
    new (&m.fil) Fil(m.recherche);
}
void (*sortie_programme)(int statut) = std::exit;

void initialise_programme() {
    Fil& fil = etat_moteur().fil;
    prepare_processus();

    // The book is looked for where the engine was started. A directory that cannot be
    // read or does not fit falls back to "." (still the working directory).
    const char* repertoire = repertoire_courant();
    if (!repertoire[0] || std::strlen(repertoire) >= TAILLE_REPERTOIRE) repertoire = ".";
    std::strcpy(repertoire_bibliotheque, repertoire);
    // An installed engine started where there is no book reads the one installed with it.
    if (!repertoire_systeme.empty() && chemin_lecture(NOM_FICHIER_CLES) != NOM_FICHIER_CLES)
        fixe_repertoire_bibliotheque(repertoire_systeme.c_str());

    option_apprentissage = APPRENTISSAGE_DEFAUT;
    // The tables and the book start as the option announcements say: interfaces send
    // only the options a user changed.
    alloue_hash(OCTETS_HASH_DEFAUT);
    // The keys come from the generator's own fixed seed: the book files depend on them.
    init_cles();
    init_tables();
    init_pions_exterieurs();
    init_numeros_diagonales();
    met_position_depart(fil.pos);
    init_echiquier(&partie, position_depart, BLANC);
    recherches_depuis_livre = 0;
    ouvre_livre_par_defaut();
    // Only the book's move choice draws from this generator.
    initialise_alea16(static_cast<std::uint32_t>(secondes_horloge()));
    installe_crochets(etat_moteur().recherche);
    fin_programme = 0;
}

void boucle_principale() {
    while (fin_programme == 0) traite_commande();
    termine_programme();
}

void termine_programme() {
    etat_moteur().recherche.aides.termine();
    sortie_programme(0);
    std::exit(0);
}
