// The book builder: what it counts, what it skips, sorted unique keys, bounded memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "book/construction.h"
#include "book/pgn.h"
#include "tools/parties_au_hasard.h"
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// Replays the SAN moves from the start position on the shared fil.pos and returns the key reached;
// an empty list gives the start position's own key.
std::uint64_t cle_apres(const std::vector<const char*>& coups) {
    pgn_position_depart(fil.pos);
    for (const char* c : coups) pgn_joue(fil.pos, pgn_resout_san(fil.pos, c));
    return pgn_cle(fil.pos);
}

// Keeps the keys in file order, so sortedness can be checked, and the records by key, so a
// position can be looked up.
struct Livre {
    std::vector<std::uint64_t> cles;
    std::map<std::uint64_t, StatistiquesPosition> stats;
};

// Talvor.bib holds 8-byte keys and Encyclopedie.bib one 40-byte record per key, in the same order:
// 3 keys make files of 24 and 120 bytes.
Livre lit_livre(const std::string& dir) {
    Livre l;
    std::string c = lit_fichier(dir + "/Talvor.bib"), s = lit_fichier(dir + "/Encyclopedie.bib");
    EXPECT_EQ(c.size() % 8, 0u);
    EXPECT_EQ(s.size(), c.size() / 8 * 40);
    // The loop stops at whichever file runs out first, so a size mismatch is reported by the
    // EXPECTs above without reading past either buffer.
    for (std::size_t i = 0; i + 8 <= c.size() && (i / 8 + 1) * 40 <= s.size(); i += 8) {
        std::uint64_t k;
        std::memcpy(&k, c.data() + i, 8);
        StatistiquesPosition st;
        std::memcpy(&st, s.data() + i / 8 * 40, 40);
        l.cles.push_back(k);
        l.stats[k] = st;
    }
    return l;
}

// The options arrive by value, so forcing progres off here leaves the caller's struct untouched; a
// failed build is reported but the summary is still returned.
BilanConstruction construit(const std::string& dir, const std::vector<std::string>& pgn, OptionsConstruction o = {}) {
    prepare_tables();
    o.progres = false;
    BilanConstruction b;
    EXPECT_TRUE(construit_livre(fil.pos, dir.c_str(), pgn, o, b, nullptr));
    return b;
}

TEST(Construction, CountsGamesResultsAndRatings) {
    std::string dir = repertoire_temporaire("petit");
    BilanConstruction b = construit(dir, {donnees("petit.pgn")});
    // The nine games read split into 6 kept, 1 unreadable, 1 without a result and 1 with another
    // start: 6 + 1 + 1 + 1 = 9.
    EXPECT_EQ(b.parties_lues, 9u);
    EXPECT_EQ(b.parties_gardees, 6u);
    EXPECT_EQ(b.illisibles, 1u);
    EXPECT_EQ(b.sans_resultat, 1u);
    EXPECT_EQ(b.autre_depart, 1u);
    // One term per kept game, the positions it added: 4 + 4 + 2 + 3 + 3 + 3 = 19.
    EXPECT_EQ(b.positions, 4u + 4u + 2u + 3u + 3u + 3u);
    Livre l = lit_livre(dir);
    // Strictly increasing keys prove both the sort order and that no key was written twice.
    for (std::size_t i = 1; i < l.cles.size(); i++) ASSERT_LT(l.cles[i - 1], l.cles[i]) << "sorted, one per key";
    EXPECT_EQ(l.cles.size(), b.cles_ecrites);
    // Each record carries its own key, which must match the key at the same index.
    for (auto& [k, st] : l.stats) EXPECT_EQ(st.cle, k);

    struct Attendu {
        std::vector<const char*> coups;
        std::uint32_t n, w, l, nb_elo, nb_adverse;
        float somme, somme_adverse;
    };
    // Fields are games, wins and losses for the side that just moved, rating counts and rating
    // sums; draws are what is left: for e4, 4 − 2 − 1 = 1 draw, and 3 ratings summing to 7200.
    const Attendu attendus[] = {
        // White moved: games 1-4, won 1 and 2, drew 3, lost 4 (no ratings in 4).
        {{"e4"}, 4, 2, 1, 3, 3, 7200, 6900},
        // Black moved: games 1, 2 and 4; Black won only game 4.
        {{"e4", "e5"}, 3, 1, 2, 2, 2, 4600, 4800},
        {{"e4", "e5", "Nf3"}, 2, 2, 0, 2, 2, 4800, 4600},
        {{"e4", "c5"}, 1, 0, 0, 1, 1, 2300, 2400},
        // Games 5 and 6 meet after three plies; each order also has its own positions.
        {{"d4", "d5", "Nf3"}, 2, 2, 0, 2, 2, 4900, 4600},
        {{"Nf3", "d5"}, 1, 0, 1, 1, 1, 2300, 2450},
    };
    for (const Attendu& a : attendus) {
        auto it = l.stats.find(cle_apres(a.coups));
        ASSERT_NE(it, l.stats.end()) << a.coups.back();
        const StatistiquesPosition& st = it->second;
        EXPECT_EQ(st.parties, a.n) << a.coups.back();
        EXPECT_EQ(st.gains, a.w) << a.coups.back();
        EXPECT_EQ(st.pertes, a.l) << a.coups.back();
        EXPECT_EQ(st.nb_elo, a.nb_elo) << a.coups.back();
        EXPECT_EQ(st.nb_elo_adverse, a.nb_adverse) << a.coups.back();
        EXPECT_FLOAT_EQ(st.somme_elo, a.somme) << a.coups.back();
        EXPECT_FLOAT_EQ(st.somme_elo_adverse, a.somme_adverse) << a.coups.back();
    }
    // Not stored: the start position, the unfinished game, the illegal one past its fault.
    EXPECT_EQ(l.stats.count(cle_apres({})), 0u);
    EXPECT_EQ(l.stats.count(cle_apres({"c4"})), 0u);
    EXPECT_EQ(l.stats.at(cle_apres({"e4", "e5"})).parties, 3u);  // game 8 never counted
}

TEST(Construction, PlyLimitMinimumGamesAndRatingFloor) {
    std::string dir = repertoire_temporaire("options");
    OptionsConstruction o;
    o.max_demi_coups = 1;
    construit(dir, {donnees("petit.pgn")}, o);
    Livre l = lit_livre(dir);
    // With max_demi_coups at 1, only positions after the first ply remain, one per distinct first
    // move.
    EXPECT_EQ(l.cles.size(), 3u);  // e4, d4, Nf3
    // Options are reset between builds so that one limit does not carry into the next case; the
    // same directory is rebuilt each time and its files are replaced.
    o = OptionsConstruction{};
    o.min_parties = 2;
    BilanConstruction b = construit(dir, {donnees("petit.pgn")}, o);
    l = lit_livre(dir);
    for (auto& [k, st] : l.stats) EXPECT_GE(st.parties, 2u);
    EXPECT_EQ(l.cles.size(), 4u);  // e4, e4 e5, e4 e5 Nf3, d4 d5 Nf3
    // Keys seen in fewer than min_parties games are dropped and counted as cles_ecartees.
    EXPECT_GT(b.cles_ecartees, 0u);
    o = OptionsConstruction{};
    o.min_elo = 2300;
    b = construit(dir, {donnees("petit.pgn")}, o);
    EXPECT_EQ(b.sous_elo, 1u);  // game 4 has no ratings
    EXPECT_EQ(b.parties_gardees, 5u);
    o.min_elo = 2401;
    b = construit(dir, {donnees("petit.pgn")}, o);
    // No game clears 2401, so nothing is kept and the key file is written empty.
    EXPECT_EQ(b.parties_gardees, 0u);
    EXPECT_EQ(lit_fichier(dir + "/Talvor.bib").size(), 0u);
}

// The same input built with an ample buffer and with the smallest one must give byte-identical
// files; only the number of temporary run files may differ.
TEST(Construction, SpillingToDiskGivesTheSameFiles) {
    prepare_tables();
    std::string dir = repertoire_temporaire("runs");
    std::FILE* f = std::fopen((dir + "/hasard.pgn").c_str(), "wb");
    ASSERT_TRUE(f);
    ecrit_parties_au_hasard(f, 400, 3, 80);
    std::fclose(f);
    std::vector<std::string> pgn = {dir + "/hasard.pgn", donnees("petit.pgn")};
    std::string grand = dir + "/grand", petit = dir + "/petit";
    std::filesystem::create_directory(grand);
    std::filesystem::create_directory(petit);
    BilanConstruction b1 = construit(grand, pgn);
    OptionsConstruction o;
    o.memoire_octets = 1;  // the smallest buffer: many runs
    BilanConstruction b2 = construit(petit, pgn, o);
    EXPECT_EQ(b1.fichiers_temporaires, 0u);
    EXPECT_GT(b2.fichiers_temporaires, 5u);
    EXPECT_EQ(b1.cles_ecrites, b2.cles_ecrites);
    EXPECT_EQ(lit_fichier(grand + "/Talvor.bib"), lit_fichier(petit + "/Talvor.bib"));
    EXPECT_EQ(lit_fichier(grand + "/Encyclopedie.bib"), lit_fichier(petit + "/Encyclopedie.bib"));
    // Folding the runs together on the way changes nothing either.
    std::string regroupe = dir + "/regroupe";
    std::filesystem::create_directory(regroupe);
    // A cap of three runs makes the builder merge runs while it is still reading, and the final
    // files must still match the one-pass build.
    o.max_runs = 3;
    construit(regroupe, pgn, o);
    EXPECT_EQ(lit_fichier(grand + "/Talvor.bib"), lit_fichier(regroupe + "/Talvor.bib"));
    EXPECT_EQ(lit_fichier(grand + "/Encyclopedie.bib"), lit_fichier(regroupe + "/Encyclopedie.bib"));
    // No run file is left behind.
    for (const auto& d : {petit, regroupe})
        for (auto& e : std::filesystem::directory_iterator(d))
            EXPECT_EQ(e.path().filename().string().find(".talvor"), std::string::npos) << e.path();
    // Random games rarely meet again after a few plies: most of the 12,000 positions are new.
    EXPECT_GT(b1.cles_ecrites, 10000u);
}

TEST(Construction, BadInputsAreCountedNotFatal) {
    prepare_tables();
    std::string dir = repertoire_temporaire("mauvais");
    std::string bon = lit_fichier(donnees("petit.pgn"));
    // Cutting the fixture in half ends it partway through a game.
    ecrit_fichier(dir + "/coupe.pgn", bon.substr(0, bon.size() / 2));
    std::string ordures;
    // The bytes come from a fixed formula, so the garbage is the same on every run.
    for (int i = 0; i < 5000; i++) ordures += char((i * 7919) & 255);
    ecrit_fichier(dir + "/ordures.pgn", ordures);
    ecrit_fichier(dir + "/doublon.pgn", bon + bon);
    OptionsConstruction o;
    o.progres = false;
    BilanConstruction b;
    // A missing file is reported by the result, the others are still read.
    EXPECT_FALSE(construit_livre(fil.pos, dir.c_str(), {dir + "/absent.pgn", dir + "/coupe.pgn", dir + "/ordures.pgn",
                                               dir + "/doublon.pgn"},
                                 o, b, nullptr));
    // The doubled fixture alone yields 6 + 6 kept games, whatever the cut file adds.
    EXPECT_GE(b.parties_gardees, 12u);
    Livre l = lit_livre(dir);
    for (std::size_t i = 1; i < l.cles.size(); i++) ASSERT_LT(l.cles[i - 1], l.cles[i]);
    // The same games twice count twice.
    EXPECT_GE(l.stats.at(cle_apres({"e4"})).parties, 8u);
}

// A directory that cannot be written makes the build return false instead of crashing.
TEST(Construction, UnwritableOutputFails) {
    prepare_tables();
    OptionsConstruction o;
    o.progres = false;
    BilanConstruction b;
    EXPECT_FALSE(construit_livre(fil.pos, "/nonexistent/dir", {donnees("petit.pgn")}, o, b, nullptr));
}

// The book just built is opened through the engine's library, and a position is looked up by key,
// to show that the files are in the layout the reader expects.
TEST(Construction, BuiltBookAnswersTheLookup) {
    std::string dir = repertoire_temporaire("lookup");
    construit(dir, {donnees("petit.pgn")});
    ferme_bibliotheque();
    ASSERT_TRUE(fixe_repertoire_bibliotheque(dir.c_str()));
    ouvre_bibliotheque();
    ASSERT_EQ(recherches_depuis_livre, 1);
    pgn_position_depart(fil.pos);
    pgn_joue(fil.pos, pgn_resout_san(fil.pos, "e4"));
    // A negative index means the key is absent; otherwise it is the record index passed to
    // lit_statistiques.
    std::int64_t i = cherche_cle_bibliotheque(pgn_cle(fil.pos));
    ASSERT_GE(i, 0);
    StatistiquesPosition st;
    ASSERT_TRUE(lit_statistiques(std::size_t(i), st));
    // Four games, the same count for e4 as the builder test expects.
    EXPECT_EQ(st.parties, 4u);
    EXPECT_EQ(st.cle, pgn_cle(fil.pos));
    ferme_bibliotheque();
}

}  // namespace

namespace {

// The builder plays games with make-move; the engine reaches its root through the game
// record of "position". Both roads must give the same key, or the book would go unused.
TEST(Construction, KeysMatchTheGameRecordRoad) {
    // Each ply is replayed through joue_coup_partie on the game record and loaded into fil.pos;
    // the full key computed there must equal the key the PGN reader stored for that ply.
    prepare_tables();
    std::string dir = repertoire_temporaire("cles");
    std::FILE* f = std::fopen((dir + "/h.pgn").c_str(), "wb");
    ASSERT_TRUE(f);
    ecrit_parties_au_hasard(f, 150, 11, 80);
    std::fclose(f);
    LecteurPgn l;
    ASSERT_TRUE(ouvre_pgn(l, (dir + "/h.pgn").c_str()));
    PartiePgn p;
    int parties = 0;
    long comparees = 0;
    // Reads at most 400 plies per game; the inner loop compares only the first 200.
    while (lit_partie_pgn(fil.pos, l, p, 400)) {
        ASSERT_TRUE(p.lisible) << p.erreur;
        init_echiquier(&partie, position_depart, 0);
        for (std::size_t i = 0; i < p.coups.size() && i < 200; i++) {
            Coup m = p.coups[i];
            // A space is passed when the move is not a promotion; otherwise the promotion value
            // picks its letter from the string.
            joue_coup_partie(fil.pos, &partie, depart(m), arrivee(m), promotion(m) ? " pnbrqk"[promotion(m)] : ' ');
            programme_au_trait(&partie);
            charge_position(fil.pos, &partie);
            ASSERT_EQ(cle_complete(fil.pos, 0, partie.courante.trait), p.cles[i])
                << "game " << parties + 1 << " ply " << i + 1;
            comparees++;
        }
        parties++;
    }
    ferme_pgn(l);
    EXPECT_EQ(parties, 150);
    // More than 80 plies are compared per game on average, so long games are covered, not only
    // openings.
    EXPECT_GT(comparees, 150 * 80);
}

}  // namespace
