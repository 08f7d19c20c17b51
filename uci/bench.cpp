// bench: the search's signature. A fixed set of positions, each searched to a fixed
// depth from cleared tables; the total node count must be the same on every run and
// every machine, and changes only when the search does. Both programs run it:
// "talvor-tools bench" for people, "talvor bench" for testing frameworks (OpenBench
// builds an engine and checks its bench before it plays games with it).
#include "uci/bench.h"

#include "tablebases/syzygy.h"

#include "board/echiquier.h"
#include "platform/interface.h"
#include "platform/plateforme.h"
#include "search/crochets.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "book/bibliotheque.h"
#include "uci/demarrage.h"
#include "uci/options.h"
#include "uci/etat_moteur.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// Openings, middlegames of every kind, tactical positions and endgames.
const char* const positions_bench[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2Q1RK1 w - - 0 10",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/2R2RK1 w - - 0 12",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1"
};

constexpr std::int64_t HASH_BENCH = std::int64_t(16) << 20;

// From a cleared state: empty tables and history, no earlier mate, no book.
std::int64_t cherche_position(const char* fen, int profondeur) {
    Recherche& r = etat_moteur().recherche;
    Fil& fil = etat_moteur().fil;
    init_echiquier(&partie, position_depart, 0);
    lit_epd(fen);
    restaure_echiquier(&partie);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    prepare_profondeur_fixe(r, fil, profondeur);
    SortieMuette muette;
    cherche_meilleur_coup(r, fil, partie);
    r.aides.attend();
    return noeuds_total(fil);
}

}  // namespace

int lance_bench(int profondeur, int fils, const char* syzygy) {
    initialise_programme();
    etat_moteur().recherche.crochets = Crochets{};
    alloue_hash(HASH_BENCH);
    etat_moteur().recherche.aides.fixe_nombre(fils);
    if (syzygy) {
        const BilanTables bilan = init_syzygy(syzygy);
        dit_bilan_tables(bilan);
        if (bilan.pieces_max == 0) return 1;
    }

    const int n = sizeof positions_bench / sizeof positions_bench[0];
    std::int64_t total = 0;
    const std::int64_t debut = millisecondes_horloge();
    for (int i = 0; i < n; i++) {
        const std::int64_t noeuds_position = cherche_position(positions_bench[i], profondeur);
        total += noeuds_position;
        std::printf("Position %2d/%d: %10" PRId64 " nodes  %s\n", i + 1, n, noeuds_position, positions_bench[i]);
        std::fflush(stdout);
    }
    std::int64_t duree = millisecondes_horloge() - debut;
    if (duree < 1) duree = 1;
    std::printf("\n===========================\n");
    std::printf("Total time (ms) : %lld\n", static_cast<long long>(duree));
    std::printf("Nodes searched: %" PRId64 "\n", total);
    const long long nps = static_cast<long long>(total * 1000LL / duree);
    std::printf("Nodes/second: %lld\n", nps);
    // Last, the line OpenBench reads: "N nodes M nps", as Ethereal prints it.
    std::printf("%" PRId64 " nodes %lld nps\n", total, nps);
    return 0;
}
