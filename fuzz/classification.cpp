// The classification files as arbitrary bytes: "eco.bib" (32-byte records, some made to
// match positions of the first moves so that "eco.txt" is read for their names) and
// "eco.txt", then positions of the first moves classified.
#include <algorithm>
#include <cstring>
#include <vector>

#include "board/joue.h"
#include "board/texte_coup.h"
#include "fuzz/harnais.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {

std::vector<CodePosition> codes_reels() {
    FilEvaluation& fil = position_moteur();
    std::vector<CodePosition> codes;
    const char* parties[] = {"", "e2e4", "e2e4 c7c5", "d2d4 g8f6 c2c4", "e2e4 e7e5 g1f3 b8c6 f1b5"};
    for (const char* coups : parties) {
        init_echiquier(&partie, position_depart, BLANC);
        char texte[64];
        std::snprintf(texte, sizeof texte, "%s", coups);
        for (char* c = std::strtok(texte, " "); c; c = std::strtok(nullptr, " ")) joue_coup_texte(fil.pos, &partie, c);
        programme_au_trait(&partie);
        charge_position(fil.pos, &partie);
        CodePosition code{};
        code_position(fil.pos, code, partie.courante.trait, 0);
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 1 || taille > 1 << 16) return 0;
    harnais::etat_initial();
    static const std::vector<CodePosition> reels = codes_reels();

    std::size_t coupe = std::min<std::size_t>(taille - 1, (donnees[0] % 32) * 32);
    std::vector<std::uint8_t> table(donnees + 1, donnees + 1 + coupe);
    for (std::size_t i = 0; i + 32 <= table.size(); i += 32)
        if (table[i + 28] < 0x80) {
            // A real position code, keeping the fuzzed entry number of bytes 28..31.
            std::memcpy(&table[i], reels[table[i + 29] % reels.size()].octets, TAILLE_CODE_POSITION);
        }
    harnais::ecrit_fichier("eco.bib", table.data(), table.size());
    harnais::ecrit_fichier("eco.txt", donnees + 1 + coupe, taille - 1 - coupe);

    charge_classification();
    for (std::size_t k = 0; k < reels.size(); k++) {
        char nom[TAILLE_NOM_OUVERTURE] = "";
        classe_position(reels[k], nom);
    }
    // Small name buffers must be cut, not overflowed.
    char petit[8] = "";
    classe_position(reels[0], petit, sizeof petit);
    libere_classification();
    return 0;
}
