// The book files as arbitrary bytes: "Talvor.bib" and "Encyclopedie.bib" are cut from
// the input, some of the keys replaced by keys the start position really leads to (so
// that lookups find candidates and read their statistics), then the book is opened and
// asked for a move in the start position and after 1.e4.
#include <algorithm>
#include <cstring>
#include <vector>

#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "fuzz/harnais.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {

// Book keys of the positions one move away from the current game position.
std::vector<std::uint64_t> cles_suivantes() {
    Fil& fil = etat_moteur().fil;
    std::vector<std::uint64_t> cles;
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    recalcule_cles(fil.pos);
    prepare_racine(fil, partie);
    int camp = partie.courante.trait;
    for (int i = 0; i < fil.racine.nombre_coups_racine; i++) {
        Coup m = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
        joue_coup(fil.pos, camp, 0, m);
        cles.push_back(cle_complete(fil.pos, 1, camp ^ 1));
        dejoue_coup(fil.pos, camp, 0, m);
    }
    return cles;
}

void demande_coup(const char* coups) {
    Fil& fil = etat_moteur().fil;
    init_echiquier(&partie, position_depart, BLANC);
    if (coups) joue_coup_texte(fil.pos, &partie, coups);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    recalcule_cles(fil.pos);
    prepare_racine(fil, partie);
    coup_bibliotheque(fil.pos, partie.courante.trait);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 2 || taille > 1 << 16) return 0;
    harnais::etat_initial();
    static const std::vector<std::uint64_t> reelles = [] {
        init_echiquier(&partie, position_depart, BLANC);
        std::vector<std::uint64_t> c = cles_suivantes();
        init_echiquier(&partie, position_depart, BLANC);
        joue_coup_texte(position_moteur().pos, &partie, "e2e4");
        std::vector<std::uint64_t> apres = cles_suivantes();
        c.insert(c.end(), apres.begin(), apres.end());
        return c;
    }();

    // First byte: how the key file is cut and whether it is sorted as it should be.
    std::size_t coupe = std::min<std::size_t>(taille - 1, (donnees[0] & 0x7f) * 8 + (donnees[1] % 8));
    std::vector<std::uint8_t> cles(donnees + 2, donnees + 2 + std::min(coupe, taille - 2));
    for (std::size_t i = 0; i + 8 <= cles.size(); i += 8)
        if (cles[i] < 0x60) {
            std::uint64_t k = reelles[cles[i + 1] % reelles.size()];
            std::memcpy(&cles[i], &k, 8);
        }
    if ((donnees[0] & 0x80) && cles.size() >= 8) {
        std::size_t n = cles.size() / 8;
        std::vector<std::uint64_t> tri(n);
        std::memcpy(tri.data(), cles.data(), n * 8);
        std::sort(tri.begin(), tri.end());
        std::memcpy(cles.data(), tri.data(), n * 8);
    }
    harnais::ecrit_fichier("Talvor.bib", cles.data(), cles.size());
    std::size_t debut_stats = 2 + std::min(coupe, taille - 2);
    harnais::ecrit_fichier("Encyclopedie.bib", donnees + debut_stats, taille - debut_stats);

    option_tournoi = donnees[1] & 8 ? 1 : 0;
    ouvre_bibliotheque();
    demande_coup(nullptr);
    demande_coup("e2e4");
    ferme_bibliotheque();
    return 0;
}
