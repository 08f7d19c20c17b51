// talvor-tools tb: what the Syzygy tables say of a position and of each legal move,
// read the way the engine reads them (the search position's sets for WDL, as the
// search probes; the DTZ as the root ranks), to check a position by hand or against
// another prober.
#include "tools/commandes.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "book/san.h"
#include "eval/evaluation.h"
#include "tablebases/syzygy.h"
#include "uci/demarrage.h"
#include "uci/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Maps a WDL code to its printed name; any value not listed prints "unknown".
const char* nom_wdl(int wdl) {
    switch (wdl) {
    case TB_GAIN: return "win";
    case TB_GAIN_MAUDIT: return "cursed-win";
    case TB_NULLE: return "draw";
    case TB_PERTE_SAUVEE: return "blessed-loss";
    case TB_PERTE: return "loss";
    default: return "unknown";
    }
}

// Declared ahead so that execute can call it.
int decrit(const char* fen);

// Words other than --path DIRS or --path=DIRS are joined with blanks into the FEN, so an unquoted
// FEN works. A later --path replaces an earlier one, and a --path with no word after it becomes
// part of the FEN.
int execute(int argc, char** argv) {
    std::string fen, chemins;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--path") && i + 1 < argc) {
            chemins = argv[++i];
        } else if (!std::strncmp(argv[i], "--path=", 7)) {
            chemins = argv[i] + 7;
        } else {
            if (!fen.empty()) fen += ' ';
            fen += argv[i];
        }
    }
    if (fen.empty() || chemins.empty()) {
        std::fprintf(stderr, "tb: a FEN and --path DIRS are needed (see --help)\n");
        return 1;
    }
    init_cles();
    init_tables();
    init_numeros_diagonales();
    init_echiquier(&partie, position_depart, BLANC);
    // The tables are loaded once, before either mode; when none are found (pieces_max 0) the
    // status is 1.
    const BilanTables bilan = init_syzygy(chemins.c_str());
    dit_bilan_tables(bilan);
    if (bilan.pieces_max == 0) return 1;
    // Flushed so the table summary comes before any answer when the output is piped.
    std::fflush(stdout);
    // A FEN of exactly "-" selects one FEN per line from standard input.
    if (fen != "-") return decrit(fen.c_str());
    // One FEN a line from standard input, each answer after a line "fen FEN".
    char ligne[512];
    int statut = 0;
    while (std::fgets(ligne, sizeof ligne, stdin)) {
        // The line is cut at its first CR or LF, and blank lines are skipped without output.
        ligne[std::strcspn(ligne, "\r\n")] = 0;
        if (!ligne[0]) continue;
        std::printf("fen %s\n", ligne);
        // The status is the worst over all lines: 2 if any root was not covered, otherwise 1 if
        // any FEN was refused.
        statut = std::max(statut, decrit(ligne));
        std::fflush(stdout);
    }
    return statut;
}

int decrit(const char* fen) {
    FilEvaluation& fil = position_moteur();
    // A refused FEN is reported on one line with status 1; in the standard-input mode the next
    // line is still read.
    if (!pgn_position_fen(fil.pos, fen)) {
        std::printf("error not a position the engine can search from\n");
        return 1;
    }
    const int camp = pgn_camp();
    // The root is probed as the search sees it at ply 0, with the side from pgn_camp.
    const PositionSyzygy racine = position_syzygy_recherche(fil.pos, camp, 0);
    int wdl = sonde_wdl(racine), wdl_dtz = TB_ECHEC, dtz = 0;
    const bool avec_dtz = sonde_dtz(racine, wdl_dtz, dtz);
    std::printf("wdl %s\n", nom_wdl(wdl));
    if (avec_dtz)
        std::printf("dtz %d\n", dtz);
    else
        std::printf("dtz unknown\n");

    // Each legal move: the result for the side that plays it, and the DTZ after it
    // (for the other side).
    Coup coups[256];
    const int n = pgn_coups_legaux(fil.pos, coups, 256);
    for (int i = 0; i < n; i++) {
        const Coup m = coups[i];
        // SAN is worked out before the move is made, since it describes the move from the root
        // position.
        const std::string san = pgn_san(fil.pos, m);
        // Each move is made at ply 0 and probed from the opponent's side at ply 1, then unmade
        // before the next, so every move is judged from the same root.
        joue_coup(fil.pos, camp, 0, m);
        const PositionSyzygy apres = position_syzygy_recherche(fil.pos, camp ^ 1, 1);
        const int w = sonde_wdl(apres);
        int w2 = 0, d = 0;
        const bool ok = sonde_dtz(apres, w2, d);
        dejoue_coup(fil.pos, camp, 0, m);
        char texte[8];
        // The probe answers for the opponent, who is now to move; negating it gives the mover's
        // result, so the opponent's loss prints as a win. TB_ECHEC is passed through unnegated.
        std::printf("move %s %s %s", texte_coup(m, texte), san.c_str(), nom_wdl(w == TB_ECHEC ? w : -w));
        if (ok)
            std::printf(" dtz-after %d\n", d);
        else
            std::printf(" dtz-after unknown\n");
    }
    // Status 2 depends only on the root's WDL probe; failed probes after a move do not change it.
    return wdl == TB_ECHEC ? 2 : 0;
}

}  // namespace

// Help text and handler for tb; enregistre_tb adds them to the registry at static initialisation.
static const CommandeOutil commande_tb = {
    "tb", "what the Syzygy tables say of a position and of each move",
    "Usage: talvor-tools tb FEN --path DIRS\n"
    "       talvor-tools tb - --path DIRS < FENS   (one FEN a line; each answer after\n"
    "                                            a line \"fen FEN\")\n\n"
    "Probes the Syzygy tables of DIRS (folders separated by ':', ';' on Windows) for the\n"
    "position FEN and prints:\n"
    "  wdl RESULT         win, cursed-win, draw, blessed-loss, loss or unknown, for the\n"
    "                     side to move (a cursed win is a win drawn by the fifty-move rule)\n"
    "  dtz N              plies to the next capture or pawn move on the best path,\n"
    "                     negative when losing, 0 in a draw\n"
    "  move UCI SAN RESULT dtz-after N\n"
    "                     for each legal move: the result for the side that plays it, and\n"
    "                     the DTZ of the position after it, for the other side\n"
    "Exit status 0, 1 for bad arguments or no tables, 2 when the tables do not cover the\n"
    "position.\n",
    execute};
static const EnregistreCommande enregistre_tb(commande_tb);
