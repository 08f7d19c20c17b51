// A Syzygy table damaged by the input, taken up through SyzygyPath and probed: the file
// check must refuse what the probing code cannot read safely, and whatever it lets
// through must probe without fault. The first input byte picks the table and the kind
// of damage: the input's own bytes as the file, the file cut where the input says, or
// the input's bytes written over the part the check covers (header, index and
// block-size tables; the compressed bits inside the blocks are trusted, see
// tablebases/syzygy_fichiers.h). Then positions of the table's material, placed by the
// input, are probed as the search and the root probe them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tbprobe.h>

#include "fuzz/harnais.h"
#include "tablebases/syzygy.h"
#include "tablebases/syzygy_fichiers.h"

namespace {

const char* const TABLES[] = {"KQvK", "KPvK", "KRvKP", "KBNvK", "KPvKP"};
constexpr int NB_TABLES = sizeof TABLES / sizeof TABLES[0];

std::vector<std::uint8_t> lit_table(const std::string& nom) {
    const std::string chemin = std::string(TALVOR_SOURCE_DIR) + "/../shared/testdata/syzygy/" + nom;
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Kings apart and the side not to move not in check.
bool legale(const PositionSyzygy& p) {
    const std::uint64_t occupees = p.blancs | p.noirs;
    const std::uint64_t attaquant = p.blanc_au_trait ? p.blancs : p.noirs;
    const std::uint64_t roi = p.rois & (p.blanc_au_trait ? p.noirs : p.blancs);
    std::uint64_t attaques = 0;
    for (std::uint64_t b = attaquant; b; b &= b - 1) {
        const unsigned s = unsigned(__builtin_ctzll(b));
        const std::uint64_t bit = std::uint64_t(1) << s;
        if (p.pions & bit) attaques |= tb_pawn_attacks(s, p.blanc_au_trait);
        if (p.cavaliers & bit) attaques |= tb_knight_attacks(s);
        if (p.fous & bit) attaques |= tb_bishop_attacks(s, occupees);
        if (p.tours & bit) attaques |= tb_rook_attacks(s, occupees);
        if (p.dames & bit) attaques |= tb_queen_attacks(s, occupees);
        if (p.rois & bit) attaques |= tb_king_attacks(s);
    }
    return (attaques & roi) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 3 || taille > 65536) return 0;
    harnais::demarre_une_fois();
    const std::string nom = TABLES[donnees[0] % NB_TABLES];
    const bool dtz = donnees[0] & 0x10;
    const int mode = (donnees[0] >> 5) % 3;
    const std::string fichier = nom + (dtz ? ".rtbz" : ".rtbw");
    std::vector<std::uint8_t> table = lit_table(fichier);
    if (table.empty()) return 0;  // no test tables on this machine
    const std::size_t couvert = debut_blocs_syzygy(nom, dtz, table.data(), table.size());
    const std::uint8_t* reste = donnees + 3;
    const std::size_t n = taille - 3;
    if (mode == 0) {
        table.assign(reste, reste + n);
    } else if (mode == 1) {
        table.resize(std::min(table.size(), std::size_t(donnees[1] | donnees[2] << 8) * 16));
    } else {
        if (couvert == 0) return 0;
        const std::size_t debut = (std::size_t(donnees[1] | donnees[2] << 8)) % couvert;
        for (std::size_t i = 0; i < n && debut + i < couvert; i++) table[debut + i] = reste[i];
    }

    // The damaged file beside the good other kind, in a folder of its own.
    const std::filesystem::path dossier = std::filesystem::path(harnais::repertoire()) / "syzygy";
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    harnais::ecrit_fichier((dossier / fichier).string().c_str(), table.data(), table.size());
    const std::vector<std::uint8_t> autre = lit_table(nom + (dtz ? ".rtbw" : ".rtbz"));
    harnais::ecrit_fichier((dossier / (nom + (dtz ? ".rtbw" : ".rtbz"))).string().c_str(), autre.data(),
                           autre.size());
    if (init_syzygy(dossier.string().c_str()).pieces_max == 0) return 0;

    // Positions of this material: each piece on the next free square the input names.
    MaterielSyzygy m;
    materiel_nom_syzygy(nom, m);
    std::size_t k = 0;
    for (int essai = 0; essai < 8; essai++) {
        PositionSyzygy p;
        std::uint64_t* types[7] = {nullptr, &p.pions, &p.cavaliers, &p.fous, &p.tours, &p.dames, &p.rois};
        for (int c = 0; c < 2; c++)
            for (int t = 1; t <= 6; t++)
                for (int i = 0; i < m.comptes[c][t]; i++) {
                    int s = (n ? reste[k++ % n] : 0) % 64;
                    while (((p.blancs | p.noirs) >> s & 1) || (t == 1 && (s < 8 || s >= 56))) s = (s + 1) % 64;
                    const std::uint64_t bit = std::uint64_t(1) << s;
                    (c == 0 ? p.blancs : p.noirs) |= bit;
                    *types[t] |= bit;
                }
        p.blanc_au_trait = essai & 1;
        if (!legale(p)) continue;  // the engine never probes other positions
        sonde_wdl(p);
        int wdl = 0, d = 0;
        sonde_dtz(p, wdl, d);
        static CoupClasse coups[MAX_COUPS_CLASSES];
        classe_coups_racine(p, essai & 2, coups);
    }
    init_syzygy("");
    return 0;
}
