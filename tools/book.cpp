// talvor-tools book: build an opening book from PGN games, and look inside one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "book/construction.h"
#include "book/pgn.h"
#include "tools/parties_au_hasard.h"
#include "tools/commandes.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {

const char AIDE[] =
    "Usage: talvor-tools book build [OPTIONS] OUTDIR GAMES.pgn...\n"
    "       talvor-tools book show DIR [FEN | MOVES...]\n"
    "       talvor-tools book random COUNT OUT.pgn [--seed N] [--min-ply N]\n"
    "\n"
    "build  Reads the games (\"-\" is standard input) and writes OUTDIR/Talvor.bib (the\n"
    "       sorted 64-bit keys of every position reached, little-endian) and\n"
    "       OUTDIR/Encyclopedie.bib (one 40-byte record per key: games N, wins W and\n"
    "       losses L of the side that played the move leading there, sums and counts of\n"
    "       the ratings of that side and of its opponent, from WhiteElo/BlackElo).\n"
    "       The start position itself is not stored: the engine never looks it up.\n"
    "       Games that cannot be read (an illegal or unclear move, a file cut inside a\n"
    "       game, a null move) are skipped, counted and reported on standard error;\n"
    "       so are games without a result (\"*\") and games from a set-up position.\n"
    "       Only the moves up to --max-ply are checked.\n"
    "  --max-ply N     store the positions after plies 1..N (default 30)\n"
    "  --min-games N   leave out positions reached by fewer than N games (default 1)\n"
    "  --min-elo R     skip a game unless both players are rated R or more; a game\n"
    "                  without ratings is then skipped too (default 0: keep all)\n"
    "  --memory MB     position buffer (default 512). Memory use stays near this\n"
    "                  whatever the input size; beyond it, sorted runs are spilled to\n"
    "                  temporary files in OUTDIR and merged at the end\n"
    "  --quiet         no progress lines, no report of skipped games\n"
    "\n"
    "show   Lists the book moves of a position with the statistics the engine prints\n"
    "       (\"move [share] : N=.. p% (W,D,L) Elo=.. Elo Perf=..\"), moves of weight 0\n"
    "       included. The position is the start position, a FEN (one argument, or the\n"
    "       FEN fields as several), or the start position followed by MOVES in SAN or\n"
    "       coordinates (e4 e5 Nf3 or e2e4 e7e5 g1f3). A FEN may be followed by\n"
    "       \"moves\" and moves.\n"
    "\n"
    "random COUNT OUT.pgn [--seed N] [--min-ply N]\n"
    "       Writes COUNT games of random legal moves, each at least --min-ply plies\n"
    "       long (default 80), in SAN with move numbers, ratings and a result: input\n"
    "       for timing \"book build\" and for checking the reader against other tools.\n";

// Usage errors exit with status 2, while a file that fails to read or write gives 1 (see construit
// and hasard_parties).
int erreur_usage(const char* texte) {
    std::fprintf(stderr, "talvor-tools book: %s (see 'talvor-tools book --help')\n", texte);
    return 2;
}

// True only when the word is non-empty, strtoll consumes all of it, and the value is at least min.
// For example, "30" with min 1 passes, "3x" fails on the trailing x, and "" fails on the empty
// test.
bool entier(const char* texte, long long min, long long& valeur) {
    char* fin;
    valeur = std::strtoll(texte, &fin, 10);
    return *texte && !*fin && valeur >= min;
}

// The first word that is not an option is the output directory, and every later one is a PGN file,
// "-" included. The counters are printed even when the build failed; the exit status alone tells
// the two cases apart.
int construit(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    OptionsConstruction o;
    bool muet = false;
    std::vector<std::string> fichiers;
    const char* sortie = nullptr;
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        long long v;
        bool valeur = i + 1 < argc;
        if (a == "--max-ply" || a == "--min-games" || a == "--min-elo" || a == "--memory") {
            // valeur is tested before ++i, so an option at the end of the line consumes nothing
            // and reports a bad value. --memory and --max-ply need at least 1, while --min-games
            // and --min-elo accept 0.
            if (!valeur || !entier(argv[++i], a == "--memory" || a == "--max-ply" ? 1 : 0, v))
                return erreur_usage(("bad value for " + a).c_str());
            // Each value is clamped before it is narrowed to its field's type, so a huge number
            // cannot wrap.
            if (a == "--max-ply") o.max_demi_coups = int(std::min<long long>(v, 1000000));
            if (a == "--min-games") o.min_parties = std::uint32_t(std::min<long long>(v, 0xFFFFFFFFll));
            if (a == "--min-elo") o.min_elo = int(std::min<long long>(v, 100000));
            // The count is in megabytes, turned into bytes by the shift: 512 becomes 512 << 20 =
            // 536870912. The clamp to 1 << 20 keeps the result at most 2^40.
            if (a == "--memory") o.memoire_octets = std::size_t(std::min<long long>(v, 1 << 20)) << 20;
        } else if (a == "--quiet") {
            muet = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return erreur_usage(("unknown option " + a).c_str());
        } else if (!sortie) {
            sortie = argv[i];
        } else {
            fichiers.push_back(a);
        }
    }
    if (!sortie || fichiers.empty()) return erreur_usage("an output directory and at least one PGN file are needed");
    std::error_code erreur;  // a missing output directory is made; a failure shows when writing
    std::filesystem::create_directories(sortie, erreur);
    o.progres = !muet;
    BilanConstruction b;
    // A null progress stream turns off progress lines and the report of skipped games under
    // --quiet.
    bool ok = construit_livre(fil.pos, sortie, fichiers, o, b, muet ? nullptr : stderr);
    std::printf("games read       %llu\n", (unsigned long long)b.parties_lues);
    std::printf("games kept       %llu\n", (unsigned long long)b.parties_gardees);
    std::printf("unreadable       %llu\n", (unsigned long long)b.illisibles);
    std::printf("without result   %llu\n", (unsigned long long)b.sans_resultat);
    std::printf("set-up position  %llu\n", (unsigned long long)b.autre_depart);
    std::printf("below min-elo    %llu\n", (unsigned long long)b.sous_elo);
    std::printf("positions        %llu\n", (unsigned long long)b.positions);
    std::printf("keys written     %llu\n", (unsigned long long)b.cles_ecrites);
    std::printf("keys below min   %llu\n", (unsigned long long)b.cles_ecartees);
    std::printf("spilled runs     %llu\n", (unsigned long long)b.fichiers_temporaires);
    // Both rates print 0 when the measured time is zero, so nothing is divided by zero.
    std::printf("time             %.2f s (%.0f games/s, %.1f MB/s)\n", b.secondes,
                b.secondes > 0 ? double(b.parties_lues) / b.secondes : 0.0,
                b.secondes > 0 ? double(b.octets_lus) / 1e6 / b.secondes : 0.0);
    if (!ok) std::fprintf(stderr, "talvor-tools book build: an input or output file failed\n");
    return ok ? 0 : 1;
}

// Sets the reader's position from the words after DIR; false with a message on failure.
bool position_demandee(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    std::string tout;
    // The words are joined with single spaces, so a FEN given as several arguments reads as one
    // line.
    for (int i = 0; i < argc; i++) tout += std::string(i ? " " : "") + argv[i];
    std::string coups = tout;
    // A '/' marks a FEN. The text before " moves" is the position and the text after it (m + 6
    // skips " moves") is the move list. Without " moves", substr takes the whole line as the FEN.
    if (tout.find('/') != std::string::npos) {
        std::size_t m = tout.find(" moves");
        std::string fen = tout.substr(0, m);
        coups = m == std::string::npos ? "" : tout.substr(m + 6);
        if (!pgn_position_fen(fil.pos, fen.c_str())) {
            std::fprintf(stderr, "talvor-tools book show: not a legal position: %s\n", fen.c_str());
            return false;
        }
    } else {
        pgn_position_depart(fil.pos);
        // Without a FEN the start position is used, and an optional leading "startpos" and "moves"
        // keyword are dropped. For example, "startpos moves e4" becomes " moves e4" and then "
        // e4".
        if (coups.rfind("startpos", 0) == 0) coups.erase(0, 8);
        if (coups.rfind(" moves", 0) == 0 || coups.rfind("moves", 0) == 0)
            coups.erase(0, coups.find("moves") + 5);
    }
    std::size_t i = 0;
    while (i < coups.size()) {
        while (i < coups.size() && coups[i] == ' ') i++;
        std::size_t d = i;
        while (i < coups.size() && coups[i] != ' ') i++;
        std::string mot = coups.substr(d, i - d);
        // A move number in front of a word is stripped by counting its digits and then skipping
        // the dots after them: "12...Nf3" gives k = 2, and the erase keeps "Nf3".
        std::size_t k = 0;
        while (k < mot.size() && mot[k] >= '0' && mot[k] <= '9') k++;
        if (k < mot.size() && mot[k] == '.') mot.erase(0, mot.find_first_not_of('.', k));
        // Words left empty or made only of digits and dots, such as a bare "12." or "3", are
        // skipped instead of being reported as moves.
        if (mot.empty() || mot.find_first_not_of("0123456789.") == std::string::npos) continue;
        // Coordinates are tried before SAN. The first word that resolves as neither stops the
        // walk, with the moves before it already played.
        Coup m = pgn_resout_coordonnees(fil.pos, mot.c_str());
        if (!m) m = pgn_resout_san(fil.pos, mot.c_str());
        if (!m) {
            std::fprintf(stderr, "talvor-tools book show: move %s cannot be played\n", mot.c_str());
            return false;
        }
        pgn_joue(fil.pos, m);
    }
    return true;
}

int montre(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    if (argc < 1) return erreur_usage("a book directory is needed");
    // On a directory that cannot be set the command exits 1, and its own message goes unprinted.
    if (!fixe_repertoire_bibliotheque(argv[0])) return 1;
    ouvre_bibliotheque();
    // A zero lookup count right after opening is read as no book at all, and the message names
    // Talvor.bib as missing or empty.
    if (recherches_depuis_livre == 0) {
        std::fprintf(stderr, "talvor-tools book show: no book in %s (Talvor.bib missing or empty)\n", argv[0]);
        return 1;
    }
    if (!position_demandee(argc - 1, argv + 1)) return 1;
    int camp = pgn_camp();
    // The root move list, where the engine's lookup expects it.
    static Coup legaux[COUPS_MAX_POSITION];
    int n = pgn_coups_legaux(fil.pos, legaux, COUPS_MAX_POSITION);
    // The n legal moves fill indices 0 to n-1 of the move stack, and ply 0's bounds are set to
    // that range before the candidates are looked up.
    for (int i = 0; i < n; i++) fil.pos.pile_coups[i] = legaux[i];
    fil.pos.debut_coups[0] = 0;
    fil.pos.debut_coups[1] = n;
    std::uint64_t cle = pgn_cle(fil.pos);
    std::printf("book      %s (%zu keys)\n", argv[0], nb_cles_bibliotheque);
    std::printf("key       %016llX, %s\n", (unsigned long long)cle,
                cherche_cle_bibliotheque(cle) >= 0 ? "in the book" : "not in the book");
    static CandidatLivre candidats[MAX_CANDIDATS];
    std::uint64_t total;
    int nb = cherche_candidats(fil.pos, camp, candidats, MAX_CANDIDATS, total);
    float somme = 0;
    // Each share in brackets is the move's weight over the sum of all listed weights. For example,
    // weights 3 and 1 print 75.0% and 25.0%. When every weight is 0, each share prints 0.0 instead
    // of dividing by zero.
    for (int i = 0; i < nb; i++) somme += candidats[i].poids;
    std::printf("%d book move%s, %llu games\n", nb, nb == 1 ? "" : "s", (unsigned long long)total);
    for (int i = 0; i < nb; i++) {
        char texte[8], ligne[TAILLE_LIGNE_STATISTIQUES];
        texte_coup(candidats[i].coup, texte);
        formate_statistiques(ligne, sizeof ligne, candidats[i].statistiques);
        std::printf("%-5s [%.1f%%] : %s", texte, somme > 0 ? 100.0f * candidats[i].poids / somme : 0.0f, ligne);
    }
    // The footnote explaining 0.0% shares is printed only when at least one move was listed.
    if (nb) std::printf("(0.0%%: played in 9%% of the games or fewer, or never won with; the engine skips it)\n");
    ferme_bibliotheque();
    return 0;
}

// The first plain word is the game count, which must be at least 1, and the second is the output
// file. A third plain word is an error. --seed and --min-ply accept 0.
int hasard_parties(int argc, char** argv) {
    long long nombre = 0, graine = 1, min_ply = 80;
    const char* sortie = nullptr;
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--seed" || a == "--min-ply") && i + 1 < argc) {
            if (!entier(argv[++i], 0, a == "--seed" ? graine : min_ply)) return erreur_usage("bad value");
        } else if (nombre == 0) {
            if (!entier(argv[i], 1, nombre)) return erreur_usage("bad game count");
        } else if (!sortie) {
            sortie = argv[i];
        } else {
            return erreur_usage("too many arguments");
        }
    }
    // A --min-ply above 400 is refused with the same message as a missing output file.
    if (!sortie || min_ply > 400) return erreur_usage("a game count and an output file are needed");
    // "-" writes to standard output, which is not closed afterwards.
    std::FILE* f = std::strcmp(sortie, "-") ? std::fopen(sortie, "wb") : stdout;
    if (!f) return erreur_usage("cannot write the output file");
    ecrit_parties_au_hasard(f, nombre, std::uint64_t(graine), int(min_ply));
    // The exit status is 1 when fclose fails, which is where a write error buffered until the
    // close shows up.
    return f == stdout || std::fclose(f) == 0 ? 0 : 1;
}

int execute(int argc, char** argv) {
    if (argc < 1) return erreur_usage("build or show?");
    // The key and board tables are set up before any subcommand uses the reader's position.
    init_cles();
    init_tables();
    init_numeros_diagonales();
    if (!std::strcmp(argv[0], "build")) return construit(argc - 1, argv + 1);
    if (!std::strcmp(argv[0], "show")) return montre(argc - 1, argv + 1);
    if (!std::strcmp(argv[0], "random")) return hasard_parties(argc - 1, argv + 1);
    return erreur_usage("build, show or random?");
}

const CommandeOutil commande{"book", "build an opening book from PGN games, or show a position's book moves", AIDE,
                             execute};
// Registering at static initialisation makes "book" known to the command table.
const EnregistreCommande enregistrement(commande);

}  // namespace
