// Syzygy tables: the check of the files, the probes of the search position against
// the figures of Debian's fathom prober, and the engine answering bad paths.
#include "tests/commun/tables.h"
#include "../uci/moteur.h"
#include "tablebases/syzygy.h"
#include "tablebases/syzygy_fichiers.h"

#include "board/echiquier.h"
#include "platform/interface.h"
#include "search/recherche.h"
#include "book/san.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The published 3-4 men test tables of the shared test data.
const std::string TABLES = chemin_donnees("syzygy");
#define EXIGE_TABLES() EXIGE_DONNEES("syzygy/KQvK.rtbw")

std::vector<std::uint8_t> lit(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void ecrit(const fs::path& chemin, const std::vector<std::uint8_t>& octets) {
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
}

TEST(SyzygyFichiers, EveryPublishedTestTableIsSound) {
    EXIGE_TABLES();
    int n = 0;
    for (const auto& e : fs::directory_iterator(TABLES)) {
        const std::string nom = e.path().stem().string();
        const bool dtz = e.path().extension() == ".rtbz";
        EXPECT_TRUE(fichier_syzygy_sain(e.path().string(), nom, dtz)) << e.path();
        n++;
    }
    EXPECT_EQ(70, n);
}

TEST(SyzygyFichiers, TableNames) {
    struct Cas {
        const char* nom;
        bool table;
        int hommes;
    };
    const Cas cas[] = {{"KQvK", true, 3},     {"KRPvKP", true, 5}, {"KvK", false, 0},  {"KQvKQv", false, 0},
                       {"KQKR", false, 0},    {"QKvK", false, 0},  {"KQvKk", false, 0}, {"KQQQQQQvK", false, 0},
                       {"KXvK", false, 0},    {"", false, 0},      {"KBNvK", true, 4}};
    for (const Cas& c : cas) {
        MaterielSyzygy m;
        EXPECT_EQ(c.table, materiel_nom_syzygy(c.nom, m)) << c.nom;
        if (c.table) {
            EXPECT_EQ(c.hommes, m.hommes) << c.nom;
        }
    }
}

// Each kind of damage, on a piece table, a pawn table and a split WDL table: the
// check refuses what the probing code would read outside the file.
TEST(SyzygyFichiers, DamagedFilesAreRefused) {
    EXIGE_TABLES();
    std::mt19937 alea(23);
    for (const char* fichier : {"KQvKR.rtbw", "KQvKR.rtbz", "KPvKP.rtbw", "KPvKP.rtbz", "KRPvK.rtbz", "KBBvK.rtbw"}) {
        const std::string nom = fs::path(fichier).stem().string();
        const bool dtz = fs::path(fichier).extension() == ".rtbz";
        const std::vector<std::uint8_t> bon = lit(TABLES + "/" + fichier);
        ASSERT_GT(bon.size(), 200u) << fichier;
        ASSERT_TRUE(contenu_syzygy_sain(nom, dtz, bon.data(), bon.size())) << fichier;

        std::vector<std::vector<std::uint8_t>> abimes;
        abimes.push_back({});                                                  // empty
        abimes.emplace_back(bon.begin(), bon.begin() + bon.size() / 2);        // cut in half
        abimes.emplace_back(bon.begin(), bon.end() - 64);                      // a block short, size still 16 mod 64
        std::vector<std::uint8_t> hasard(bon.size());
        for (auto& o : hasard) o = std::uint8_t(alea());
        abimes.push_back(hasard);                                              // random bytes
        std::vector<std::uint8_t> magie = bon;
        magie[0] ^= 1;
        abimes.push_back(magie);                                               // not a table of this kind
        std::vector<std::uint8_t> pieces = bon;
        pieces[6] = 0xff;                                                      // pieces that are not this material
        abimes.push_back(pieces);
        std::vector<std::uint8_t> longue = bon;
        longue.insert(longue.end(), 64, 0);                                    // 64 bytes too many
        abimes.push_back(longue);
        for (std::size_t i = 0; i < abimes.size(); i++)
            EXPECT_FALSE(contenu_syzygy_sain(nom, dtz, abimes[i].data(), abimes[i].size())) << fichier << " case " << i;
        // The other kind's check refuses it too.
        EXPECT_FALSE(contenu_syzygy_sain(nom, !dtz, bon.data(), bon.size())) << fichier;
    }
}

// The search position's WDL (as the search probes) and the DTZ (as the root ranks),
// against fathom 1.0 on the same tables. Two en-passant positions whose result the
// capture changes.
TEST(Syzygy, ProbesAgreeWithFathom) {
    EXIGE_TABLES();
    construit_tables();
    ASSERT_EQ(4, init_syzygy(TABLES.c_str()).pieces_max);
    struct Cas {
        const char* fen;
        int wdl;
        int dtz;  // fathom's absolute figure
    };
    const Cas cas[] = {
        {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", TB_GAIN, 11},
        {"8/8/3k4/8/2r5/8/3K4/4Q3 w - - 0 1", TB_GAIN, 43},
        {"8/8/3k4/8/2r5/8/3K4/4Q3 b - - 0 1", TB_PERTE, 48},
        {"8/8/8/8/8/k7/p7/K7 w - - 0 1", TB_NULLE, 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", TB_GAIN, 9},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", TB_NULLE, 0},
        {"8/k7/8/8/3Pp3/8/7K/8 b - d3 0 1", TB_GAIN, 1},
        {"8/k7/8/8/3Pp3/8/7K/8 b - - 0 1", TB_NULLE, 0},
        {"7k/8/8/3pP3/8/8/8/K7 w - d6 0 1", TB_GAIN, 1},
        {"7k/8/8/3pP3/8/8/8/K7 w - - 0 1", TB_NULLE, 0},
    };
    for (const Cas& c : cas) {
        ASSERT_TRUE(pgn_position_fen(fil.pos, c.fen)) << c.fen;
        const PositionSyzygy p = position_syzygy_recherche(fil.pos, pgn_camp(), 0);
        EXPECT_EQ(c.wdl, sonde_wdl(p)) << c.fen;
        int wdl = 99, dtz = 99;
        ASSERT_TRUE(sonde_dtz(p, wdl, dtz)) << c.fen;
        EXPECT_EQ(c.wdl, wdl) << c.fen;
        EXPECT_EQ(c.dtz, dtz < 0 ? -dtz : dtz) << c.fen;
    }
    // More men than the tables, or a castling right: no answer.
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/8/8/8/2PPP3/4K3 w - - 0 1"));
    EXPECT_EQ(TB_ECHEC, sonde_wdl(position_syzygy_recherche(fil.pos, pgn_camp(), 0)));
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"));
    EXPECT_EQ(TB_ECHEC, sonde_wdl(position_syzygy_recherche(fil.pos, pgn_camp(), 0)));
    init_syzygy("");
    EXPECT_EQ(0, syzygy_pieces_max);
}

// The scores of the search: a win above any evaluation and below the mates, a cursed
// win a draw while the fifty-move rule counts, a win otherwise.
TEST(Syzygy, ScoresOfTheSearch) {
    syzygy_regle_50 = true;
    EXPECT_EQ(VALEUR_GAIN_TB - 3, score_wdl(TB_GAIN, 3));
    EXPECT_EQ(-VALEUR_GAIN_TB + 3, score_wdl(TB_PERTE, 3));
    EXPECT_EQ(0, score_wdl(TB_GAIN_MAUDIT, 3));
    EXPECT_EQ(0, score_wdl(TB_PERTE_SAUVEE, 3));
    EXPECT_EQ(0, score_wdl(TB_NULLE, 3));
    syzygy_regle_50 = false;
    EXPECT_EQ(VALEUR_GAIN_TB - 3, score_wdl(TB_GAIN_MAUDIT, 3));
    EXPECT_EQ(-VALEUR_GAIN_TB + 3, score_wdl(TB_PERTE_SAUVEE, 3));
    syzygy_regle_50 = true;
}

// ---------------------------------------------------------------------------
// The engine: every bad path gets its answer, and the engine goes on serving.

class Dossier {
public:
    explicit Dossier(const std::string& nom) {
        chemin_ = fs::temp_directory_path() / ("talvor-syzygy-test-" + std::to_string(getpid()) + "-" + nom);
        fs::remove_all(chemin_);
        fs::create_directories(chemin_);
    }
    ~Dossier() {
        std::error_code e;
        fs::remove_all(chemin_, e);
    }
    const fs::path& chemin() const { return chemin_; }

private:
    fs::path chemin_;
};

bool contient(const std::vector<std::string>& lignes, const std::string& texte) {
    for (const std::string& l : lignes)
        if (l.find(texte) != std::string::npos) return true;
    return false;
}

// Sets the path, then checks the answer and that a search still ends in a bestmove.
std::vector<std::string> essaie(Moteur& m, const std::string& chemin) {
    m.envoie("setoption name SyzygyPath value " + chemin + "\nisready\n");
    std::vector<std::string> lignes = m.jusqua("readyok", 60000);
    m.envoie("position fen 8/8/8/8/8/2k5/8/KQ6 w - - 0 1\ngo depth 4\n");
    EXPECT_TRUE(contient(m.jusqua("bestmove", 20000), "bestmove")) << chemin;
    return lignes;
}

TEST(SyzygyMoteur, BadPathsAreAnsweredAndTheEngineKeepsServing) {
    EXIGE_TABLES();
    Dossier vide("vide"), abimes("abimes"), blancs("avec des blancs"), sans_dtz("sans-dtz");
    // Damaged copies of three tables, and a good one beside them.
    const std::vector<std::uint8_t> krvk = lit(TABLES + "/KRvK.rtbw");
    ecrit(abimes.chemin() / "KQvK.rtbw", {});
    ecrit(abimes.chemin() / "KRvK.rtbw", std::vector<std::uint8_t>(krvk.begin(), krvk.begin() + krvk.size() / 2));
    std::vector<std::uint8_t> hasard(4112);
    std::mt19937 alea(5);
    for (auto& o : hasard) o = std::uint8_t(alea());
    ecrit(abimes.chemin() / "KPvK.rtbw", hasard);
    fs::copy_file(TABLES + "/KBNvK.rtbw", abimes.chemin() / "KBNvK.rtbw");
    fs::copy_file(TABLES + "/KBNvK.rtbz", abimes.chemin() / "KBNvK.rtbz");
    for (const char* f : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"})
        fs::copy_file(TABLES + "/" + f, blancs.chemin() / f);
    fs::copy_file(TABLES + "/KQvK.rtbw", sans_dtz.chemin() / "KQvK.rtbw");
    std::string cent = TABLES;
    for (int i = 0; i < 99; i++) cent += ":/nonexistent/" + std::to_string(i);

    Moteur m;
    ASSERT_TRUE(m.demarre());
    struct Cas {
        std::string chemin;
        std::vector<std::string> attendus;
    };
    const Cas cas[] = {
        {"/nonexistent/syzygy", {"info string Syzygy : dossier introuvable : /nonexistent/syzygy",
                                 "info string Syzygy : aucune table trouvee"}},
        {vide.chemin().string(), {"info string Syzygy : aucune table trouvee"}},
        {abimes.chemin().string(),
         {"table illisible, ignoree : " + (abimes.chemin() / "KQvK.rtbw").string(),
          "table illisible, ignoree : " + (abimes.chemin() / "KRvK.rtbw").string(),
          "table illisible, ignoree : " + (abimes.chemin() / "KPvK.rtbw").string(),
          "info string Syzygy : 1 tables (1 DTZ), jusqu'a 4 pieces"}},
        {blancs.chemin().string(), {"info string Syzygy : 2 tables (2 DTZ), jusqu'a 3 pieces"}},
        {sans_dtz.chemin().string(),
         {"info string Syzygy : KQvK.rtbz absente, coups classes par WDL", "info string Syzygy : 1 tables (0 DTZ)"}},
        {cent, {"dossier introuvable : /nonexistent/98",
                "info string Syzygy : 35 tables (35 DTZ), jusqu'a 4 pieces"}},
        {blancs.chemin().string() + ":" + TABLES, {"info string Syzygy : 35 tables (35 DTZ), jusqu'a 4 pieces"}},
    };
    for (const Cas& c : cas) {
        const std::vector<std::string> lignes = essaie(m, c.chemin);
        for (const std::string& a : c.attendus) EXPECT_TRUE(contient(lignes, a)) << c.chemin << " wants " << a;
    }
    // Empty: the tables are dropped without a word.
    const std::vector<std::string> lignes = essaie(m, "<empty>");
    EXPECT_FALSE(contient(lignes, "Syzygy"));
    m.envoie("quit\n");
    EXPECT_EQ(0, m.attend_fin(5000));
}

// The set-up says nothing itself: it returns what it found, in the order met, for the
// front end to tell. A table is taken from the first folder that has it, DTZ or not.
TEST(Syzygy, SetUpReturnsItsFindingsAndWritesNothing) {
    EXIGE_TABLES();
    construit_tables();
    Dossier sans_dtz("bilan-sans-dtz");
    fs::copy_file(TABLES + "/KQvK.rtbw", sans_dtz.chemin() / "KQvK.rtbw");
    const std::uint64_t lignes_avant = lignes_ecrites();
    const BilanTables bilan = init_syzygy(("/nonexistent/a:" + sans_dtz.chemin().string() + ":" + TABLES).c_str());
    EXPECT_EQ(lignes_avant, lignes_ecrites());
    EXPECT_EQ(4, bilan.pieces_max);
    EXPECT_EQ(35, bilan.tables);
    EXPECT_EQ(34, bilan.dtz);
    ASSERT_EQ(3u, bilan.constats.size());
    EXPECT_EQ(GenreConstat::DOSSIER_INTROUVABLE, bilan.constats[0].genre);
    EXPECT_EQ("/nonexistent/a", bilan.constats[0].objet);
    EXPECT_EQ(GenreConstat::DTZ_ABSENTE, bilan.constats[1].genre);
    EXPECT_EQ("KQvK", bilan.constats[1].objet);
    EXPECT_EQ(GenreConstat::TABLES_PRISES, bilan.constats[2].genre);

    const BilanTables aucun = init_syzygy("");
    EXPECT_EQ(0, aucun.pieces_max);
    EXPECT_TRUE(aucun.constats.empty());
    EXPECT_EQ(lignes_avant, lignes_ecrites());
}

// With the tables, a tablebase win is shown in the tablebase band and the hits are
// counted.
TEST(SyzygyMoteur, TablebaseScoreAndHits) {
    EXIGE_TABLES();
    Moteur m;
    ASSERT_TRUE(m.demarre());
    m.envoie("setoption name SyzygyPath value " + TABLES + "\n");
    // King and queen against king and rook: captures lead into the tables.
    m.envoie("position fen 8/8/3k4/8/2r5/8/3K4/4Q3 w - - 0 1\ngo infinite\n");
    usleep(1500 * 1000);
    m.envoie("stop\n");
    std::vector<std::string> lignes = m.jusqua("bestmove", 20000);
    EXPECT_TRUE(contient(lignes, " score cp 25000 ")) << (lignes.empty() ? "" : lignes.back());
    bool tbhits = false;
    for (const std::string& l : lignes)
        tbhits |= l.find(" score ") != l.npos && l.find(" tbhits ") != l.npos && l.find(" tbhits 0 ") == l.npos;
    EXPECT_TRUE(tbhits);
    // A lost position: the tablebase loss, below every evaluation.
    m.envoie("position fen 8/8/3k4/8/2r5/8/3K4/4Q3 b - - 0 1\ngo depth 6\n");
    lignes = m.jusqua("bestmove", 20000);
    EXPECT_TRUE(contient(lignes, " score cp -25000 "));
    m.envoie("quit\n");
    EXPECT_EQ(0, m.attend_fin(5000));
}

// Both kinds of tables: Syzygy decides the result, Gaviota's distance to mate refines a
// win Syzygy confirms (KQK: Stockfish's mate in 7, as with Gaviota alone); a Syzygy draw
// stays a draw. Syzygy alone shows the win in the tablebase band.
TEST(SyzygyMoteur, WithBothTablesSyzygyDecidesAndGaviotaGivesTheDistance) {
    EXIGE_TABLES();
    struct Cas {
        bool gaviota;
        const char* fen;
        const char* attendu;
    };
    const Cas cas[] = {
        {true, "8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1", " score mate 7 "},
        {true, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", " score cp 0 "},
        {false, "8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1", " score cp 25000 "},
    };
    for (const Cas& c : cas) {
        Moteur m;
        ASSERT_TRUE(m.demarre());
        if (c.gaviota) m.envoie("setoption name NalimovPath value /usr/share/gaviotatb/gtb4\n");
        m.envoie("setoption name SyzygyPath value " + TABLES + "\nposition fen " + c.fen + "\ngo depth 6\n");
        const std::vector<std::string> lignes = m.jusqua("bestmove", 20000);
        std::string derniere;
        for (const std::string& l : lignes)
            if (l.find(" score ") != std::string::npos) derniere = l;
        EXPECT_NE(std::string::npos, derniere.find(c.attendu)) << c.fen << " wants " << c.attendu << ", got " << derniere;
        m.envoie("quit\n");
        EXPECT_EQ(0, m.attend_fin(5000));
    }
}

// The score of an "info ... score KIND N ..." line: true with its kind and value.
bool score_ligne(const std::string& l, std::string& genre, int& valeur) {
    const std::size_t p = l.find(" score ");
    char g[8] = "";
    if (l.rfind("info ", 0) != 0 || p == std::string::npos ||
        std::sscanf(l.c_str() + p, " score %7s %d", g, &valeur) != 2)
        return false;
    genre = g;
    return true;
}

// The value of field `nom` ("depth") of an info line, or -1.
int champ_info(const std::string& l, const std::string& nom) {
    const std::size_t p = l.find(" " + nom + " ");
    return p == std::string::npos ? -1 : std::atoi(l.c_str() + p + nom.size() + 2);
}

// The score bands with the tables. KQvK under "go infinite": no score of the mate band
// reaches the interface as centipawns, a win the search has not proved as a mate is in
// the tablebase band, and a mate shown is never quicker than the tables allow (fathom:
// DTZ 13 plies, a mate in 7 at best; in KQvK the only zeroing move is the mate).
TEST(SyzygyMoteur, ScoresKeepToTheirBands) {
    EXIGE_TABLES();
    Moteur m;
    ASSERT_TRUE(m.demarre());
    m.envoie("setoption name Hash value 64\nsetoption name SyzygyPath value " + TABLES + "\n");
    m.envoie("position fen 8/8/8/4k3/8/8/2QK4/8 w - - 0 1\ngo infinite\n");
    usleep(4000 * 1000);
    m.envoie("stop\n");
    const std::vector<std::string> lignes = m.jusqua("bestmove", 20000);
    int scores = 0;
    for (const std::string& l : lignes) {
        std::string genre;
        int v = 0;
        if (!score_ligne(l, genre, v)) continue;
        scores++;
        if (genre == "mate") {
            EXPECT_GE(v, 7) << l;
        } else {
            EXPECT_LE(std::abs(v), SEUIL_MAT) << l;
            EXPECT_TRUE(v <= VALEUR_GAIN_TB && v > VALEUR_GAIN_TB - PLY_MAX) << "a won ending below the band: " << l;
        }
    }
    EXPECT_GT(scores, 0);
    m.envoie("quit\n");
    EXPECT_EQ(0, m.attend_fin(5000));
}

// A line that enters a won table position keeps the table's score at every depth. Here
// Rxe4 leads to KRP vs K, probed at ply 1 (24999 from the root); at a PV node the win
// used to be dropped when it caused no cut-off, and the evaluation (cp 800) took its
// place at every other depth.
TEST(SyzygyMoteur, AWonLineKeepsTheTableScoreAtEveryDepth) {
    EXIGE_TABLES();
    for (int d = 6; d <= 11; d++) {
        Moteur m;
        ASSERT_TRUE(m.demarre());
        m.envoie("setoption name Hash value 64\nsetoption name SyzygyPath value " + TABLES + "\n");
        m.envoie("position fen 7k/8/8/8/4r3/8/4RP2/5K2 w - - 0 1\ngo depth " + std::to_string(d) + "\n");
        const std::vector<std::string> lignes = m.jusqua("bestmove", 30000);
        std::string derniere;
        for (const std::string& l : lignes)
            if (l.find(" score ") != std::string::npos) derniere = l;
        std::string genre;
        int v = 0;
        ASSERT_TRUE(score_ligne(derniere, genre, v)) << derniere;
        EXPECT_EQ(genre + " " + std::to_string(v), "cp 24999") << derniere;
        EXPECT_EQ(champ_info(derniere, "depth"), d) << derniere;
        EXPECT_NE(derniere.npos, derniere.find(" pv e2e4")) << derniere;
        m.envoie("quit\n");
        EXPECT_EQ(0, m.attend_fin(5000));
    }
}

// ---------------------------------------------------------------------------
// What the tables change in the engine's play, read from its output by field name.

// The word after `nom` in an info line, or "" when the line has no such field.
std::string champ(const std::string& ligne, const std::string& nom) {
    std::istringstream mots(ligne);
    for (std::string mot; mots >> mot;)
        if (mot == nom) return (mots >> mot) ? mot : "";
    return "";
}

// The last score shown: centipawns, a mate in n as ±(100000 - n); false if none.
bool dernier_score(const std::vector<std::string>& lignes, int& score) {
    bool vu = false;
    for (const std::string& l : lignes) {
        std::istringstream mots(l);
        for (std::string mot; mots >> mot;)
            if (mot == "score") {
                std::string genre, valeur;
                mots >> genre >> valeur;
                const int v = std::stoi(valeur);
                score = genre == "mate" ? (v > 0 ? 100000 - v : -100000 - v) : v;
                vu = true;
                break;
            }
    }
    return vu;
}

// The largest tbhits shown: the count of the whole search.
long long tbhits(const std::vector<std::string>& lignes) {
    long long n = 0;
    for (const std::string& l : lignes) {
        const std::string v = champ(l, "tbhits");
        if (!v.empty()) n = std::max(n, std::stoll(v));
    }
    return n;
}

// A search with the tables and `options` (setoption lines), its output to "bestmove".
std::vector<std::string> cherche_avec_tables(const std::string& position, const std::string& go,
                                             const std::vector<std::string>& options = {}) {
    Moteur m;
    EXPECT_TRUE(m.demarre());
    m.commande("setoption name SyzygyPath value " + TABLES);
    for (const std::string& o : options) m.commande("setoption name " + o);
    m.commande("position " + position);
    m.commande(go);
    std::vector<std::string> lignes = m.jusqua("bestmove", 60000);
    m.commande("quit");
    EXPECT_EQ(0, m.attend_fin(5000));
    return lignes;
}

// One man more than the tables: the root cannot rank, the search probes after the
// captures. A probe is the result of the side to move there (the free rook; the rook
// taken either way into a won ending), and a win a bound that a mate beats (mate in one
// rather than a tablebase win in a few).
TEST(SyzygyMoteur, TheSearchReadsItsProbesAsBounds) {
    EXIGE_TABLES();
    struct Cas {
        const char* fen;
        std::set<std::string> coups;
    };
    const Cas cas[] = {
        {"3r3k/8/8/8/8/8/4PK2/3R4 w - - 0 1", {"d1d8"}},
        {"8/8/8/3k4/8/3r4/3RP3/4K3 w - - 0 1", {"d2d3", "e2d3"}},
        {"1r5k/8/6K1/8/8/8/8/1Q4R1 w - - 0 1", {"b1b8"}},
    };
    for (const Cas& c : cas) {
        const std::vector<std::string> lignes = cherche_avec_tables(std::string("fen ") + c.fen, "go depth 8");
        ASSERT_FALSE(lignes.empty()) << c.fen;
        std::istringstream reponse(lignes.back());
        std::string mot, coup;
        reponse >> mot >> coup;
        EXPECT_EQ(1u, c.coups.count(coup)) << c.fen << ": " << lignes.back();
        int score = 0;
        ASSERT_TRUE(dernier_score(lignes, score)) << c.fen;
        EXPECT_GT(score, 300) << c.fen << ": a win";
    }
}

// At the root the tables rank the moves: where a win exists, the drawing moves are
// dropped. King and pawn against king: fathom's WinningMoves are Kd2 and Kf2 only
// (e3, e4, Kd1 and Kf1 draw), and those are the only lines searched.
TEST(SyzygyMoteur, TheRootKeepsOnlyTheWinningMoves) {
    EXIGE_TABLES();
    const std::vector<std::string> lignes =
        cherche_avec_tables("fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go depth 6", {"MultiPV value 6"});
    std::set<std::string> premiers;
    for (const std::string& l : lignes)
        if (!champ(l, "multipv").empty()) premiers.insert(champ(l, "pv"));
    EXPECT_EQ((std::set<std::string>{"e1d2", "e1f2"}), premiers);
}

// Syzygy50MoveRule: king and queen against king and rook, a win in 47 plies to the
// next capture, reached after 64 plies without one (a move list: the FEN's counter is
// not read); fathom calls the position a CursedWin, and a Win with the counter at 0.
// With the rule it is no win, without it it is one.
TEST(SyzygyMoteur, FiftyMoveRuleTurnsACursedWinIntoADraw) {
    EXIGE_TABLES();
    const std::string position =
        "fen 8/8/3k4/8/2r5/8/3K4/4Q3 w - - 0 1 moves e1h1 d6c7 d2d3 c4b4 h1h5 b4b7 h5e2 b7a7 e2f2 a7b7 f2e1 c7d7 "
        "e1f1 d7c7 d3d2 b7b4 d2c2 b4b6 f1f3 b6d6 f3f2 c7c6 f2f5 d6d5 f5e4 c6d6 e4b4 d6e6 b4c3 e6f5 c3c7 d5e5 c7c6 "
        "e5e2 c2d1 e2e7 c6a6 e7e4 d1c1 e4e8 a6h6 e8e7 h6h1 e7f7 h1e1 f5f6 e1g1 f6e6 c1d1 e6f5 d1e2 f5e6 g1g5 e6d6 "
        "g5h4 d6e6 h4b4 e6e5 b4c3 e5d6 e2e1 d6e6 c3a3 f7d7";
    struct Cas {
        const char* regle;
        bool gain;
    };
    for (const Cas& c : {Cas{"true", false}, Cas{"false", true}}) {
        const std::vector<std::string> lignes =
            cherche_avec_tables(position, "go depth 8", {std::string("Syzygy50MoveRule value ") + c.regle});
        int score = 0;
        ASSERT_TRUE(dernier_score(lignes, score)) << c.regle;
        if (c.gain) {
            EXPECT_GT(score, 5000) << "Syzygy50MoveRule " << c.regle;
        } else {
            EXPECT_LT(std::abs(score), 1000) << "Syzygy50MoveRule " << c.regle;
        }
    }
}

// SyzygyProbeLimit and SyzygyProbeDepth decide what the search probes (the tbhits of a
// search of more than a second, which shows them): one man more than the tables, so
// that only the search probes; a limit of 0 men, or a depth no search reaches, none.
TEST(SyzygyMoteur, ProbeLimitAndDepthDecideWhatIsProbed) {
    EXIGE_TABLES();
    const std::string position = "fen 3r3k/8/8/8/8/8/4PK2/3R4 w - - 0 1";
    EXPECT_GT(tbhits(cherche_avec_tables(position, "go movetime 1500")), 0);
    for (const char* option : {"SyzygyProbeLimit value 0", "SyzygyProbeDepth value 100"})
        EXPECT_EQ(0, tbhits(cherche_avec_tables(position, "go movetime 1500", {option}))) << option;
}

}  // namespace
