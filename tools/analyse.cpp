// talvor-tools analyse: the review of finished games. Every position of every game is
// searched in this process by the engine's own search (tools/analyse_moteur.h), each
// move judged on the win/draw/loss model (uci/wdl.h), and each game written as an
// annotated PGN and a self-contained HTML page. What is searched goes to a cache in the
// output folder as it is found, so that Ctrl-C loses at most the position under way and
// the same command again goes on from there.
#include "tools/analyse_moteur.h"
#include "tools/analyse_revue.h"
#include "tools/commandes.h"

#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/pgn.h"
#include "book/san.h"
#include "platform/plateforme.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A longer game is reviewed up to here, and says so: 1000 moves, where a game of many
// more is more likely a file's fault than a game.
constexpr int PLIS_MAX_REVUE = 2000;

volatile std::sig_atomic_t interrompu = 0;

void sur_interruption() {
    interrompu = 1;
    arrete_moteur();
}

struct Arguments {
    std::string pgn;
    std::string sortie = "analyse";
    ReglagesMoteur reglages;
    bool force = false;
};

bool lit_arguments(int argc, char** argv, Arguments& a) {
    for (int i = 0; i < argc; i++) {
        const std::string mot = argv[i];
        auto valeur = [&](long long min, long long max, long long& v) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "analyse: %s needs a value\n", mot.c_str());
                return false;
            }
            char* fin = nullptr;
            v = std::strtoll(argv[++i], &fin, 10);
            if (!*argv[i] || *fin || v < min || v > max) {
                std::fprintf(stderr, "analyse: %s wants a number from %lld to %lld\n", mot.c_str(), min, max);
                return false;
            }
            return true;
        };
        long long v = 0;
        if (mot == "--movetime") {
            if (!valeur(1, 3600000, v)) return false;
            a.reglages.movetime_ms = v;
        } else if (mot == "--depth") {
            if (!valeur(1, 60, v)) return false;
            a.reglages.profondeur = static_cast<int>(v);
        } else if (mot == "--nodes") {
            if (!valeur(1, 1000000000000LL, v)) return false;
            a.reglages.noeuds = v;
        } else if (mot == "--threads") {
            if (!valeur(1, 256, v)) return false;
            a.reglages.fils = static_cast<int>(v);
        } else if (mot == "--hash") {
            if (!valeur(1, 65536, v)) return false;
            a.reglages.hash_mo = static_cast<int>(v);
        } else if (mot == "--syzygy" || mot == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "analyse: %s needs a value\n", mot.c_str());
                return false;
            }
            (mot == "--out" ? a.sortie : a.reglages.syzygy) = argv[++i];
        } else if (mot == "--force") {
            a.force = true;
        } else if (mot.size() > 1 && mot[0] == '-' && mot != "-") {
            std::fprintf(stderr, "analyse: unknown option %s\n", mot.c_str());
            return false;
        } else if (a.pgn.empty()) {
            a.pgn = mot;
        } else {
            std::fprintf(stderr, "analyse: one PGN file at a time\n");
            return false;
        }
    }
    if (a.pgn.empty()) {
        std::fprintf(stderr, "analyse: which PGN file? (talvor-tools analyse --help)\n");
        return false;
    }
    const int efforts = (a.reglages.movetime_ms > 0) + (a.reglages.profondeur > 0) + (a.reglages.noeuds > 0);
    if (efforts > 1) {
        std::fprintf(stderr, "analyse: one of --movetime, --depth and --nodes\n");
        return false;
    }
    if (efforts == 0) a.reglages.movetime_ms = 1000;
    return true;
}

std::string texte_effort(const ReglagesMoteur& r) {
    if (r.profondeur > 0) return "depth " + std::to_string(r.profondeur);
    if (r.noeuds > 0) return std::to_string(r.noeuds) + " nodes";
    return std::to_string(r.movetime_ms) + " ms";
}

// What makes two runs the same review: the input and what each position gets. The
// threads and the hash change the time, not the meaning, and may differ on a rerun.
std::string empreinte(const Arguments& a) {
    std::error_code ec;
    const auto taille = fs::file_size(a.pgn, ec);
    return "pgn " + fs::absolute(a.pgn, ec).string() + "\nsize " + std::to_string(ec ? 0 : taille) + "\neffort " +
           texte_effort(a.reglages) + "\nsyzygy " + a.reglages.syzygy + "\n";
}

std::string lit_fichier(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool ecrit_fichier(const fs::path& chemin, const std::string& texte) {
    const fs::path provisoire = chemin.string() + ".tmp";
    {
        std::ofstream f(provisoire, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << texte;
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(provisoire, chemin, ec);
    return !ec;
}

std::string nom_partie(int numero, const char* extension) {
    char t[64];
    std::snprintf(t, sizeof t, "game-%04d%s", numero, extension);
    return t;
}

// The cache of one game: a line per position searched,
//   index kind value depth nodes pv...
// kind: c centipawns, m mate in moves, x mated (no legal move, in check), s stalemate.
void lit_cache(const fs::path& chemin, PartieRevue& revue) {
    std::ifstream f(chemin);
    std::string ligne;
    while (std::getline(f, ligne)) {
        std::istringstream l(ligne);
        int i = -1;
        char genre = 0;
        ResultatMoteur r;
        if (!(l >> i >> genre >> r.valeur >> r.profondeur >> r.noeuds)) continue;
        if (i < 0 || i >= static_cast<int>(revue.positions.size())) continue;
        r.sans_coup = genre == 'x' || genre == 's';
        r.mat = genre == 'm' || genre == 'x';
        r.en_echec = genre == 'x';
        std::string texte;
        bool valide = true;
        while (l >> texte) {
            // The line is checked against the game's own position when it is used; here
            // only its form.
            if (texte.size() < 4 || texte.size() > 5) {
                valide = false;
                break;
            }
            const int de = (texte[0] - 'a') + 8 * (texte[1] - '1');
            const int vers = (texte[2] - 'a') + 8 * (texte[3] - '1');
            if (de < 0 || de > 63 || vers < 0 || vers > 63) {
                valide = false;
                break;
            }
            int promu = 0;
            if (texte.size() == 5) {
                const char* p = std::strchr(lettres_noirs + 1, texte[4]);
                promu = p ? static_cast<int>(p - lettres_noirs) : 0;
            }
            r.pv.push_back(fait_coup(de, vers, 0, 0, promu));
        }
        if (!valide) continue;
        revue.positions[i].r = r;
        revue.positions[i].cherchee = true;
    }
}

std::string ligne_cache(int i, const ResultatMoteur& r) {
    const char genre = r.sans_coup ? (r.mat ? 'x' : 's') : (r.mat ? 'm' : 'c');
    std::string t = std::to_string(i) + " " + genre + " " + std::to_string(r.valeur) + " " +
                    std::to_string(r.profondeur) + " " + std::to_string(r.noeuds);
    for (Coup m : r.pv) {
        char texte[8];
        t += " ";
        t += texte_coup(m, texte);
    }
    return t + "\n";
}

struct Progres {
    bool actif = false;
    long long positions_totales = 0, positions_faites = 0, positions_cherchees = 0;
    std::int64_t debut_ms = 0, dernier_ms = 0;
    int parties = 0;    // 0: not counted (standard input)
    int largeur_ligne = 0;  // of the line on screen, to clear it whole

    // Position `pli` of a game whose last position is `plis`: the move under review,
    // counted in full moves and never past the game's last.
    void affiche(int partie, int pli, int plis) {
        if (!actif) return;
        const std::int64_t maintenant = millisecondes_horloge();
        if (maintenant - dernier_ms < 200) return;
        dernier_ms = maintenant;
        const int coups = std::max(1, (plis + 1) / 2), coup = std::min(pli / 2 + 1, coups);
        char ligne[160];
        int n = 0;
        if (parties > 0) {
            const double part =
                positions_totales ? std::min(1.0, double(positions_faites) / positions_totales) : 0;
            const int largeur = 24, plein = static_cast<int>(part * largeur + 0.5);
            char barre[largeur + 1];
            for (int i = 0; i < largeur; i++) barre[i] = i < plein ? '#' : '.';
            barre[largeur] = 0;
            char reste[32] = "--:--";
            // Wall time per searched position, writing and all: with short searches
            // the files cost more than the search.
            if (positions_cherchees > 0) {
                const long long s = static_cast<long long>(
                    double(maintenant - debut_ms) / positions_cherchees *
                    static_cast<double>(std::max(0LL, positions_totales - positions_faites)) / 1000);
                std::snprintf(reste, sizeof reste, "%lld:%02lld", s / 60, s % 60);
            }
            n = std::snprintf(ligne, sizeof ligne, "[%s] game %d/%d  move %d/%d  left %s", barre, partie, parties,
                              coup, coups, reste);
        } else {
            n = std::snprintf(ligne, sizeof ligne, "game %d  move %d/%d", partie, coup, coups);
        }
        n = std::min(n, static_cast<int>(sizeof ligne) - 1);
        // Spaces over what a longer line before left on screen.
        std::fprintf(stderr, "\r%s%*s", ligne, std::max(0, largeur_ligne - n), "");
        largeur_ligne = n;
        std::fflush(stderr);
    }
    void efface() {
        if (!actif || largeur_ligne == 0) return;
        std::fprintf(stderr, "\r%*s\r", largeur_ligne, "");
        std::fflush(stderr);
        largeur_ligne = 0;
    }
};

const char AIDE[] =
    "Usage: talvor-tools analyse GAMES.pgn [options]\n"
    "\n"
    "Reviews finished games: every position is searched by Talvor's own search, every\n"
    "move judged by the win chances it gave up (inaccuracy ?!, mistake ?, blunder ?" "?),\n"
    "with the better line, each side's accuracy and average centipawn loss. Book moves\n"
    "of Talvor's book (Talvor.bib where the command is started, as the engine finds\n"
    "it) are marked and not judged. For each game N it writes, in the output folder:\n"
    "  game-NNNN.pgn    the game with [%eval] comments, NAGs and the better lines\n"
    "  game-NNNN.html   a page: evaluation graph, a diagram at each mistake, moves\n"
    "and all.pgn, every reviewed game. Moves may be SAN or coordinates (e2e4, e7e8q).\n"
    "Ctrl-C stops after saving what is searched; the same command again goes on from\n"
    "there.\n"
    "\n"
    "Options:\n"
    "  --movetime MS   time per position (default 1000)\n"
    "  --depth N       or a fixed depth per position\n"
    "  --nodes N       or a fixed node count per position\n"
    "  --threads N     search threads on each position (default 1)\n"
    "  --hash MB       transposition table (default 64)\n"
    "  --syzygy PATH   Syzygy tablebases\n"
    "  --out DIR       output folder (default ./analyse)\n"
    "  --force         replace a review of other games or settings in DIR\n"
    "\n"
    "The accuracy of a move is the public formula of the sites:\n"
    "  win% = 50 + 50 (2 / (1 + exp(-0.00368208 cp)) - 1)\n"
    "  accuracy = 103.1668 exp(-0.04354 (win% before - win% after)) - 3.1669\n"
    "and the judgements use the loss of expected score of Talvor's own win/draw/loss\n"
    "model (6, 12 and 20 points; any move that gives up 3 pawns or more, or that leaves\n"
    "a queen or rook to a winning capture and gives up 1.5 pawns, is a blunder).\n"
    "\n"
    "Exit status: 0 when every game was read and reviewed, 1 on a bad argument or an\n"
    "output it will not replace, 2 when some games could not be read, 130 after Ctrl-C.\n";

int execute_analyse(int argc, char** argv) {
    Arguments a;
    if (!lit_arguments(argc, argv, a)) return 1;

    LecteurPgn lecteur;
    if (!ouvre_pgn(lecteur, a.pgn.c_str())) {
        std::fprintf(stderr, "analyse: cannot open %s\n", a.pgn.c_str());
        return 1;
    }
    // The output folder: a review of the same games with the same effort goes on; one of
    // other games or settings is replaced only when asked.
    const fs::path dossier(a.sortie), cache = dossier / ".cache";
    const std::string marque = empreinte(a);
    std::error_code ec;
    if (fs::exists(dossier, ec) && !fs::is_empty(dossier, ec)) {
        const bool meme = fs::exists(cache / "arguments", ec) && lit_fichier(cache / "arguments") == marque;
        if (!meme && !a.force) {
            std::fprintf(stderr,
                         "analyse: %s already holds other files or another review; --force replaces them\n",
                         a.sortie.c_str());
            return 1;
        }
        if (!meme || a.force) {
            for (const auto& e : fs::directory_iterator(dossier, ec)) {
                const std::string nom = e.path().filename().string();
                if (nom.rfind("game-", 0) == 0 || nom == "all.pgn") fs::remove(e.path(), ec);
            }
            fs::remove_all(cache, ec);
        }
    }
    fs::create_directories(cache, ec);
    if (ec || !ecrit_fichier(cache / "arguments", marque)) {
        std::fprintf(stderr, "analyse: cannot write in %s\n", a.sortie.c_str());
        return 1;
    }

    std::string erreur;
    if (!prepare_moteur(a.reglages, erreur)) {
        std::fprintf(stderr, "analyse: %s\n", erreur.c_str());
        return 1;
    }
    auto pos = std::make_unique<PositionRecherche>();
    lecteur.garde_tags = true;

    // A first pass counts games and plies for the progress bar.
    Progres progres;
    progres.actif = erreur_est_terminal();
    if (progres.actif && a.pgn != "-") {
        LecteurPgn compte;
        if (ouvre_pgn(compte, a.pgn.c_str())) {
            PartiePgn p;
            while (lit_partie_pgn(*pos, compte, p, 0)) {
                progres.parties++;
                progres.positions_totales += std::min(p.demi_coups, PLIS_MAX_REVUE) + 1;
            }
            ferme_pgn(compte);
        }
    }
    installe_interruption(sur_interruption);
    progres.debut_ms = millisecondes_horloge();

    std::string tous;
    int numero = 0, illisibles = 0, revues = 0;
    long long cherchees = 0, du_cache = 0;
    PartiePgn p;
    const std::string effort = texte_effort(a.reglages);
    while (!interrompu && lit_partie_pgn(*pos, lecteur, p, PLIS_MAX_REVUE + 1)) {
        numero++;
        // A game that cannot be read at all is skipped; one with an illegal move is
        // reviewed up to it.
        const bool coup_illegal = !p.lisible && p.erreur.rfind("move ", 0) == 0;
        if (!p.lisible && !coup_illegal) {
            progres.efface();
            std::fprintf(stderr, "analyse: game %d (line %ld) skipped: %s\n", numero, p.ligne, p.erreur.c_str());
            illisibles++;
            progres.positions_faites += std::min(p.demi_coups, PLIS_MAX_REVUE) + 1;
            continue;
        }
        if (coup_illegal) {
            progres.efface();
            std::fprintf(stderr, "analyse: game %d (line %ld): the review stops at %s\n", numero, p.ligne,
                         p.erreur.c_str());
        }
        PartieRevue revue;
        prepare_revue(*pos, p, numero, PLIS_MAX_REVUE, revue);
        if (!coup_illegal && !revue.arret.empty()) {
            progres.efface();
            std::fprintf(stderr, "analyse: game %d (line %ld): %s\n", numero, p.ligne, revue.arret.c_str());
        }
        // The count was of the whole game; a review that stops at an illegal move has fewer.
        progres.positions_totales -= std::min(p.demi_coups, PLIS_MAX_REVUE) + 1 -
                                     static_cast<long long>(revue.positions.size());
        const fs::path chemin_cache = cache / nom_partie(numero, ".txt");
        lit_cache(chemin_cache, revue);
        std::ofstream suite(chemin_cache, std::ios::app);
        // New tables only for a game that is searched: clearing the hash takes longer than a
        // short game's cached review (a file of 10,000 games spent most of its time there).
        bool tables_neuves = false;
        const int n = static_cast<int>(revue.positions.size());
        for (int i = 0; i < n && !interrompu; i++) {
            progres.affiche(numero, i, n - 1);
            if (revue.positions[i].cherchee) {
                du_cache++;
                progres.positions_faites++;
                continue;
            }
            std::vector<Coup> coups;
            for (const CoupRevu& c : revue.coups) coups.push_back(c.coup);
            if (!tables_neuves) {
                nouvelle_partie_moteur();
                tables_neuves = true;
            }
            ResultatMoteur r = cherche_position_partie(revue.fen, coups, i, revue.echecs960);
            // A search cut short by Ctrl-C is not a verdict: it is searched again next time.
            if (interrompu) break;
            progres.positions_cherchees++;
            cherchees++;
            progres.positions_faites++;
            revue.positions[i].r = r;
            revue.positions[i].cherchee = true;
            suite << ligne_cache(i, r);
            suite.flush();
        }
        if (interrompu) break;
        juge_revue(*pos, revue);
        const std::string pgn = pgn_annote(revue);
        tous += pgn;
        if (!ecrit_fichier(dossier / nom_partie(numero, ".pgn"), pgn) ||
            !ecrit_fichier(dossier / nom_partie(numero, ".html"), page_html(revue, effort))) {
            progres.efface();
            std::fprintf(stderr, "analyse: cannot write game %d in %s\n", numero, a.sortie.c_str());
            return 1;
        }
        revues++;
        progres.affiche(numero, n - 1, n - 1);
        if (!progres.actif) {
            std::string blanc = "?", noir = "?";
            for (const auto& [nom, valeur] : revue.tags) {
                if (nom == "White") blanc = valeur;
                if (nom == "Black") noir = valeur;
            }
            std::fprintf(stderr, "game %d: %s - %s %s, accuracy %.1f%% / %.1f%%\n", numero, blanc.c_str(),
                         noir.c_str(), revue.resultat.c_str(), revue.camps[BLANC].precision,
                         revue.camps[NOIR].precision);
        }
    }
    ferme_pgn(lecteur);
    progres.efface();
    if (interrompu) {
        std::fprintf(stderr, "analyse: interrupted; %d games written in %s, the same command goes on\n", revues,
                     a.sortie.c_str());
        return 130;
    }
    ecrit_fichier(dossier / "all.pgn", tous);
    std::printf("%d games reviewed, %d skipped, in %s\n", revues, illisibles, a.sortie.c_str());
    std::printf("%lld positions searched, %lld from the cache\n", cherchees, du_cache);
    return illisibles ? 2 : 0;
}

const CommandeOutil outil_analyse = {"analyse", "review finished games: judged moves, accuracies, PGN and HTML",
                                     AIDE, execute_analyse};
const EnregistreCommande enregistre_analyse(outil_analyse);

}  // namespace
