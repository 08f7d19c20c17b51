// Two searches in one process: each Recherche with its own main thread searches its own
// game, and running the two at once on two threads gives what each gives alone. What
// they share is the transposition and singular tables and the stop flag; the tables are
// cleared before each run, and the transposition table made large (128 MB) for searches
// this small (6279 and 7988 nodes), so that the two searches' entries do not meet: 200
// runs in a row gave the same counts.
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "search/fil.h"
#include "search/fils.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche_partagee.h"
#include "tests/commun/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace {

// Both shared tables empty: the singular table is never cleared by the engine, and a
// search would find there what an earlier one of the same position left.
void efface_tables_partagees() {
    efface_hash();
    std::fill(table_singuliers, table_singuliers + TAILLE_SINGULIERS, EntreeSinguliere{});
}

// Each search advances the table's age as it starts, and its entries' age decides what
// replaces them: the two searches meet at their first hook, past that step and before
// their first store, so that each stores all its entries at one age, as it does alone.
std::atomic<int> au_rendez_vous{0};
int attend_l_autre(const Fil&, int, int, int) {
    au_rendez_vous.fetch_add(1);
    while (au_rendez_vous.load() < 2) std::this_thread::yield();
    return 1;
}

// One search: its object, its main thread's state and the game it searches.
struct Analyse {
    std::unique_ptr<Recherche> recherche = std::make_unique<Recherche>();
    std::unique_ptr<Fil> fil = std::make_unique<Fil>(*recherche);
    std::unique_ptr<Echiquier> partie = std::make_unique<Echiquier>();
    int profondeur = 0;

    Analyse(const char* fen, int p) : profondeur(p) {
        recherche->avec_livre = false;  // the game's book and learning are not this search's
        pose_fen(fen);
        *partie = ::partie;
    }

    struct Resultat {
        std::int64_t noeuds;
        std::string coup;
        int score;
    };

    // From the same state every time: the main thread's tables cleared, the depth fixed.
    // The shared tables are cleared by the caller, before either search starts.
    void prepare() {
        efface_hash_pions(*fil);
        efface_historique(*fil);
        Recherche& r = *recherche;
        r.score_precedent = 0;
        r.recherche_infinie = 0;
        r.mode_ponder = 0;
        sans_limite_de_temps(r);
        r.limites_go = LimitesGo{};
        r.limites_go.profondeur = profondeur;
        charge_position(fil->pos, partie.get());
    }

    Resultat cherche() {
        const int score = cherche_meilleur_coup(*recherche, *fil, *partie);
        char t[8];
        return {noeuds_total(*fil), texte_coup(fil->rech.pv[0][0], t), score};
    }
};

struct DeuxRecherches : testing::Test {
    std::int64_t octets_avant = 0;
    void SetUp() override {
        initialise_plateau();
        octets_avant = std::int64_t(entrees_hash) * 2 * sizeof(EntreeHash);
        alloue_hash(std::int64_t(128) << 20);
    }
    // The tables as the tests after this one expect them: nothing of these searches left.
    void TearDown() override {
        efface_tables_partagees();
        alloue_hash(std::max(octets_avant, OCTETS_HASH_MIN));
    }
};

TEST_F(DeuxRecherches, AtOnceOnTwoThreadsEachGivesWhatItGivesAlone) {
    Analyse a("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 4);
    Analyse b("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5);

    testing::internal::CaptureStdout();
    efface_tables_partagees();
    a.prepare();
    const Analyse::Resultat seule_a = a.cherche();
    efface_tables_partagees();
    b.prepare();
    const Analyse::Resultat seule_b = b.cherche();

    efface_tables_partagees();
    a.prepare();
    b.prepare();
    au_rendez_vous = 0;
    a.recherche->crochets.annonce_fin_partie = attend_l_autre;
    b.recherche->crochets.annonce_fin_partie = attend_l_autre;
    Analyse::Resultat ensemble_a{}, ensemble_b{};
    std::thread fa([&] { ensemble_a = a.cherche(); });
    std::thread fb([&] { ensemble_b = b.cherche(); });
    fa.join();
    fb.join();
    testing::internal::GetCapturedStdout();

    RecordProperty("noeuds_a", std::to_string(seule_a.noeuds));
    RecordProperty("noeuds_b", std::to_string(seule_b.noeuds));
    ASSERT_GT(seule_a.noeuds, 1000);
    ASSERT_GT(seule_b.noeuds, 1000);
    EXPECT_NE(seule_a.noeuds, seule_b.noeuds) << "two different searches";
    EXPECT_EQ(ensemble_a.noeuds, seule_a.noeuds);
    EXPECT_EQ(ensemble_a.coup, seule_a.coup);
    EXPECT_EQ(ensemble_a.score, seule_a.score);
    EXPECT_EQ(ensemble_b.noeuds, seule_b.noeuds);
    EXPECT_EQ(ensemble_b.coup, seule_b.coup);
    EXPECT_EQ(ensemble_b.score, seule_b.score);
    // Each game record is only read: the front end's own is not touched either.
    EXPECT_EQ(a.recherche->profondeur_terminee, 4);
    EXPECT_EQ(b.recherche->profondeur_terminee, 5);
}

}  // namespace
