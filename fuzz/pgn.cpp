// PGN text as arbitrary bytes, given to the book builder of "talvor-tools book build"
// (or, by the first byte's choice, to the classification builder of "talvor-tools eco");
// the book built is then opened and asked for a move.
#include <vector>

#include "book/construction.h"
#include "book/construction_eco.h"
#include "fuzz/harnais.h"
#include "uci/etat_moteur.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    Fil& fil = etat_moteur().fil;
    if (taille < 1 || taille > 1 << 16) return 0;
    harnais::etat_initial();
    harnais::ecrit_fichier("entree.pgn", donnees + 1, taille - 1);
    if (donnees[0] & 1) {
        BilanEco bilan;
        construit_eco(fil.pos, "entree.pgn", ".", donnees[0] & 2, bilan, nullptr);
        return 0;
    }
    OptionsConstruction options;
    options.max_demi_coups = 1 + donnees[0] % 40;
    options.min_parties = 1 + (donnees[0] >> 6);
    options.memoire_octets = 1 << 16;  // spill to run files early: that path gets fuzzed too
    options.progres = false;
    BilanConstruction bilan;
    if (construit_livre(fil.pos, ".", {"entree.pgn"}, options, bilan, nullptr)) {
        ouvre_bibliotheque();
        init_echiquier(&partie, position_depart, BLANC);
        programme_au_trait(&partie);
        charge_position(fil.pos, &partie);
        recalcule_cles(fil.pos);
        prepare_racine(fil, partie);
        coup_bibliotheque(fil.pos, BLANC);
        ferme_bibliotheque();
    }
    return 0;
}
