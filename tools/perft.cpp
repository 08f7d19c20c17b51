// talvor-tools perft / divide: legal leaf counts from the engine's own generators,
// make/unmake and legality test, to check them against published counts.
#include "tools/commandes.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/legalite.h"
#include "board/texte_coup.h"
#include "platform/plateforme.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Largest DEPTH lit_profondeur accepts, as the help text states.
constexpr int PROFONDEUR_MAX = 20;

// Each generated move is judged legal without being made; the last ply's legal moves
// are counted, not played.
std::uint64_t perft(int camp, int ply, int profondeur) {
    // This ply's moves are read from pile_coups, from debut_coups[ply] up to the end that
    // genere_coups returns.
    FilEvaluation& fil = position_moteur();
    const int debut = fil.pos.debut_coups[ply], fin = genere_coups(fil.pos, camp, ply);
    // Legality data is prepared once per node, before any move is made, so every coup_legal test
    // below sees the unchanged position.
    const Legalite legalite = prepare_legalite(fil.pos, camp);
    std::uint64_t feuilles = 0;
    // At depth 1 each legal move is one leaf: adding coup_legal's result counts them without
    // making them, e.g. 20 from the start position.
    if (profondeur == 1) {
        for (int i = debut; i < fin; i++) feuilles += coup_legal(fil.pos, camp, legalite, fil.pos.pile_coups[i]);
        return feuilles;
    }
    for (int i = debut; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        if (!coup_legal(fil.pos, camp, legalite, m)) continue;
        // Make the move, count its subtree with the other side to move one ply deeper, then unmake
        // it so the next sibling starts from the same position.
        joue_coup(fil.pos, camp, ply, m);
        feuilles += perft(camp ^ 1, ply + 1, profondeur - 1);
        dejoue_coup(fil.pos, camp, ply, m);
    }
    return feuilles;
}

// Sets up the start position, or the FEN made of the remaining arguments.
bool prepare_position(int argc, char** argv) {
    // Keys and tables are set up before any position is read; the remaining words are joined with
    // single blanks, so a FEN given as several arguments reads as one.
    FilEvaluation& fil = position_moteur();
    init_cles();
    init_tables();
    init_numeros_diagonales();
    init_echiquier(&partie, position_depart, BLANC);
    if (argc > 0) {
        std::string fen;
        for (int i = 0; i < argc; i++) {
            if (i) fen += ' ';
            fen += argv[i];
        }
        if (!lit_epd(fen.c_str())) {
            std::fprintf(stderr, "not a playable position: %s\n", fen.c_str());
            return false;
        }
        // Only a FEN needs restoring; in both cases charge_position then loads partie into the
        // engine's search position.
        restaure_echiquier(&partie);
    }
    charge_position(fil.pos, &partie);
    // The root ply's moves start at the bottom of the move pile.
    fil.pos.debut_coups[0] = 0;
    std::printf("position %s\n", ecrit_fen(&partie));
    return true;
}

// Returns 0 for a missing argument, trailing characters such as "5x", or a value outside
// 1..PROFONDEUR_MAX; 0 is the error value.
int lit_profondeur(int argc, char** argv) {
    if (argc < 1) return 0;
    char* fin;
    long p = std::strtol(argv[0], &fin, 10);
    return *fin == 0 && p >= 1 && p <= PROFONDEUR_MAX ? int(p) : 0;
}

// Under 1 ms the rate is nodes*1000 rather than a division by zero; e.g. 197281 nodes in 50 ms
// gives 3945620 nps.
void resultat(std::uint64_t noeuds, std::int64_t debut) {
    std::int64_t ms = millisecondes_horloge() - debut;
    std::printf("nodes %" PRIu64 "\nms %" PRId64 "\nnps %" PRIu64 "\n", noeuds, ms,
                ms > 0 ? noeuds * 1000 / std::uint64_t(ms) : noeuds * 1000);
}

// argv[0] is the depth and the rest is the FEN. perft counts the whole tree in one call; divide
// walks the root here so it can print one count per move.
int commande(int argc, char** argv, bool detail) {
    FilEvaluation& fil = position_moteur();
    int profondeur = lit_profondeur(argc, argv);
    if (!profondeur) {
        std::fprintf(stderr, "%s: DEPTH must be a number from 1 to %d (see --help)\n", detail ? "divide" : "perft",
                     PROFONDEUR_MAX);
        return 1;
    }
    if (!prepare_position(argc - 1, argv + 1)) return 1;
    // The side to move comes from partie after setup, so a FEN with "b" starts with Black.
    const int camp = partie.courante.trait;
    std::int64_t debut = millisecondes_horloge();
    std::uint64_t total = 0;
    if (!detail) {
        total = perft(camp, 0, profondeur);
    } else {
        // At the root, divide makes every generated move and keeps it when the mover's king is not
        // attacked, while perft tests each move with coup_legal.
        const int fin = genere_coups(fil.pos, camp, 0);
        for (int i = 0; i < fin; i++) {
            const Coup m = fil.pos.pile_coups[i];
            joue_coup(fil.pos, camp, 0, m);
            if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
                // At depth 1 the root move itself is the single leaf; deeper, its subtree starts
                // at ply 1 with the other side to move.
                std::uint64_t n = profondeur == 1 ? 1 : perft(camp ^ 1, 1, profondeur - 1);
                char texte[8];
                std::printf("%s: %" PRIu64 "\n", texte_coup(m, texte), n);
                total += n;
            }
            // Unmade whether it was kept or not, since it was made either way.
            dejoue_coup(fil.pos, camp, 0, m);
        }
    }
    resultat(total, debut);
    return 0;
}

int execute_perft(int argc, char** argv) { return commande(argc, argv, false); }
int execute_divide(int argc, char** argv) { return commande(argc, argv, true); }

// Help text and handler for perft; enregistre_perft adds them to the command registry.
const CommandeOutil outil_perft = {
    "perft", "count the legal move paths of a given depth",
    "Usage: talvor-tools perft DEPTH [FEN]\n"
    "\n"
    "Counts the leaves of the legal move tree of DEPTH plies (1 to 20) from the\n"
    "start position, or from FEN (placement, side, castling, en passant; move\n"
    "counters are ignored; the FEN may be one argument or several words).\n"
    "Moves come from the engine's own generators; each is made, kept when the\n"
    "mover's king is not attacked, and unmade. The last ply is counted without\n"
    "being searched further.\n"
    "\n"
    "Prints the position it counted (FEN without en passant), then\n"
    "  nodes N    the number of leaves\n"
    "  ms T       the time of the count in milliseconds\n"
    "  nps R      leaves per second\n"
    "\n"
    "A FEN that does not describe a playable position (a king missing, the side\n"
    "not to move in check, ...) is refused with status 1.\n"
    "\n"
    "Example: talvor-tools perft 5 \"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\"\n",
    execute_perft};

const CommandeOutil outil_divide = {
    "divide", "perft split by root move",
    "Usage: talvor-tools divide DEPTH [FEN]\n"
    "\n"
    "Like perft, but prints one line per legal root move, in generation order,\n"
    "with the leaves below it (\"e2e4: 9771\"), then the totals:\n"
    "  nodes N, ms T, nps R as for perft.\n"
    "The lines compare directly with Stockfish's \"go perft DEPTH\" to find the\n"
    "move under which two counts differ.\n"
    "\n"
    "Example: talvor-tools divide 3 \"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -\"\n",
    execute_divide};

// Built at namespace scope, these add both commands to the talvor-tools registry before main runs.
const EnregistreCommande enregistre_perft(outil_perft);
const EnregistreCommande enregistre_divide(outil_divide);

}  // namespace
