// Transposition table: sizing, bank policy, ages, bounds, mate scores, the
// null-move hint; the singular-move memory; allocation that cannot fail.
#include "search/hash.h"

#include "board/cles.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

namespace {
constexpr std::int64_t MO = 1048576;

// Two keys on the same index (same low 32 bits) but different positions.
constexpr std::uint64_t CLE_A = 0x1111111100000005ull;
constexpr std::uint64_t CLE_B = 0x2222222200000005ull;

struct Table : ::testing::Test {
    void SetUp() override {
        alloue_hash(MO);
        age_hash = 0;
        vieillit_hash();  // a live age, as at the start of a search
    }
};

EntreeHash& banque(int b, std::uint64_t cle, int camp = 0) {
    std::uint32_t bas = std::uint32_t(cle);
    return table_hash[b][(camp ? ~bas : bas) & masque_hash];
}

struct Sonde {
    int resultat, note, menace;
    Coup coup;
};
Sonde sonde(int camp, int beta, int profondeur, int ply) {
    Sonde s{0, 12345, 7, 0xDEAD};
    s.resultat = sonde_hash(fil.pos, camp, beta, profondeur, ply, s.note, s.coup, s.menace);
    return s;
}
}  // namespace

TEST(Hash, SizesFollowTheBytes) {
    struct Cas {
        std::int64_t octets;
        std::uint32_t entrees;
    };
    const Cas cas[] = {{65536, 1024}, {MO, 16384}, {16 * MO, 262144}, {1024 * MO, 16777216}};
    for (const Cas& c : cas) {
        EXPECT_EQ(alloue_hash(c.octets), 48 * std::int64_t(c.entrees));
        EXPECT_EQ(entrees_hash, c.entrees);
        EXPECT_EQ(masque_hash, c.entrees - 1);
    }
    alloue_hash(65536);
}

TEST(Hash, TooSmallIsRaisedTo64KbWithAMessage) {
    testing::internal::CaptureStdout();
    std::int64_t octets = alloue_hash(0);
    std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(octets, 49152);
    EXPECT_EQ(entrees_hash, 1024u);
    EXPECT_NE(sortie.find("Il faut au moins 64 Ko\n"), std::string::npos);
    testing::internal::CaptureStdout();
    alloue_hash(-5 * MO);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Il faut au moins 64 Ko"), std::string::npos);
    EXPECT_EQ(entrees_hash, 1024u);
}

// A sanitiser reserves address space of its own: a limit on it says nothing then.
#if defined(__SANITIZE_ADDRESS__)
#define SOUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOUS_ASAN 1
#endif
#endif

// Pages of the process in memory now.
long pages_residentes() {
    long taille = 0, residentes = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &taille, &residentes) != 2) residentes = 0;
        std::fclose(f);
    }
    return residentes;
}

long pages_virtuelles() {
    long taille = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &taille) != 1) taille = 0;
        std::fclose(f);
    }
    return taille;
}

#ifndef SOUS_ASAN
// A size the machine cannot give (here: the address space left to the process is about
// 100 MB) keeps the table there was, entries and all, and says so; so does a size beyond
// the maximum, which is first capped with its own message.
TEST(Hash, ShortOfMemoryKeepsTheTableItHas) {
    struct Cas {
        std::int64_t avant, demande;
        const char* messages;
    } cas[] = {
        {65536, 1024 * MO, "info string Memoire insuffisante pour 1024 Mo : la table de hachage reste a 48 Ko\n"},
        {16 * MO, 1024 * MO, "info string Memoire insuffisante pour 1024 Mo : la table de hachage reste a 12288 Ko\n"},
        {16 * MO, std::int64_t(1) << 50,
         "info string Hash limite a 65536 Mo\n"
         "info string Memoire insuffisante pour 65536 Mo : la table de hachage reste a 12288 Ko\n"},
    };
    rlimit avant;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &avant), 0);
    for (const Cas& c : cas) {
        const std::int64_t octets_avant = alloue_hash(c.avant);
        fil.pos.cle_position = CLE_A;
        stocke_hash(fil.pos, 0, -100, 100, 7, 0x1234, 16, 3, 0);
        rlimit serre = avant;
        serre.rlim_cur = rlim_t(pages_virtuelles()) * 4096 + 100 * MO;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &serre), 0);
        testing::internal::CaptureStdout();
        const std::int64_t octets = alloue_hash(c.demande);
        const std::string sortie = testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_AS, &avant);
        EXPECT_EQ(octets, octets_avant) << c.demande;
        EXPECT_EQ(48 * std::int64_t(entrees_hash), octets_avant);
        EXPECT_EQ(sortie, c.messages);
        // The entry is still there.
        EXPECT_EQ(sonde(0, 100, 16, 3).resultat, HASH_EXACT) << c.avant;
        EXPECT_EQ(sonde(0, 100, 16, 3).coup, 0x1234u);
    }
    alloue_hash(65536);
}
#endif

// A large table is written when it is set, while the interface waits for "readyok":
// a first search that brought in each page it touched ran 5000 nodes in 7 s at 16 GB.
// Its clearing is shared among the cores: every share, ends included, is cleared.
TEST(Hash, LargeTablesArePagedInWhenSetAndClearedWhole) {
    const long avant = pages_residentes();
    const std::int64_t octets = alloue_hash(512 * MO);
    if (octets < 512 * MO / 2) GTEST_SKIP() << "no 512 MB to spare here";
    EXPECT_EQ(entrees_hash, 8388608u);
    EXPECT_GT(pages_residentes() - avant, long(octets / 2 / 4096)) << "the table was not written when set";
    auto cle_a = [](std::uint32_t indice) {
        // A key whose index (its low bits, side 0) is `indice`.
        return (std::uint64_t(0x5a5a5a) << 40) | indice;
    };
    const std::uint32_t indices[] = {0, 1, entrees_hash / 2 - 1, entrees_hash / 2, entrees_hash / 3 + 7,
                                     entrees_hash - 1};
    for (std::uint32_t i : indices) {
        fil.pos.cle_position = cle_a(i);
        stocke_hash(fil.pos, 0, -100, 100, 7, 0x1234, 16, 3, 0);
        ASSERT_EQ(sonde(0, 100, 16, 3).resultat, HASH_EXACT) << i;
    }
    efface_hash();
    for (std::uint32_t i : indices) {
        fil.pos.cle_position = cle_a(i);
        EXPECT_EQ(sonde(0, 100, 16, 3).resultat, HASH_ABSENT) << i;
    }
    alloue_hash(65536);
}

TEST(Hash, ReleasedTablesStillServe) {
    libere_hash();
    EXPECT_EQ(entrees_hash, 1024u);
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -100, 100, 7, 0x1234, 16, 3, 0);
    EXPECT_EQ(sonde(0, 100, 16, 3).resultat, HASH_EXACT);
    alloue_hash(65536);
}

TEST_F(Table, BoundsAndDepth) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x1234, 24, 2, 0);  // exact
    Sonde s = sonde(0, 50, 24, 2);
    EXPECT_EQ(s.resultat, HASH_EXACT);
    EXPECT_EQ(s.note, 10);
    EXPECT_EQ(s.coup, 0x1234u);
    EXPECT_EQ(s.menace, 0);
    EXPECT_EQ(sonde(0, 50, 32, 2).resultat, HASH_ABSENT) << "too shallow";
    EXPECT_EQ(sonde(0, 50, 32, 2).coup, 0x1234u) << "its move is still given";

    stocke_hash(fil.pos, 0, -50, 50, 60, 0x1234, 24, 2, 1);  // score >= beta: lower bound
    s = sonde(0, 50, 16, 2);
    EXPECT_EQ(s.resultat, HASH_BORNE_INF);
    EXPECT_EQ(s.menace, MENACE_MAT);
    stocke_hash(fil.pos, 0, -50, 50, -50, 0x1234, 24, 2, 0);  // score <= alpha: upper bound
    EXPECT_EQ(sonde(0, 50, 24, 2).resultat, HASH_BORNE_SUP);
    EXPECT_EQ(banque(0, CLE_A).drapeaux, BORNE_SUP | age_hash);
}

TEST_F(Table, TheCheckFlagIsNotStored) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x1234 | DRAPEAU_ECHEC | 0x80000000u, 24, 2, 0);
    EXPECT_EQ(sonde(0, 50, 24, 2).coup, 0x1234u);
}

TEST_F(Table, ShallowerResultOfTheSameSearchGoesToBankOne) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 40, 2, 0);
    stocke_hash(fil.pos, 0, -50, 50, 20, 0x222, 16, 2, 0);
    EXPECT_EQ(banque(0, CLE_A).coup, 0x111u);
    EXPECT_EQ(banque(0, CLE_A).profondeur, 40);
    EXPECT_EQ(banque(1, CLE_A).coup, 0x222u);
    // The probe finds bank 0 first.
    EXPECT_EQ(sonde(0, 50, 16, 2).note, 10);
    // As deep or deeper: bank 0 is overwritten for the same key.
    stocke_hash(fil.pos, 0, -50, 50, 30, 0x333, 40, 2, 0);
    EXPECT_EQ(banque(0, CLE_A).coup, 0x333u);
    EXPECT_EQ(banque(1, CLE_A).coup, 0x222u);
}

TEST_F(Table, OtherPositionEvictsBankZeroIntoBankOne) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 16, 2, 0);
    fil.pos.cle_position = CLE_B;
    stocke_hash(fil.pos, 0, -50, 50, 20, 0x222, 24, 2, 0);
    EXPECT_EQ(banque(0, CLE_B).cle, CLE_B);
    EXPECT_EQ(banque(1, CLE_B).cle, CLE_A);
    // Both are still found.
    fil.pos.cle_position = CLE_A;
    EXPECT_EQ(sonde(0, 50, 16, 2).note, 10);
    fil.pos.cle_position = CLE_B;
    EXPECT_EQ(sonde(0, 50, 24, 2).note, 20);
}

TEST_F(Table, OlderEntryMovesToBankOneWhateverItsDepth) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 200, 2, 0);
    vieillit_hash();  // the next search
    fil.pos.cle_position = CLE_B;
    stocke_hash(fil.pos, 0, -50, 50, 20, 0x222, 8, 2, 0);
    EXPECT_EQ(banque(0, CLE_B).cle, CLE_B);
    EXPECT_EQ(banque(1, CLE_B).cle, CLE_A);
    EXPECT_EQ(banque(1, CLE_B).profondeur, 200);
}

TEST_F(Table, MateScoresAreStoredFromTheNode) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -30001, 30001, 30000 - 10, 0x111, 24, 5, 0);
    EXPECT_EQ(banque(0, CLE_A).note, 30000 - 5);
    EXPECT_EQ(sonde(0, 30001, 24, 7).note, 30000 - 12);
    stocke_hash(fil.pos, 0, -30001, 30001, -(30000 - 10), 0x111, 24, 5, 0);
    EXPECT_EQ(banque(0, CLE_A).note, -(30000 - 5));
    EXPECT_EQ(sonde(0, 30001, 24, 7).note, -(30000 - 12));
    // The same from bank 1.
    stocke_hash(fil.pos, 0, -30001, 30001, 100, 0x222, 200, 5, 0);  // deep entry keeps bank 0
    stocke_hash(fil.pos, 0, -30001, 30001, 30000 - 10, 0x333, 24, 5, 0);
    ASSERT_EQ(banque(1, CLE_A).note, 30000 - 5);
    fil.pos.cle_position = CLE_B;  // a different position on the same index, so bank 0 misses
    banque(1, CLE_A).cle = CLE_B;
    banque(1, CLE_B).controle = controle_entree(banque(1, CLE_B));  // a whole entry of CLE_B
    EXPECT_EQ(sonde(0, 30001, 24, 7).note, 30000 - 12);
    // Too shallow: the raw stored score.
    EXPECT_EQ(sonde(0, 30001, 32, 7).note, 30000 - 5);
    // Ordinary scores are not touched.
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -30001, 30001, 29800, 0x111, 300, 5, 0);
    EXPECT_EQ(sonde(0, 30001, 24, 7).note, 29800);
}

TEST_F(Table, ShallowUpperBoundSaysNullMoveWouldFail) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, 0, 100, -50, 0x111, 8, 2, 0);  // upper bound -50, one ply deep
    // At depth 32 the null move searches 32 - 24 = 8: deep enough to trust.
    Sonde s = sonde(0, 0, 32, 2);
    EXPECT_EQ(s.resultat, HASH_SANS_NUL);
    EXPECT_EQ(s.coup, 0x111u);
    EXPECT_EQ(sonde(0, 0, 33, 2).resultat, HASH_ABSENT) << "not deep enough for the null move either";
    EXPECT_EQ(sonde(0, -50, 32, 2).resultat, HASH_ABSENT) << "the bound is not below beta";
    stocke_hash(fil.pos, 0, -100, 0, 50, 0x111, 8, 2, 0);  // a lower bound says nothing of the kind
    EXPECT_EQ(sonde(0, 100, 32, 2).resultat, HASH_ABSENT);
}

TEST_F(Table, SideToMoveChangesTheIndex) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 24, 2, 0);
    EXPECT_EQ(sonde(1, 50, 24, 2).resultat, HASH_ABSENT);
    stocke_hash(fil.pos, 1, -50, 50, -10, 0x222, 24, 2, 0);
    EXPECT_EQ(sonde(0, 50, 24, 2).note, 10);
    EXPECT_EQ(sonde(1, 50, 24, 2).note, -10);
    EXPECT_EQ(banque(0, CLE_A, 1).cle, CLE_A) << "the key is stored as it is";
}

TEST_F(Table, ClearingForgetsEverything) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 24, 2, 0);
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 8, 2, 0);
    efface_hash();
    EXPECT_EQ(sonde(0, 50, 0, 2).resultat, HASH_ABSENT);
    EXPECT_EQ(banque(0, CLE_A).drapeaux, 0);
    EXPECT_EQ(banque(1, CLE_A).cle, 0u);
}

TEST(Hash, AgeWrapsAtEight) {
    age_hash = 6;
    vieillit_hash();
    EXPECT_EQ(age_hash.load(), 7);
    vieillit_hash();
    EXPECT_EQ(age_hash.load(), 0);
}

TEST(Hash, SingularMovesKeptTwoPliesDeep) {
    fil.pos.cle_position = CLE_A;
    stocke_singulier(fil.pos, 0, 0x1234 | DRAPEAU_ECHEC, 48);
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 48), 0x1234u);
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 64), 0x1234u) << "two plies shallower is enough";
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 65), 0u);
    EXPECT_EQ(sonde_singulier(fil.pos, 1, 48), 0u) << "the other side to move";
    const EntreeSinguliere& blanc = table_singuliers[CLE_A % TAILLE_SINGULIERS];
    EXPECT_EQ(blanc.cle ^ donnees_singulieres(blanc), CLE_A);
    stocke_singulier(fil.pos, 1, 0x777, 48);
    const EntreeSinguliere& noir = table_singuliers[(~CLE_A) % TAILLE_SINGULIERS];
    EXPECT_EQ(noir.cle ^ donnees_singulieres(noir), ~CLE_A);
    EXPECT_EQ(sonde_singulier(fil.pos, 1, 48), 0x777u);
    stocke_singulier(fil.pos, 0, 0, 80);  // tested again, nothing singular
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 48), 0u);
}

TEST(Hash, ClearingThePawnTable) {
    fil.cache_pions.table_hash_pions[7].cle = 99;
    fil.cache_pions.table_hash_pions[7].score = 5;
    fil.cache_pions.table_hash_pions[7].passes_blancs = 1;
    efface_hash_pions(fil);
    EXPECT_EQ(fil.cache_pions.table_hash_pions[7].cle, 0u);
    EXPECT_EQ(fil.cache_pions.table_hash_pions[7].score, 0);
    EXPECT_EQ(fil.cache_pions.table_hash_pions[7].passes_blancs, 0);
}

// Threads write entries field by field without a lock: an entry whose fields come from
// two writes must read as absent, never as a mix.
TEST_F(Table, TornEntryIsNeverUsed) {
    fil.pos.cle_position = CLE_A;
    stocke_hash(fil.pos, 0, -50, 50, 10, 0x111, 24, 2, 0);
    ASSERT_EQ(sonde(0, 50, 24, 2).resultat, HASH_EXACT);
    EntreeHash& e = banque(0, CLE_A);
    const EntreeHash entiere = e;
    e.coup = 0x222;  // another thread's move, written before the rest of its entry
    EXPECT_EQ(sonde(0, 50, 24, 2).resultat, HASH_ABSENT);
    e = entiere;
    e.note = 99;
    EXPECT_EQ(sonde(0, 50, 24, 2).resultat, HASH_ABSENT);
    e = entiere;
    e.profondeur = 200;
    EXPECT_EQ(sonde(0, 50, 24, 2).resultat, HASH_ABSENT);
    e = entiere;
    EXPECT_EQ(sonde(0, 50, 24, 2).resultat, HASH_EXACT);
}

TEST(Hash, TornSingularEntryIsNeverUsed) {
    fil.pos.cle_position = CLE_A;
    stocke_singulier(fil.pos, 0, 0x1234, 48);
    EntreeSinguliere& e = table_singuliers[CLE_A % TAILLE_SINGULIERS];
    e.coup = 0x777;  // half of another write
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 48), 0u);
    stocke_singulier(fil.pos, 0, 0x1234, 48);
    EXPECT_EQ(sonde_singulier(fil.pos, 0, 48), 0x1234u);
}
