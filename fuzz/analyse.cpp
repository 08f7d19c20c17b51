// PGN text as arbitrary bytes, through the game review of "talvor-tools analyse": each
// game read is searched a few nodes a position, judged, and written as PGN and HTML.
#include <memory>
#include <vector>

#include "book/pgn.h"
#include "fuzz/harnais.h"
#include "tools/analyse_moteur.h"
#include "tools/analyse_revue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    // Inputs are capped at 16 KiB; the first byte sets the node budget, 16 to 79: a byte of 100
    // gives 16 + 100 % 64 = 52 nodes.
    if (taille < 1 || taille > 1 << 14) return 0;
    harnais::etat_initial();
    ReglagesMoteur reglages;
    reglages.noeuds = 16 + donnees[0] % 64;
    regle_effort(reglages);
    harnais::ecrit_fichier("entree.pgn", donnees + 1, taille - 1);
    // Made once, on the first input, and reused by every later one.
    static const std::unique_ptr<PositionRecherche> pos = std::make_unique<PositionRecherche>();
    LecteurPgn lecteur;
    if (!ouvre_pgn(lecteur, "entree.pgn")) return 0;
    lecteur.garde_tags = true;
    constexpr int PLIS = 40;
    PartiePgn p;
    for (int numero = 1; numero <= 3 && lit_partie_pgn(*pos, lecteur, p, PLIS); numero++) {
        // An unreadable game is still reviewed when its error starts with "move ", otherwise it is
        // skipped.
        if (!p.lisible && p.erreur.rfind("move ", 0) != 0) continue;
        PartieRevue revue;
        prepare_revue(*pos, p, numero, PLIS, revue);
        nouvelle_partie_moteur();
        std::vector<Coup> coups;
        for (const CoupRevu& c : revue.coups) coups.push_back(c.coup);
        for (std::size_t i = 0; i < revue.positions.size(); i++) {
            // Position i is searched from the game's FEN and full move list, given its index.
            revue.positions[i].r = cherche_position_partie(revue.fen, coups, static_cast<int>(i), revue.echecs960);
            revue.positions[i].cherchee = true;
        }
        juge_revue(*pos, revue);
        // An empty annotated PGN or HTML page aborts, so the fuzzer reports it as a crash.
        if (pgn_annote(revue).empty() || page_html(revue, "fuzz").empty()) std::abort();
    }
    ferme_pgn(lecteur);
    return 0;
}
