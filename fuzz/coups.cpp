// Move texts of a "position" command, arbitrary bytes split at blanks, played into the
// game record from a few starting positions; then the search position is loaded and its
// moves are generated, made and unmade.
#include <cstring>
#include <string>

#include "board/bitboards.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "fuzz/harnais.h"

namespace {
const char* const departs[] = {
    nullptr,  // the start position
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - -",
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    static bool pret = (harnais::etat_initial(), true);
    (void)pret;
    if (taille < 1 || taille > 8192) return 0;
    init_echiquier(&partie, position_depart, BLANC);
    if (const char* fen = departs[donnees[0] % 4]) {
        lit_epd(fen);
        restaure_echiquier(&partie);
    }
    std::string texte(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    std::size_t i = 0;
    while (i < texte.size()) {
        std::size_t fin = texte.find(' ', i);
        if (fin == std::string::npos) fin = texte.size();
        if (fin > i) {
            if (partie.nb_coups >= PLIS_PARTIE_MAX) break;
            joue_coup_texte(&partie, texte.substr(i, fin - i).c_str());
        }
        i = fin + 1;
    }
    programme_au_trait(&partie);
    charge_position(&partie);
    int camp = partie.courante.trait;
    int fin = genere_coups(camp, 0);
    for (int k = pos.debut_coups[0]; k < fin; k++) {
        joue_coup(camp, 0, pos.pile_coups[k]);
        dejoue_coup(camp, 0, pos.pile_coups[k]);
    }
    ecrit_fen(&partie);
    return 0;
}
