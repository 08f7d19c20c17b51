// talvor-tools eco: build the opening classification files, and name a position.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "board/bitboards.h"
#include "board/cles.h"
#include "book/classification.h"
#include "book/construction_eco.h"
#include "book/san.h"
#include "tools/commandes.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

#if defined(_WIN32)
#include <direct.h>
// On Windows the POSIX name maps to _chdir, so classe's --dir works there too.
#define chdir _chdir
#else
#include <unistd.h>
#endif

namespace {

const char AIDE[] =
    "Usage: talvor-tools eco build [--utf8] ECOFILE OUTDIR\n"
    "       talvor-tools eco classify [--dir DIR] [FEN | MOVES...]\n"
    "\n"
    "build     Writes OUTDIR/eco.bib (32-byte records: the position code and an entry\n"
    "          number, greatest code first) and OUTDIR/eco.txt (three lines per entry:\n"
    "          ECO code, opening, variation) from an opening list:\n"
    "            Scid's scid.eco, or a translation such as scid_fr.eco (Debian package\n"
    "            scid-data, /usr/share/scid/data/), or pgn-extract's eco.pgn (Debian\n"
    "            package pgn-extract, /usr/share/pgn-extract/eco.pgn).\n"
    "          Names are split into opening and variation: pgn-extract's Opening and\n"
    "          Variation tags (SubVariation appended after a comma); a Scid name at its\n"
    "          first ':' (\"Sicilian: Najdorf, 6.a4\"), or, without ':', at its first\n"
    "          ',' outside parentheses (\"attaque Grob, gambit Fritz\"); otherwise the\n"
    "          whole name is the opening and the variation line is empty. When several\n"
    "          entries reach one position, the first in the file names it.\n"
    "          The text is written in Latin-1, the character set of the engine's RTF\n"
    "          reports; --utf8 writes UTF-8 instead.\n"
    "          The engine reads both files from its working directory (else from the\n"
    "          install's data folder, /usr/share/games/talvor for the Debian package).\n"
    "          For French names:\n"
    "            talvor-tools eco build /usr/share/scid/data/scid_fr.eco DIR\n"
    "classify  Prints the three lines of the position's entry, read from eco.bib and\n"
    "          eco.txt in DIR (default: the current directory). The position is a FEN,\n"
    "          or moves in SAN or coordinates from the start position (none: the start\n"
    "          position). Exit status 1 when the position is not in the table.\n";

// Usage errors exit with status 2, distinct from the 1 of a failed build or an unclassified
// position.
int erreur_usage(const char* texte) {
    std::fprintf(stderr, "talvor-tools eco: %s (see 'talvor-tools eco --help')\n", texte);
    return 2;
}

// Exactly two plain words are needed: the opening list, then the output directory. Any other word
// starting with '-' is refused, a lone "-" included, so this command cannot read standard input.
int construit(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    bool utf8 = false;
    const char* noms[2] = {nullptr, nullptr};
    int n = 0;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--utf8")) utf8 = true;
        else if (argv[i][0] == '-') return erreur_usage("unknown option");
        else if (n < 2) noms[n++] = argv[i];
        else return erreur_usage("too many arguments");
    }
    if (n != 2) return erreur_usage("an opening list and an output directory are needed");
    std::error_code erreur;  // a missing output directory is made; a failure shows when writing
    std::filesystem::create_directories(noms[1], erreur);
    BilanEco b;
    // The four counters are printed even when the build failed, and the exit status is 1 in that
    // case.
    bool ok = construit_eco(fil.pos, noms[0], noms[1], utf8, b, stderr);
    std::printf("entries     %zu\n", b.entrees);
    std::printf("unreadable  %zu\n", b.illisibles);
    std::printf("duplicates  %zu\n", b.doublons);
    std::printf("written     %zu\n", b.ecrites);
    if (!ok) std::fprintf(stderr, "talvor-tools eco build: cannot read %s or write into %s\n", noms[0], noms[1]);
    return ok ? 0 : 1;
}

bool place_position(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    std::string tout;
    for (int i = 0; i < argc; i++) tout += std::string(i ? " " : "") + argv[i];
    // With a '/', the whole joined line goes to the FEN reader. Unlike book show, no " moves" part
    // is split off. A false result is reported by classe as "not a legal position".
    if (tout.find('/') != std::string::npos) return pgn_position_fen(fil.pos, tout.c_str());
    pgn_position_depart(fil.pos);
    std::size_t i = 0;
    while (i < tout.size()) {
        while (i < tout.size() && tout[i] == ' ') i++;
        std::size_t d = i;
        while (i < tout.size() && tout[i] != ' ') i++;
        std::string mot = tout.substr(d, i - d);
        // Everything up to the last dot is dropped: "1.e4" gives "e4" and "12...Nf3" gives "Nf3".
        // A bare "12." becomes empty and is skipped, but a bare "12" is tried as a move and fails.
        std::size_t k = mot.find_last_of('.');
        if (k != std::string::npos) mot.erase(0, k + 1);
        if (mot.empty()) continue;
        // Coordinates are tried before SAN. The first word that resolves as neither ends the walk
        // with false.
        Coup m = pgn_resout_coordonnees(fil.pos, mot.c_str());
        if (!m) m = pgn_resout_san(fil.pos, mot.c_str());
        if (!m) {
            std::fprintf(stderr, "talvor-tools eco classify: move %s cannot be played\n", mot.c_str());
            return false;
        }
        pgn_joue(fil.pos, m);
    }
    return true;
}

int classe(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    // --dir is recognised only as the first two words. It changes the working directory, which is
    // where charge_classification looks for eco.bib and eco.txt.
    if (argc >= 2 && !std::strcmp(argv[0], "--dir")) {
        // The change of directory lasts for the rest of the process; nothing moves back.
        if (chdir(argv[1]) != 0) {
            std::fprintf(stderr, "talvor-tools eco classify: cannot enter %s\n", argv[1]);
            return 1;
        }
        argc -= 2;
        argv += 2;
    }
    // The position is set before the table is loaded, so a bad position exits 1 without reading
    // any file.
    if (!place_position(argc, argv)) {
        std::fprintf(stderr, "talvor-tools eco classify: not a legal position\n");
        return 1;
    }
    charge_classification();
    // A null table after loading means nothing was read from the current directory.
    if (!table_classification) {
        std::fprintf(stderr, "talvor-tools eco classify: no eco.bib here\n");
        return 1;
    }
    CodePosition code;
    // The position code is built from the board and the side to move, and it is the key
    // classe_position matches against eco.bib.
    code_position(fil.pos, code, pgn_camp(), 0);
    char nom[TAILLE_NOM_OUVERTURE] = "";
    bool trouve = classe_position(code, nom);
    // The table is freed before printing; the name was already copied into the local buffer nom,
    // so it stays readable.
    libere_classification();
    if (!trouve) {
        std::printf("not classified\n");
        // Status 1 for an unclassified position lets a script tell it apart from a found entry,
        // which exits 0.
        return 1;
    }
    // The stored text is converted to UTF-8 before printing; the build writes Latin-1 unless
    // --utf8 was given.
    std::printf("%s", vers_utf8(nom).c_str());
    return 0;
}

int execute(int argc, char** argv) {
    if (argc < 1) return erreur_usage("build or classify?");
    // Both subcommands use the reader's position, so the key and board tables are set up first.
    init_cles();
    init_tables();
    init_numeros_diagonales();
    if (!std::strcmp(argv[0], "build")) return construit(argc - 1, argv + 1);
    if (!std::strcmp(argv[0], "classify")) return classe(argc - 1, argv + 1);
    return erreur_usage("build or classify?");
}

const CommandeOutil commande{"eco", "build the opening classification files, or name a position", AIDE, execute};
// Registering at static initialisation makes "eco" known to the command table.
const EnregistreCommande enregistrement(commande);

}  // namespace
