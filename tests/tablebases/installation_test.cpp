// Setting the tables up from NalimovPath and NalimovCache: which directories
// give tables, what a damaged file does, and the cache handed to the kit.
#include "fen_tb.h"
#include "tablebases/kit.h"
#include "tablebases/tables_finales.h"
#include "uci/options.h"

#include <gtb-probe.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const DEBIAN = "/usr/share/gaviotatb";
const fs::path CP4 = "/usr/share/gaviotatb/gtb4";

const char* const KQK = "8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1";  // mate in 7
const char* const KRK = "8/8/8/8/4R3/1k6/8/5K2 w - - 0 1";  // mate in 8

// A scratch directory of its own for each test (ctest runs them side by side).
class Dossier {
public:
    explicit Dossier(const std::string& nom) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        chemin_ = fs::temp_directory_path() /
                  ("talvor-tb-" + std::to_string(getpid()) + "-" + test->name()) / nom;
        fs::remove_all(chemin_.parent_path());
        fs::create_directories(chemin_);
    }
    ~Dossier() {
        std::error_code e;
        fs::remove_all(chemin_.parent_path(), e);
    }
    const fs::path& chemin() const { return chemin_; }
    std::string texte() const { return chemin_.string(); }
    void copie(const char* table) const { fs::copy_file(CP4 / table, chemin_ / table); }
    void ecrit(const char* table, const std::vector<char>& octets) const {
        std::ofstream(chemin_ / table, std::ios::binary).write(octets.data(), std::streamsize(octets.size()));
    }

private:
    fs::path chemin_;
};

std::vector<char> lit(const fs::path& fichier) {
    std::ifstream f(fichier, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

bool trouve(const char* fen) {
    int score = 0;
    return sonde_fen(fen, &score) == 1;
}

std::size_t cache_bibliotheque() {
    TB_STATS stats{};
    tbstats_get(&stats);
    return stats.dtm_cachesize + stats.wdl_cachesize;
}

TEST(InstallationTables, DebianFoldersGiveThreePieceTables) {
    for (const char* chemin : {"/usr/share/gaviotatb/gtb1", "/usr/share/gaviotatb/gtb2", "/usr/share/gaviotatb/gtb3",
                               "/usr/share/gaviotatb/gtb4", "/usr/share/gaviotatb/gtb4/", DEBIAN}) {
        EXPECT_EQ(3, init_tables_finales(chemin).pieces_max) << chemin;
        EXPECT_EQ(3, tb_pieces_max) << chemin;
        EXPECT_TRUE(trouve(KQK)) << chemin;
    }
}

// The option's value is the rest of its line: a folder whose name has blanks works.
TEST(InstallationTables, NalimovPathWithBlanksThroughSetoption) {
    Dossier dossier("tables avec  des blancs");
    for (const auto& f : fs::directory_iterator(CP4)) fs::copy_file(f.path(), dossier.chemin() / f.path().filename());
    init_tables_finales("");
    ASSERT_EQ(0, tb_pieces_max);
    traite_setoption((" name NalimovPath value " + dossier.texte()).c_str());
    EXPECT_EQ(3, tb_pieces_max);
    EXPECT_TRUE(trouve(KQK));
    traite_setoption((" NAME nalimovpath value " + dossier.texte() + "/nothing").c_str());
    EXPECT_EQ(0, tb_pieces_max);
}

TEST(InstallationTables, PathsWithoutTablesGiveNone) {
    Dossier vide("vide");
    const std::string fichier = (CP4 / "kqk.gtb.cp4").string();
    for (const std::string& chemin : {std::string(""), std::string("<empty>"), std::string("/nonexistent/gtb"),
                                      vide.texte(), fichier, std::string(5000, 'x')}) {
        ASSERT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
        EXPECT_EQ(0, init_tables_finales(chemin.c_str()).pieces_max) << chemin;
        EXPECT_EQ(0, tb_pieces_max) << chemin;
        EXPECT_FALSE(trouve(KQK)) << chemin;
    }
    EXPECT_EQ(0, init_tables_finales(nullptr).pieces_max);
}

// NalimovPath is one word: a directory whose name has a blank works when given
// whole, and its first word alone finds nothing.
TEST(InstallationTables, DirectoryWithABlankInItsName) {
    Dossier dossier("mes tables");
    dossier.copie("kqk.gtb.cp4");
    EXPECT_EQ(3, init_tables_finales(dossier.texte().c_str()).pieces_max);
    EXPECT_TRUE(trouve(KQK));
    const std::string premier_mot = dossier.texte().substr(0, dossier.texte().find(' '));
    EXPECT_EQ(0, init_tables_finales(premier_mot.c_str()).pieces_max);
    EXPECT_FALSE(trouve(KQK));
}

TEST(InstallationTables, ANewPathReplacesTheTables) {
    Dossier tours("tours");
    tours.copie("krk.gtb.cp4");
    ASSERT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
    EXPECT_TRUE(trouve(KQK));
    EXPECT_EQ(3, init_tables_finales(tours.texte().c_str()).pieces_max);
    EXPECT_FALSE(trouve(KQK));
    EXPECT_TRUE(trouve(KRK));
    EXPECT_EQ(0, init_tables_finales("/nonexistent").pieces_max);
    EXPECT_FALSE(trouve(KRK));
    EXPECT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
    EXPECT_TRUE(trouve(KQK));
}

// Damaged files beside a good one: the good table is used, the damaged one is
// left out, and nothing crashes (the library alone would crash on most of them).
TEST(InstallationTables, DamagedFilesAreLeftOut) {
    const std::vector<char> bon = lit(CP4 / "kqk.gtb.cp4");
    ASSERT_GT(bon.size(), 1000u);
    std::vector<char> aleatoire(bon.size());
    std::uint32_t x = 12345;
    for (char& c : aleatoire) c = char((x = x * 1103515245 + 12345) >> 24);
    std::vector<char> entete_abimee = bon;
    entete_abimee[47] = char(0x7F);  // an offset of the block index, far past the end
    const std::vector<std::vector<char>> abimes = {
        {},
        std::vector<char>(bon.begin(), bon.begin() + 100),
        std::vector<char>(bon.begin(), bon.begin() + long(bon.size() / 2)),
        std::vector<char>(bon.size(), 0),
        aleatoire,
        entete_abimee,
    };
    for (std::size_t i = 0; i < abimes.size(); i++) {
        Dossier dossier("abime" + std::to_string(i));
        dossier.ecrit("kqk.gtb.cp4", abimes[i]);
        EXPECT_EQ(0, init_tables_finales(dossier.texte().c_str()).pieces_max) << "case " << i;
        EXPECT_FALSE(trouve(KQK)) << "case " << i;
        dossier.copie("krk.gtb.cp4");
        EXPECT_EQ(3, init_tables_finales(dossier.texte().c_str()).pieces_max) << "case " << i;
        EXPECT_FALSE(trouve(KQK)) << "case " << i;
        EXPECT_TRUE(trouve(KRK)) << "case " << i;
    }
}

// A sound block index over garbage blocks: the library cannot decompress them
// and the probe says it does not know.
TEST(InstallationTables, GarbageBlocksGiveNoInformation) {
    std::vector<char> octets = lit(CP4 / "kqk.gtb.cp4");
    for (std::size_t i = 60; i < octets.size(); i++) octets[i] = char(i * 7919 >> 3);
    Dossier dossier("blocs");
    dossier.ecrit("kqk.gtb.cp4", octets);
    EXPECT_EQ(3, init_tables_finales(dossier.texte().c_str()).pieces_max);
    EXPECT_FALSE(trouve(KQK));
}

TEST(InstallationTables, NalimovCacheFourGivesFourMegabytes) {
    fixe_cache_tables_finales(4 * 1048576);
    EXPECT_EQ(4194304, taille_cache_tb);
    EXPECT_NE(nullptr, cache_tb);
    ASSERT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
    EXPECT_EQ(4194304, taille_cache_tb);
    EXPECT_NE(nullptr, cache_tb);
    EXPECT_EQ(4194304u, cache_bibliotheque());
    fixe_cache_tables_finales(2 * 1048576);
    EXPECT_EQ(2097152u, cache_bibliotheque());
    ASSERT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
    EXPECT_EQ(2097152u, cache_bibliotheque());
}

// The buffer the engine hands over is where the kit keeps the values it has read.
TEST(InstallationTables, TheEngineBufferHoldsTheValuesRead) {
    fixe_cache_tables_finales(1048576);
    ASSERT_EQ(3, init_tables_finales(CP4.c_str()).pieces_max);
    auto entrees = [] {
        int n = 0;
        for (int i = 0; i < taille_cache_tb; i++) n += cache_tb[i] != 0;
        return n;
    };
    EXPECT_EQ(0, entrees());
    int premier = 0, second = 0;
    ASSERT_EQ(1, sonde_fen(KQK, &premier));
    EXPECT_GT(entrees(), 0);
    ASSERT_EQ(1, sonde_fen(KQK, &second));
    EXPECT_EQ(premier, second);
    // A new cache starts empty and the probes go on.
    fixe_cache_tables_finales(1048576);
    EXPECT_EQ(0, entrees());
    ASSERT_EQ(1, sonde_fen(KQK, &second));
    EXPECT_EQ(premier, second);
}

TEST(InstallationTables, CacheSetWithoutTables) {
    ASSERT_EQ(0, init_tables_finales("/nonexistent").pieces_max);
    fixe_cache_tables_finales(3 * 1048576);
    EXPECT_EQ(3145728, taille_cache_tb);
    EXPECT_EQ(0, tb_pieces_max);
    EXPECT_FALSE(trouve(KQK));
    ASSERT_EQ(3, init_tables_finales(DEBIAN).pieces_max);
    EXPECT_EQ(3145728u, cache_bibliotheque());
    // No buffer at all: the probes still answer.
    fixe_cache_tables_finales(0);
    EXPECT_EQ(nullptr, cache_tb);
    EXPECT_TRUE(trouve(KQK));
    fixe_cache_tables_finales(-5);
    EXPECT_TRUE(trouve(KRK));
}

}  // namespace
