// The book lookup: candidates, weights, the draw, the printed lines and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "book/san.h"
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// A position of the book given by its moves from the start, with its statistics.
struct Position {
    std::vector<const char*> coups;
    std::uint32_t n, w, l;
    float elo = 0, elo_adverse = 0;  // average ratings, stored as sums over n games
};

// Plays the SAN moves on fil.pos from the start and returns the key there; fil.pos is left at that
// position, which racine and the lookups rely on.
std::uint64_t cle_apres(const std::vector<const char*>& coups) {
    pgn_position_depart(fil.pos);
    for (const char* c : coups) pgn_joue(fil.pos, pgn_resout_san(fil.pos, c));
    return pgn_cle(fil.pos);
}

// Turns the average ratings back into sums over n games; every other field stays zero from the
// value-initialised record.
StatistiquesPosition statistiques(const Position& p) {
    StatistiquesPosition s{};
    s.parties = p.n;
    s.gains = p.w;
    s.pertes = p.l;
    s.somme_elo = p.elo * float(p.n);
    s.somme_elo_adverse = p.elo_adverse * float(p.n);
    // A zero average counts as no rated games, so the printed line shows "Elo=?" as in the a3 test
    // below.
    s.nb_elo = p.elo > 0 ? p.n : 0;
    s.nb_elo_adverse = p.elo_adverse > 0 ? p.n : 0;
    return s;
}

// Writes the two files, keys sorted. `garde` records of the statistics file (-1: all).
std::string ecrit_livre(const std::string& nom, const std::vector<Position>& positions, int garde = -1) {
    // The map sorts keys in ascending order, and a repeated move list overwrites its earlier
    // entry, so the key file holds no duplicates.
    std::map<std::uint64_t, StatistiquesPosition> tri;
    for (const Position& p : positions) {
        std::uint64_t k = cle_apres(p.coups);
        tri[k] = statistiques(p);
        // Each statistics record carries its own key, set after the copy so statistics() need not
        // know it.
        tri[k].cle = k;
    }
    std::string cles, stats;
    for (auto& [k, s] : tri) {
        // Each key is written as its 8 raw bytes and each record as its first 40 bytes, so record
        // i of the statistics file belongs to key i of the key file.
        cles.append(reinterpret_cast<const char*>(&k), 8);
        stats.append(reinterpret_cast<const char*>(&s), 40);
    }
    // garde >= 0 cuts the statistics file to that many records; -1 keeps them all; -2 keeps them
    // all but the file is then never written.
    if (garde >= 0) stats.resize(std::size_t(garde) * 40);
    std::string dir = repertoire_temporaire(nom);
    ecrit_fichier(dir + "/Talvor.bib", cles);
    if (garde != -2) ecrit_fichier(dir + "/Encyclopedie.bib", stats);
    return dir;
}

// The search position after `coups`, with its legal moves as the root list.
void racine(const std::vector<const char*>& coups) {
    // Only the side effect is wanted: fil.pos is set to the position, and the key is dropped.
    cle_apres(coups);
    static Coup legaux[COUPS_MAX_POSITION];
    int n = pgn_coups_legaux(fil.pos, legaux, COUPS_MAX_POSITION);
    // The root list is pile_coups[debut_coups[0], debut_coups[1]), the range that
    // coup_bibliotheque reads and GarbageKeyFileNeverCrashes walks.
    std::copy(legaux, legaux + n, fil.pos.pile_coups);
    fil.pos.debut_coups[0] = 0;
    fil.pos.debut_coups[1] = n;
}

void ouvre(const std::string& dir) {
    // Closes any book left open by an earlier test, since the lookup state is global. A failed
    // ASSERT here returns only from this helper, not from the calling test.
    ferme_bibliotheque();
    ASSERT_TRUE(fixe_repertoire_bibliotheque(dir.c_str()));
    ouvre_bibliotheque();
    ASSERT_EQ(recherches_depuis_livre, 1);
}

// The null move prints as "0" so that "no move" can be compared as a string.
std::string texte(Coup m) {
    char t[8];
    return m ? texte_coup(m, t) : "0";
}

// The move chosen and everything printed.
std::pair<std::string, std::string> demande(int camp) {
    // Standard output is captured so that the "info string" lines printed by the lookup can be
    // compared byte for byte.
    testing::internal::CaptureStdout();
    Coup m = coup_bibliotheque(fil.pos, camp);
    return {texte(m), testing::internal::GetCapturedStdout()};
}

// e4 with 4 games and 3 wins, d4 with 2 games and 2 wins, both against an average of 2300.
const std::vector<Position> premier_coup = {
    {{"e4"}, 4, 3, 0, 2400, 2300},
    {{"d4"}, 2, 2, 0, 2450, 2300},
};

TEST(Livre, ClosedBookSaysNothing) {
    prepare_tables();
    ferme_bibliotheque();
    // With the book closed, coup_bibliotheque returns 0, prints nothing and the counter stays 0.
    racine({});
    auto [coup, sortie] = demande(0);
    EXPECT_EQ(coup, "0");
    EXPECT_EQ(sortie, "");
    EXPECT_EQ(recherches_depuis_livre, 0);
}

TEST(Livre, StartPositionNeedNotBeInTheFileAndLinesAreExact) {
    prepare_tables();
    std::string dir = ecrit_livre("depart", premier_coup);
    ouvre(dir);
    racine({});
    // A negative index means the key is absent, yet the candidates are still found through the
    // keys reached by the root's legal moves.
    ASSERT_LT(cherche_cle_bibliotheque(pgn_cle(fil.pos)), 0);  // the start position is not stored
    // In tournament mode the heaviest candidate is played, d4 at weight 2 over e4 at 1.6875; the
    // bracketed shares are 1.6875 / 3.6875 = 45.8 % and 2 / 3.6875 = 54.2 %.
    option_tournoi = 1;
    auto [coup, sortie] = demande(0);
    option_tournoi = 0;
    // e4: N=4, W=3, D=1, r = 3/4, weight 4 x 0.421875 = 1.6875; d4: r = 1, weight 2.
    // p(e4) = (1 + 6) x 50 / 4 = 87.5, dp[37] = 322; p(d4) = 100, dp[50] = 800.
    EXPECT_EQ(sortie,
              "info string e2e4 [45.8%] : N=4 87.5% (3,1,0) Elo=2400 Elo Perf=2622\n"
              "info string d2d4 [54.2%] : N=2 100.0% (2,0,0) Elo=2450 Elo Perf=3100\n");
    EXPECT_EQ(coup, "d2d4");
    ferme_bibliotheque();
}

TEST(Livre, LookupLeavesThePositionAsItWas) {
    prepare_tables();
    // The board bytes, the ply-0 castling rights and the full key are saved, then compared after
    // the lookup.
    ouvre(ecrit_livre("intact", premier_coup));
    racine({});
    std::int8_t avant[64];
    std::memcpy(avant, fil.pos.plateau, 64);
    EtatPly etat = fil.pos.etat_ply[0];
    std::uint64_t cle = cle_complete(fil.pos, 0, 0);
    demande(0);
    EXPECT_EQ(std::memcmp(avant, fil.pos.plateau, 64), 0);
    EXPECT_EQ(fil.pos.etat_ply[0].roque_blanc, etat.roque_blanc);
    EXPECT_EQ(cle_complete(fil.pos, 0, 0), cle);
    ferme_bibliotheque();
}

TEST(Livre, RootMissingFromTheBookGivesNothing) {
    prepare_tables();
    // After 1.a3 a6 is in the book, but the root 1.a3 is not: nothing is asked further.
    ouvre(ecrit_livre("racine", {{{"a3", "a6"}, 5, 5, 0}, {{"e4"}, 4, 3, 0}}));
    racine({"a3"});
    auto [coup, sortie] = demande(1);
    EXPECT_EQ(coup, "0");
    EXPECT_EQ(sortie, "");
    ferme_bibliotheque();
    // With the root present, Black is offered a6.
    ouvre(ecrit_livre("racine2", {{{"a3", "a6"}, 5, 5, 0}, {{"a3"}, 9, 0, 9}}));
    racine({"a3"});
    auto [coup2, sortie2] = demande(1);
    EXPECT_EQ(coup2, "a7a6");
    EXPECT_EQ(sortie2, "info string a7a6 [100.0%] : N=5 100.0% (5,0,0) Elo=? Elo Perf=?\n");
    ferme_bibliotheque();
}

// poids_candidat takes a candidate's statistics and the total games over all candidates.
TEST(Livre, WeightRules) {
    prepare_tables();
    struct Cas {
        StatistiquesPosition st;
        std::uint64_t total;
        float poids;
    };
    auto st = [](std::uint32_t n, std::uint32_t w, std::uint32_t l) {
        StatistiquesPosition s{};
        s.parties = n, s.gains = w, s.pertes = l;
        return s;
    };
    const Cas cas[] = {
        {st(9, 9, 0), 100, 0.0f},         // 9 % of the games: cut
        {st(10, 10, 0), 100, 10.0f},      // just above 9 %
        {st(5, 5, 0), 100, 0.0f},         // 5 %
        {st(50, 0, 0), 100, 0.0f},        // all drawn, never won: W = 0
        {st(50, 0, 50), 50, 0.0f},
        {st(4, 3, 0), 6, 1.6875f},        // s = 3 + 1/2 rounded down
        {st(10, 5, 5), 10, 1.25f},
        {st(8, 2, 2), 8, 8.0f * 0.125f},  // s = 2 + 2 = 4, r = 1/2
    };
    // The expected weights fit n × r³ with r = (w + ⌊d/2⌋) / n, zero when w is 0 and cut when n ≤
    // ⌊9 × total / 100⌋; for example st(10,5,5) gives d = 0, r = 1/2, 10 × 0.125 = 1.25.
    for (std::size_t i = 0; i < std::size(cas); i++)
        EXPECT_FLOAT_EQ(poids_candidat(cas[i].st, cas[i].total), cas[i].poids) << i;
    // floor(9 x 11 / 100) = 0, so a single game out of 11 still counts.
    EXPECT_FLOAT_EQ(poids_candidat(st(1, 1, 0), 11), 1.0f);
    // Here ⌊9 × 12 / 100⌋ = 1, so the single game is cut.
    EXPECT_FLOAT_EQ(poids_candidat(st(1, 1, 0), 12), 0.0f);
}

TEST(Livre, CutAndNeverWonCandidatesPrintNoLine) {
    prepare_tables();
    // Out of 100 games, d4 with 5 is cut at 9 % and c4 has no wins, so only e4 has weight and only
    // its line is printed.
    ouvre(ecrit_livre("coupe", {{{"e4"}, 91, 50, 20}, {{"d4"}, 5, 5, 0}, {{"c4"}, 4, 0, 0}}));
    racine({});
    auto [coup, sortie] = demande(0);
    EXPECT_EQ(coup, "e2e4");
    EXPECT_EQ(std::count(sortie.begin(), sortie.end(), '\n'), 1) << sortie;
    EXPECT_EQ(sortie.rfind("info string e2e4 [100.0%] : N=91 ", 0), 0u) << sortie;
    ferme_bibliotheque();
    // Only drawn games behind the one candidate: weight 0, no move, no line.
    ouvre(ecrit_livre("nulles", {{{"e4"}, 30, 0, 0}}));
    racine({});
    auto [coup2, sortie2] = demande(0);
    EXPECT_EQ(coup2, "0");
    EXPECT_EQ(sortie2, "");
    ferme_bibliotheque();
}

// The value the test expects from the generator after seeding with graine: one linear congruential
// step, keeping the upper 16 bits.
std::uint32_t tirage_attendu(std::uint32_t graine) {
    std::uint32_t etat = graine * 1103515245u + 12345u;
    return etat >> 16;
}

TEST(Livre, TournamentAndTheDraw) {
    prepare_tables();
    // Weights 60 and 20: all games won.
    ouvre(ecrit_livre("tirage", {{{"e4"}, 60, 60, 0}, {{"d4"}, 20, 20, 0}}));
    racine({});
    // Tournament mode takes the draw out: e4 at weight 60 is chosen for every seed.
    option_tournoi = 1;
    for (std::uint32_t graine = 0; graine < 50; graine++) {
        initialise_alea16(graine * 7919u);
        EXPECT_EQ(demande(0).first, "e2e4");
    }
    option_tournoi = 0;
    int premiers = 0;
    for (std::uint32_t graine = 0; graine < 400; graine++) {
        initialise_alea16(graine * 7919u);
        // The 16-bit draw is scaled into [0, 80), the total weight; values below 60, e4's weight,
        // select e4.
        float x = float(tirage_attendu(graine * 7919u)) * 80.0f * 1.5259022e-5f;
        auto [coup, sortie] = demande(0);
        EXPECT_EQ(coup, x < 60.0f ? "e2e4" : "d2d4") << graine;
        // Both lines are printed whichever move is drawn.
        EXPECT_EQ(sortie,
                  "info string e2e4 [75.0%] : N=60 100.0% (60,0,0) Elo=? Elo Perf=?\n"
                  "info string d2d4 [25.0%] : N=20 100.0% (20,0,0) Elo=? Elo Perf=?\n");
        premiers += coup == "e2e4";
    }
    // About 75 % of 400 seeds, 300, should give e4; the bounds allow for the spread of the draws.
    EXPECT_GT(premiers, 240);
    EXPECT_LT(premiers, 360);
    ferme_bibliotheque();
}

TEST(Livre, EloPerformanceUsesTheFideTable) {
    struct Cas {
        std::uint32_t n, w, l;
        int attendu;  // opponents average 2000
    };
    const Cas cas[] = {
        {10, 5, 5, 2000},      // 50 %, D = 0
        {4, 3, 0, 2322},       // 87.5 % -> 87 -> 322
        {2, 2, 0, 2800},       // 100 %
        {2, 0, 2, 1200},       // 0 %
        {4, 1, 3, 1807},       // 25 %
        {100, 51, 49, 2007},   // 51 %
        {100, 49, 51, 1993},   // 49 %
        {200, 199, 0, 2677},   // 99.75 % -> 99
        {3, 2, 1, 2117},       // 66.67 % -> 66 -> 117
        {3, 1, 2, 1883},       // 33.33 %: t = -16.67 truncated toward zero, -ecart[16]
    };
    for (const Cas& c : cas) {
        StatistiquesPosition s{};
        s.parties = c.n, s.gains = c.w, s.pertes = c.l;
        // The opponents' average is the sum over its count, 2000 here; the count must be nonzero
        // for a performance to exist.
        s.somme_elo_adverse = 2000.0f * float(c.n);
        s.nb_elo_adverse = c.n;
        EXPECT_EQ(performance_elo(s), c.attendu) << c.n << " " << c.w << " " << c.l;
    }
}

TEST(Livre, UnknownValuesPrintWithoutDividingByZero) {
    struct Cas {
        StatistiquesPosition st;
        const char* attendu;
    };
    StatistiquesPosition vide{};
    StatistiquesPosition sans_elo{};
    // The bracket prints wins, draws and losses; draws are derived as 10 - 5 - 5 = 0.
    sans_elo.parties = 10, sans_elo.gains = 5, sans_elo.pertes = 5;
    StatistiquesPosition elo_seul = sans_elo;
    // 24000 over 10 rated games prints as 2400.
    elo_seul.somme_elo = 24000, elo_seul.nb_elo = 10;
    StatistiquesPosition adverse_seul = sans_elo;
    // 21000 / 10 = 2100 at a 50 % score, so the performance is 2100 with a difference of 0.
    adverse_seul.somme_elo_adverse = 21000, adverse_seul.nb_elo_adverse = 10;
    const Cas cas[] = {
        {vide, "N=0 ?% (0,0,0) Elo=? Elo Perf=?\n"},
        {sans_elo, "N=10 50.0% (5,0,5) Elo=? Elo Perf=?\n"},
        {elo_seul, "N=10 50.0% (5,0,5) Elo=2400 Elo Perf=?\n"},
        {adverse_seul, "N=10 50.0% (5,0,5) Elo=? Elo Perf=2100\n"},
    };
    for (const Cas& c : cas) {
        testing::internal::CaptureStdout();
        ecrit_statistiques_bibliotheque(c.st);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.attendu);
    }
}

TEST(Livre, CorruptRecordsNeverCrash) {
    prepare_tables();
    StatistiquesPosition s{};
    // Wins and losses far above the game count, a NaN rating sum and a huge opponent sum: only a
    // finished line and no crash are required.
    s.parties = 3, s.gains = 4000000000u, s.pertes = 4000000000u;
    s.somme_elo = std::nanf(""), s.nb_elo = 1;
    s.somme_elo_adverse = 3.0e38f, s.nb_elo_adverse = 1;
    char ligne[TAILLE_LIGNE_STATISTIQUES];
    formate_statistiques(ligne, sizeof ligne, s);
    EXPECT_NE(std::strchr(ligne, '\n'), nullptr);
    performance_elo(s);
    poids_candidat(s, 3);
    // Counts at the 32-bit maximum and a total of 40 times that, which still fits in 64 bits.
    s.parties = 0xFFFFFFFFu, s.gains = 0xFFFFFFFFu, s.pertes = 0;
    formate_statistiques(ligne, sizeof ligne, s);
    poids_candidat(s, 0xFFFFFFFFull * 40);
}

TEST(Livre, MissingOrShortStatisticsWeighNothing) {
    prepare_tables();
    // No statistics file: the candidates are found but weigh 0.
    ouvre(ecrit_livre("sansstats", premier_coup, -2));
    racine({});
    auto [coup, sortie] = demande(0);
    EXPECT_EQ(coup, "0");
    EXPECT_EQ(sortie, "");
    ferme_bibliotheque();
    // One record for two keys: only the first key (the smaller) has statistics.
    std::string dir = ecrit_livre("court", premier_coup, 1);
    ouvre(dir);
    racine({});
    std::uint64_t total;
    CandidatLivre c[MAX_CANDIDATS];
    // cherche_candidats returns the number of candidates and sets total.
    ASSERT_EQ(cherche_candidats(fil.pos, 0, c, MAX_CANDIDATS, total), 2);
    int avec = (c[0].statistiques.parties > 0) + (c[1].statistiques.parties > 0);
    EXPECT_EQ(avec, 1);
    auto [coup2, sortie2] = demande(0);
    // The one candidate with statistics is played, and only its line is printed.
    EXPECT_NE(coup2, "0");
    EXPECT_EQ(std::count(sortie2.begin(), sortie2.end(), '\n'), 1);
    ferme_bibliotheque();
}

TEST(Livre, DuplicateKeysAndOddSizedFiles) {
    prepare_tables();
    std::uint64_t k = cle_apres({"e4"});
    StatistiquesPosition s{};
    s.parties = 3, s.gains = 3;
    std::string cles, stats;
    // Five copies of e4's key, each with an identical record of 3 games, 3 wins.
    for (int i = 0; i < 5; i++) {
        cles.append(reinterpret_cast<const char*>(&k), 8);
        stats.append(reinterpret_cast<const char*>(&s), 40);
    }
    std::string dir = repertoire_temporaire("doublons");
    ecrit_fichier(dir + "/Talvor.bib", cles + "abc");  // a stray tail is ignored
    ecrit_fichier(dir + "/Encyclopedie.bib", stats);
    ouvre(dir);
    // The 3 trailing bytes are dropped: 43 bytes give 5 whole keys.
    EXPECT_EQ(nb_cles_bibliotheque, 5u);
    EXPECT_EQ(cherche_cle_bibliotheque(k), 0);  // the first of equal keys
    racine({});
    EXPECT_EQ(demande(0).first, "e2e4");
    ferme_bibliotheque();
    // Shorter than one key: open, but empty.
    ecrit_fichier(dir + "/Talvor.bib", "abcde");
    ouvre(dir);
    EXPECT_EQ(nb_cles_bibliotheque, 0u);
    racine({});
    EXPECT_EQ(demande(0).first, "0");
    ferme_bibliotheque();
    // Empty or missing: the book stays closed.
    ecrit_fichier(dir + "/Talvor.bib", "");
    // ouvre_bibliotheque reuses the directory set earlier through ouvre; an empty key file leaves
    // the book closed, with the counter at 0.
    ouvre_bibliotheque();
    EXPECT_EQ(recherches_depuis_livre, 0);
    std::remove((dir + "/Talvor.bib").c_str());
    ouvre_bibliotheque();
    EXPECT_EQ(recherches_depuis_livre, 0);
    EXPECT_EQ(demande(0).first, "0");
}

TEST(Livre, GarbageKeyFileNeverCrashes) {
    prepare_tables();
    std::string dir = repertoire_temporaire("ordures");
    std::string t;
    std::uint32_t x = 99;
    // 80000 pseudo-random bytes make 10000 keys; the statistics file gets 4000 bytes, 100 records
    // of 40.
    for (int i = 0; i < 80000; i++) t += char((x = x * 1664525u + 1013904223u) >> 24);
    ecrit_fichier(dir + "/Talvor.bib", t);
    ecrit_fichier(dir + "/Encyclopedie.bib", t.substr(0, 4000));
    ouvre(dir);
    // Whatever the file holds, the answer is no move or one of the root's legal moves.
    const struct {
        std::vector<const char*> coups;
        std::size_t legaux;
    } cas[] = {{{}, 20}, {{"e4", "e5"}, 29}};
    for (const auto& c : cas) {
        racine(c.coups);
        std::vector<std::string> reponses{"0"};
        for (int i = fil.pos.debut_coups[0]; i < fil.pos.debut_coups[1]; i++)
            reponses.push_back(texte(fil.pos.pile_coups[i]));
        ASSERT_EQ(reponses.size(), c.legaux + 1);
        const std::string coup = demande(0).first;
        EXPECT_NE(std::find(reponses.begin(), reponses.end(), coup), reponses.end())
            << coup << " after " << c.coups.size();
    }
    ferme_bibliotheque();
}

TEST(Livre, TooLongDirectoryIsRefusedAndThePreviousKept) {
    // A valid directory is set first so that the refusal can be shown to keep it.
    ASSERT_TRUE(fixe_repertoire_bibliotheque("/tmp/livres"));
    std::string long_nom(TAILLE_CHEMIN_LIVRE, 'a');
    testing::internal::CaptureStdout();
    // The refusal prints an "info string" message and returns false.
    EXPECT_FALSE(fixe_repertoire_bibliotheque(long_nom.c_str()));
    std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie.rfind("info string ", 0), 0u);
    EXPECT_STREQ(repertoire_bibliotheque, "/tmp/livres");
    // The longest directory that still fits: 127 characters for ".../Encyclopedie.bib".
    std::string juste(TAILLE_CHEMIN_LIVRE - 1 - std::strlen("/Encyclopedie.bib"), 'b');
    EXPECT_TRUE(fixe_repertoire_bibliotheque(juste.c_str()));
    // One character more than the longest fitting directory is refused.
    EXPECT_FALSE(fixe_repertoire_bibliotheque((juste + "b").c_str()));
}

}  // namespace
