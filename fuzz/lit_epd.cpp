// lit_epd on arbitrary text, then everything a "go" does with what it read: the search
// position loaded and every pseudo-legal move made and unmade.
#include <cstring>
#include <vector>

#include "board/bitboards.h"
#include "board/generation.h"
#include "board/joue.h"
#include "fuzz/harnais.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {
void explore_position() {
    FilEvaluation& fil = position_moteur();
    restaure_echiquier(&partie);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    int camp = partie.courante.trait;
    int fin = genere_coups(fil.pos, camp, 0);
    for (int i = fil.pos.debut_coups[0]; i < fin; i++) {
        Coup m = fil.pos.pile_coups[i];
        std::uint64_t cle = fil.pos.cle_position;
        joue_coup(fil.pos, camp, 0, m);
        if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
            int fin2 = genere_coups(fil.pos, camp ^ 1, 1);
            (void)fin2;
        }
        dejoue_coup(fil.pos, camp, 0, m);
        if (cle != fil.pos.cle_position) __builtin_trap();  // make/unmake must give the position back
    }
    ecrit_fen(&partie);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    static bool pret = (harnais::etat_initial(), true);
    (void)pret;
    std::vector<char> ligne(donnees, donnees + taille);
    ligne.push_back(0);
    lit_epd(ligne.data());
    explore_position();
    return 0;
}
