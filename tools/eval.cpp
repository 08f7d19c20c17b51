// talvor-tools eval: the static evaluation of a position, term by term, and the
// speed of the evaluation on a fixed set of positions.
#include "tools/commandes.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "eval/finale.h"
#include "eval/pieces.h"
#include "eval/pions.h"
#include "eval/tables_position.h"
#include "platform/plateforme.h"
#include "search/hash.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const AIDE =
    "Usage: talvor-tools eval [FEN]\n"
    "       talvor-tools eval --speed [--rounds N]\n"
    "\n"
    "Without --speed: sets up the start position, or the FEN given (placement, side,\n"
    "castling, en passant; the rest of the line is ignored), runs the root\n"
    "preparation the engine runs before every search, and prints the static score\n"
    "for the side to move with its breakdown, every term from White's point of view:\n"
    "material and minor-piece imbalance, pawn structure, passed pawns, outside\n"
    "passers, castling and development, king safety, each piece, bishops, tempo and\n"
    "the endgame flags. The score is the one the engine's evaluation returns with a\n"
    "window no lazy exit can leave; the breakdown is checked against it.\n"
    "Options: --ply N  evaluates as if N plies had been played in the game (the\n"
    "                  phase depends on it; default 0).\n"
    "\n"
    "With --speed: walks every legal two-move sequence from a fixed set of positions\n"
    "and evaluates each leaf, N rounds (default 100), three times over, keeping the\n"
    "fastest run of each kind. Reports evaluations per second\n"
    "with a full window and with a narrow window around the root score, against the\n"
    "cost of the walk alone, and the share of evaluations that the two lazy exits\n"
    "and the two pawn caches (last result, pawn table) save.\n";

// These eight FENs give only placement, side, castling and en passant. mesure uses them; a single
// position given on the command line never does.
const char* const POSITIONS_FIXES[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "2r2rk1/1p1q1ppp/p2p1n2/3Pp3/4P3/1P3N2/P1Q2PPP/2R2RK1 b - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/5pk1/6p1/3B4/8/6P1/5PK1/2b5 w - -",
    "6k1/5ppp/8/8/8/8/1P3PPP/3R2K1 w - -",
};

// The static flag makes a repeated call do nothing, so the tables and the smallest hash table are
// set up once per process.
void initialise_moteur() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    init_cles();
    init_tables();
    init_numeros_diagonales();
    init_pions_exterieurs();
    alloue_hash(OCTETS_HASH_MIN);
}

// The root of a search: the position loaded for the side to move, prepared.
void prepare_racine(const char* fen, int plies) {
    // The game board is reset to the start position with White to move, and it is replaced only
    // when a non-empty FEN is given. The board is then copied into the thread's position.
    FilEvaluation& fil = position_moteur();
    init_echiquier(&partie, position_depart, BLANC);
    if (fen && *fen) {
        lit_epd(fen);
        restaure_echiquier(&partie);
    }
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    // The ply count is set before prepare_evaluation, since the phase depends on it.
    fil.pos.indice_historique = plies;
    fil.eval.marge_paresseuse = MARGE_PARESSEUSE_INITIALE;
    prepare_evaluation(fil);
    // Clearing the pawn table keeps pawn scores cached for an earlier root from being reused here,
    // which matters when mesure prepares one root after another.
    efface_hash_pions(fil);
    // Move generation at ply 0 starts at the bottom of the move stack; feuilles reads
    // debut_coups[0] for its first ply.
    fil.pos.debut_coups[0] = 0;
}

// Any phase that is neither OUVERTURE nor MILIEU is named "endgame".
const char* nom_phase(int phase) {
    return phase == OUVERTURE ? "opening" : phase == MILIEU ? "middle game" : "endgame";
}

// The name is left-aligned in 28 columns and the value is signed in 6, so the term lines line up.
void ligne(const char* nom, int valeur) { std::printf("  %-28s %+6d\n", nom, valeur); }

// Walks the 64 squares, skipping empty squares and pawns. The king falls to the default branch.
// Black's values are negated so every line is from White's side. Square s prints as file 'a' + (s
// & 7) and rank '1' + (s >> 3), so s = 12 is e2. These lines are detail only and are not added to
// any sum.
void detail_pieces(int ply) {
    FilEvaluation& fil = position_moteur();
    // Indexed by piece type; index 0 is a blank so that the types index the letters directly.
    static const char lettres[] = " PNBRQK";
    for (int s = 0; s < 64; s++) {
        int p = fil.pos.plateau[s];
        if (p == 0 || p == PION || p == -PION) continue;
        int c = p > 0 ? BLANC : NOIR, t = p > 0 ? p : -p, v = 0;
        switch (t) {
            case CAVALIER: v = evaluation_cavalier(fil, s, c); break;
            case FOU: v = evaluation_fou(fil, s, c); break;
            case TOUR: v = evaluation_tour(fil, s, c); break;
            case DAME: v = evaluation_dame(fil, s, c); break;
            default: v = evaluation_roi(fil, s, c, ply); break;
        }
        char nom[32];
        std::snprintf(nom, sizeof nom, "    %s %c%c%c", c == BLANC ? "White" : "Black", lettres[t], 'a' + (s & 7),
                      '1' + (s >> 3));
        ligne(nom, c == BLANC ? v : -v);
    }
}

// The driver's terms one by one, in its order, without the lazy exits.
int rapport(int camp) {
    FilEvaluation& fil = position_moteur();
    // Ply 0: the terms are evaluated as at the root of a search.
    const int ply = 0;
    int mat = fil.pos.materiel_blanc - fil.pos.materiel_noir;
    std::printf("position %s %s\n", ecrit_fen(&partie), camp == BLANC ? "(White to move)" : "(Black to move)");
    std::printf("phase    %s (%d plies played)\n", nom_phase(fil.racine_eval.phase_jeu), fil.pos.indice_historique);
    std::printf("terms, from White's point of view:\n");
    // An insufficient-material position returns 0 at once, before any term is printed.
    if (materiel_insuffisant(fil.pos)) {
        std::printf("  insufficient material: a dead draw\n");
        return 0;
    }
    // A queen counts as two heavy units: two rooks and a queen give 4.
    int min_b = compte_bits(fil.pos.pieces[BLANC][CAVALIER] | fil.pos.pieces[BLANC][FOU]),
        min_n = compte_bits(fil.pos.pieces[NOIR][CAVALIER] | fil.pos.pieces[NOIR][FOU]);
    int lourds_b = compte_bits(fil.pos.pieces[BLANC][TOUR]) + 2 * compte_bits(fil.pos.pieces[BLANC][DAME]);
    int lourds_n = compte_bits(fil.pos.pieces[NOIR][TOUR]) + 2 * compte_bits(fil.pos.pieces[NOIR][DAME]);
    int deseq = desequilibre(min_b, min_n, lourds_b, lourds_n);
    DrapeauxFinale d;
    // The endgame flags are computed only in the endgame with no rooks or queens and at most two
    // minors in all. They are read only in the endgame branch below.
    if (fil.racine_eval.phase_jeu == FINALE && lourds_b == 0 && lourds_n == 0 && min_b + min_n <= 2) drapeaux_finale(fil, d);
    ligne("material", mat);
    ligne("minor-piece imbalance", deseq);
    int m = mat + deseq;

    int structure = score_pions(fil);
    // The passed-pawn term is scored only when the pawn information, read after score_pions has
    // run for this position, shows a passer for either side.
    int passes = (fil.cache_pions.info_pions.passes_blancs | fil.cache_pions.info_pions.passes_noirs)
                     ? evaluation_pions_passes(fil)
                     : 0;
    int exterieurs = bonus_pions_exterieurs(fil);
    ligne("pawn structure", structure);
    ligne("passed pawns", passes);
    ligne("outside passers", exterieurs);
    int roque = fil.racine_eval.phase_jeu != FINALE ? termes_roque(fil, ply) : 0;
    ligne("castling and development", roque);
    int danger = 0, abri = 0;
    // King danger and shelter count only when both sides have more than 12 units. Otherwise the
    // danger counters are zeroed, so the line printed below shows 0 and not a value left from an
    // earlier evaluation.
    if (fil.pos.unites_blanc > 12 && fil.pos.unites_noir > 12) {
        // The king danger term is counted twice in the sum.
        danger = 2 * evaluation_danger_roi(fil);
        abri = securite_roi(fil);
    } else {
        fil.eval.danger_roi_blanc = fil.eval.danger_roi_noir = 0;
    }
    ligne("king danger", danger);
    ligne("king shelter and attacks", abri);
    std::printf("    (king danger White %d, Black %d)\n", fil.eval.danger_roi_blanc, fil.eval.danger_roi_noir);
    int p = structure + passes + exterieurs + roque + danger + abri;
    int r;
    // In the endgame the material and imbalance sum m decides the flags. The score drops to 0 when
    // the side ahead may not win, and it is halved with an arithmetic shift when the bishops stand
    // on one colour: 80 gives 40, while -81 gives -41.
    if (fil.racine_eval.phase_jeu == FINALE) {
        int finale = evaluation_finale(fil);
        ligne("pieces (endgame)", finale);
        p += finale;
        r = m + p;
        std::printf("endgame flags: White %s, Black %s%s\n", d.blanc_peut_gagner ? "may win" : "may not win",
                    d.noir_peut_gagner ? "may win" : "may not win",
                    d.fous_meme_couleur ? ", bishops on one colour (score halved)" : "");
        if ((!d.blanc_peut_gagner && m > 0) || (!d.noir_peut_gagner && m < 0)) r = 0;
        if (d.fous_meme_couleur) r >>= 1;
    } else {
        int pieces = termes_pieces(fil, ply);
        ligne("pieces", pieces);
        detail_pieces(ply);
        int fous = termes_fous(fil);
        ligne("bishops (pair, bad bishop)", fous);
        // Outside the endgame the side to move gets a tempo of 5, written from White's side as +5
        // or -5.
        int tempo = camp == BLANC ? 5 : -5;
        ligne("tempo", tempo);
        std::printf("endgame flags: not used outside the endgame\n");
        p += pieces + fous + tempo;
        r = m + p;
    }
    std::printf("positional sum %+d, piece-square sum at the root %+d\n", p, fil.racine_eval.position_racine);
    // The sum is turned to the side to move's point of view, as evaluation() returns it, so that
    // the two can be compared.
    return camp == BLANC ? r : -r;
}

// Every word other than "--ply N" becomes part of the FEN. A ply count outside 0 to 511, or one
// that is not a number, is taken as 0.
int evalue_position(int argc, char** argv) {
    FilEvaluation& fil = position_moteur();
    std::string fen;
    int plies = 0;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--ply") && i + 1 < argc) {
            plies = std::atoi(argv[++i]);
            if (plies < 0 || plies > 511) plies = 0;
            continue;
        }
        if (!fen.empty()) fen += ' ';
        fen += argv[i];
    }
    initialise_moteur();
    prepare_racine(fen.c_str(), plies);
    // Only the placement field is checked: the FEN written back from the board must start with the
    // given placement and a space. For example, an unplayable line leaves the start position,
    // whose "rnbqkbnr/..." differs, and the command exits 1. The side to move and castling fields
    // are not compared.
    if (!fen.empty()) {
        // The board falls back to the start position on a line it cannot play.
        const char* lu = ecrit_fen(&partie);
        std::size_t n = fen.find(' ');
        if (n == std::string::npos) n = fen.size();
        if (std::strncmp(lu, fen.c_str(), n) != 0 || lu[n] != ' ') {
            std::fprintf(stderr, "talvor-tools eval: not a playable position: %s\n", fen.c_str());
            return 1;
        }
    }
    int camp = partie.courante.trait;
    int detail = rapport(camp);
    // The window of -30001 to 30001 is the one the help says no lazy exit can leave. Exit status 1
    // means the breakdown disagrees with the score.
    int score = evaluation(fil, camp, -30001, 30001, 0);
    std::printf("score for the side to move: %+d\n", score);
    if (detail != score) {
        std::printf("breakdown gives %+d: it does not match the evaluation\n", detail);
        return 1;
    }
    return 0;
}

// ---- Speed ----

struct Mesure {
    // Leaves walked, including in walk-only mode.
    std::int64_t feuilles = 0;
    // evaluations is 0 in walk-only mode. completes and rapides sum the evaluation's own counters.
    std::int64_t evaluations = 0, completes = 0, rapides = 0;
    // These three sum the pawn cache counters: pawn scores asked, last results reused, and pawn
    // table hits.
    std::int64_t appels = 0, reprises = 0, succes = 0;
    std::int64_t ms = 0;
};

enum Mode { PARCOURS_SEUL, FENETRE_LARGE, FENETRE_ETROITE };

std::int64_t somme_controle = 0;  // keeps the evaluations from being optimised away

// A depth-first walk over generated moves, from debut_coups[ply] to the index genere_coups
// returns. A move is legal when, once played, the mover's king is not attacked. Every move is
// unmade, legal or not. At depth 1, each legal move is a leaf evaluated for the side then to move.
void feuilles(int camp, int ply, int profondeur, Mode mode, int score_racine, std::int64_t& n) {
    FilEvaluation& fil = position_moteur();
    int debut = fil.pos.debut_coups[ply], fin = genere_coups(fil.pos, camp, ply);
    for (int i = debut; i < fin; i++) {
        Coup m = fil.pos.pile_coups[i];
        joue_coup(fil.pos, camp, ply, m);
        if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
            if (profondeur > 1) {
                feuilles(camp ^ 1, ply + 1, profondeur - 1, mode, score_racine, n);
            } else {
                n++;
                int autre = camp ^ 1;  // side to move at the leaf
                if (mode == FENETRE_LARGE) somme_controle += evaluation(fil, autre, -30001, 30001, ply + 1);
                else if (mode == FENETRE_ETROITE) {
                    // The narrow window is centred on the root score, negated when the leaf's side
                    // is not camp_programme. For example, a root score of 30 gives the other side
                    // a window of -80 to 20.
                    int centre = autre == fil.pos.camp_programme ? score_racine : -score_racine;
                    somme_controle += evaluation(fil, autre, centre - 50, centre + 50, ply + 1);
                }
            }
        }
        dejoue_coup(fil.pos, camp, ply, m);
    }
}

// For each round and fixed position, the root is prepared and the counters are zeroed twice:
// before the root evaluation, then again after it, so that the root's own call is not counted. The
// timing includes root preparation.
Mesure mesure(Mode mode, int tours) {
    FilEvaluation& fil = position_moteur();
    Mesure r;
    std::int64_t debut = millisecondes_horloge();
    for (int t = 0; t < tours; t++)
        for (const char* fen : POSITIONS_FIXES) {
            prepare_racine(fen, 0);
            fil.eval.compteur_evaluations = fil.eval.sorties_rapides = 0;
            fil.cache_pions.appels_pions = fil.cache_pions.reprises_pions = fil.cache_pions.succes_table_pions = 0;
            int camp = partie.courante.trait;
            int racine = evaluation(fil, camp, -30001, 30001, 0);
            fil.eval.compteur_evaluations = fil.eval.sorties_rapides = 0;
            fil.cache_pions.appels_pions = fil.cache_pions.reprises_pions = fil.cache_pions.succes_table_pions = 0;
            std::int64_t n = 0;
            feuilles(camp, 0, 2, mode, racine, n);
            r.feuilles += n;
            if (mode != PARCOURS_SEUL) r.evaluations += n;
            r.completes += fil.eval.compteur_evaluations;
            r.rapides += fil.eval.sorties_rapides;
            r.appels += fil.cache_pions.appels_pions;
            r.reprises += fil.cache_pions.reprises_pions;
            r.succes += fil.cache_pions.succes_table_pions;
        }
    r.ms = millisecondes_horloge() - debut;
    // The time is floored at 1 ms so the rates computed from it never divide by zero.
    if (r.ms < 1) r.ms = 1;
    return r;
}

// Returns 0 when the total is 0, as with the walk-only run's evaluations.
double pour_cent(std::int64_t a, std::int64_t b) { return b ? 100.0 * double(a) / double(b) : 0.0; }

int vitesse(int argc, char** argv) {
    int tours = 100;
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) tours = std::atoi(argv[++i]);
    // A missing, zero or non-numeric --rounds value becomes 1.
    if (tours < 1) tours = 1;
    initialise_moteur();
    // The machine may be shared: measure the three modes in turn, three times,
    // and keep the fastest run of each.
    Mesure seul, large, etroite;
    // Each trial runs the three modes one after another. The first trial seeds all three results,
    // and later trials replace a result only when they are faster.
    for (int essai = 0; essai < 3; essai++) {
        Mesure a = mesure(PARCOURS_SEUL, tours), b = mesure(FENETRE_LARGE, tours), c = mesure(FENETRE_ETROITE, tours);
        if (essai == 0 || a.ms < seul.ms) seul = a;
        if (essai == 0 || b.ms < large.ms) large = b;
        if (essai == 0 || c.ms < etroite.ms) etroite = c;
    }
    auto par_seconde = [](std::int64_t n, std::int64_t ms) { return double(n) * 1000.0 / double(ms); };
    // The leaves of one pass over the fixed positions: the total divided by the number of rounds.
    std::printf("%zu positions, every legal two-move sequence, %d rounds: %" PRId64 " leaves per round set\n",
                sizeof POSITIONS_FIXES / sizeof *POSITIONS_FIXES, tours, seul.feuilles / tours);
    std::printf("walk alone (generate, make, legality, unmake): %lld ms\n", static_cast<long long>(seul.ms));
    for (const Mesure* m : {&large, &etroite}) {
        bool est_large = m == &large;
        // Evaluation time is the mode's time minus the walk alone, floored at 1 ms, since timing
        // noise can make it zero or negative.
        std::int64_t net = m->ms - seul.ms;
        if (net < 1) net = 1;
        std::printf("\n%s:\n",
                    est_large ? "full window (no lazy exit can fire)" : "window of +-50 around the root score");
        std::printf(
            "  %lld ms with the walk, %.0f evaluations/s net of the walk (walk + evaluation %.2fx the walk alone)\n",
            static_cast<long long>(m->ms), par_seconde(m->evaluations, net), double(m->ms) / double(seul.ms));
        // Evaluations that never reach the counted path are credited to the first lazy exit. For
        // example, 1000 evaluations with 700 complete and 200 quick gives 30% first exit, 20%
        // second and 50% full.
        std::int64_t premieres = m->evaluations - m->completes;
        std::printf(
            "  first lazy exit (material): %.1f%%, second lazy exit (before the piece walk): %.1f%%, full: %.1f%%\n",
            pour_cent(premieres, m->evaluations), pour_cent(m->rapides, m->evaluations),
            pour_cent(m->completes - m->rapides, m->evaluations));
        // Pawn scores neither reused from the last result nor found in the pawn table were
        // computed, which is the third figure.
        std::printf("  pawn scores asked %" PRId64 ": last result %.1f%%, pawn table %.1f%%, computed %.1f%%\n",
                    m->appels, pour_cent(m->reprises, m->appels), pour_cent(m->succes, m->appels),
                    pour_cent(m->appels - m->reprises - m->succes, m->appels));
    }
    // Full-window net time over narrow-window net time, each floored at 1; a value above 1 means
    // the narrow window evaluates faster.
    std::printf("\nnarrow window vs full window: %.2fx the evaluations per second\n",
                double(large.ms - seul.ms > 0 ? large.ms - seul.ms : 1) /
                    double(etroite.ms - seul.ms > 0 ? etroite.ms - seul.ms : 1));
    std::printf("(checksum %" PRId64 ")\n", somme_controle);
    return 0;
}

// "--speed" anywhere sends every word to vitesse, which reads only "--rounds N" and ignores the
// rest, "--speed" included.
int execute(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--speed")) {
            return vitesse(argc, argv);
        }
    return evalue_position(argc, argv);
}

const CommandeOutil commande = {"eval", "static evaluation of a position, term by term; --speed", AIDE, execute};
// Registering at static initialisation makes "eval" known to the command table.
EnregistreCommande enregistrement(commande);

}  // namespace
