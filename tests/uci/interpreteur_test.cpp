// The command interpreter inside the test process: its input comes from a file put in
// place of standard input, and its effects are read from the engine's globals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "board/cles.h"
#include "board/echiquier.h"
#include "book/bibliotheque.h"
#include "learning/apprentissage.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "uci/commandes.h"
#include "uci/demarrage.h"
#include "uci/go.h"
#include "uci/options.h"

namespace {

// One file per process: ctest runs the tests of this program side by side.
std::string chemin_entree() {
    return std::string(TALVOR_BINARY_DIR) + "/entree_interpreteur_" + std::to_string(getpid()) + ".txt";
}

// Puts `texte` in place of standard input.
void entree(const std::string& texte) {
    std::string chemin = chemin_entree();
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(texte.data(), 1, texte.size(), f);
    std::fclose(f);
    ASSERT_NE(std::freopen(chemin.c_str(), "rb", stdin), nullptr);
}

// Runs one whole command line through the interpreter.
void commande(const std::string& ligne) {
    entree(ligne + "\n");
    traite_commande();
}

std::string fen() { return ecrit_fen(&partie); }

class Interpreteur : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initialise_programme(); }
    static void TearDownTestSuite() { std::remove(chemin_entree().c_str()); }
    void SetUp() override {
        reinitialise_interpreteur();
        commande("position startpos");
        derniere_position[0] = 0;
        etat_bibliotheque = 0;
    }
};

const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

struct CasPosition {
    const char* commande;
    const char* fen;  // ecrit_fen of the record afterwards
    int nb_coups;
};

}  // namespace

TEST_F(Interpreteur, PositionSetsUpTheGameRecord) {
    const CasPosition cas[] = {
        {"position startpos", DEPART, 0},
        {"position startpos moves e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq", 3},
        // Any kind word other than "fen" is the start position.
        {"position anything moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/4K3 b --", 0},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b -kq", 1},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w --", 2},
        // The FEN ends before the blank that precedes "moves", with or without counters.
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves e1d1", "4k3/8/8/8/8/8/8/3K4 b --", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves", "4k3/8/8/8/8/8/8/4K3 w --", 0},
        // Promotions, under-promotions and en passant.
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n", "N3k3/8/8/8/8/8/8/4K3 b --", 1},
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b --", 1},
        // Tabs and carriage returns count as blanks.
        {"position startpos moves\te2e4\te7e5\r", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2},
        // Move texts that are short, off the board or name an empty square are skipped.
        {"position startpos moves e2 z9z9 e3e4 i2i4 e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 2},
    };
    for (const CasPosition& c : cas) {
        commande(c.commande);
        EXPECT_EQ(fen(), c.fen) << c.commande;
        EXPECT_EQ(partie.nb_coups, c.nb_coups) << c.commande;
    }
}

TEST_F(Interpreteur, KindWordIsTakenFromTheNextLineOnlyWhenPositionEndsItsLine) {
    entree("position\nfen 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n");
    traite_commande();
    EXPECT_EQ(fen(), "4k3/8/8/8/8/8/8/4K3 b --");
    // The kind word ends its line: the rest is empty and the next line is a new command.
    entree("position fen\nisready\n");
    traite_commande();
    testing::internal::CaptureStdout();
    traite_commande();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
}

TEST_F(Interpreteur, ContinuationIsTheRestOfThePreviousLineFoundInTheNewOne) {
    struct {
        const char* commande;
        int suite;
    } sequence[] = {
        {"position startpos moves e2e4", 0},
        {"position startpos moves e2e4 e7e5", 1},
        {"position startpos moves e2e4 e7e5", 1},           // repeated identical rest
        {"position startpos moves d2d4", 0},
        {"position startpos", 0},                           // an empty rest never continues...
        {"position startpos", 0},                           // ...and is never continued
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1d1", 1},
    };
    for (const auto& c : sequence) {
        score_precedent = 77;
        commande(c.commande);
        EXPECT_EQ(suite_de_partie, c.suite) << c.commande;
        // A game that does not go on forgets the mate score of the previous search.
        EXPECT_EQ(score_precedent, c.suite ? 77 : 0) << c.commande;
        EXPECT_EQ(recherche_infinie, 0);
    }
}

TEST_F(Interpreteur, BookCounterComesBackToOneForANewOrShorterGame) {
    struct {
        int avant;
        const char* commande;
        int apres;
    } cas[] = {
        {0, "position startpos moves e2e4", 0},       // no book open: stays closed
        {5, "position startpos moves e2e4", 1},       // 1 ply < 5
        {5, "position startpos", 1},
        {2, "position startpos moves e2e4 e7e5 g1f3", 2},  // 3 plies: the game went on
        {3, "position startpos moves e2e4 e7e5 g1f3", 3},
        {4, "position startpos moves e2e4 e7e5 g1f3", 1},
    };
    for (const auto& c : cas) {
        etat_bibliotheque = c.avant;
        commande(c.commande);
        EXPECT_EQ(etat_bibliotheque, c.apres) << c.avant << " " << c.commande;
    }
    etat_bibliotheque = 0;
}

TEST_F(Interpreteur, GoLimits) {
    // Black to move in both positions below.
    const std::string noirs = "position startpos moves e2e4";
    struct {
        const char* go;
        int temps_restant, increment, temps_fixe, temps_par_coup, profondeur_max, mort_subite, ponder;
    } cas[] = {
        {"wtime 300000 btime 300000", 300, 0, 0, 30, 64, 1, 0},
        {"wtime 300000 btime 999 winc 2000 binc 1000", 0, 1, 0, 30, 64, 1, 0},
        {"btime 60000 binc 2500 movestogo 20", 60, 2, 0, 30, 64, 0, 0},
        {"depth 3", 0, 0, 1, 1000000, 3, 1, 0},
        {"", 0, 0, 1, 1000000, 64, 1, 0},  // keeps the earlier unlimited time
        {"depth 5 movetime 3000", 0, 0, 1, 3, 64, 1, 0},
        {"movetime 3000 depth 5", 0, 0, 1, 1000000, 5, 1, 0},
        {"infinite", 0, 0, 1, 1000000, 64, 1, 0},
        {"ponder btime 5000", 5, 0, 0, 1000000, 64, 1, 1},
        {"searchmoves e7e5 mate 3 nodes 1000 depth", 0, 0, 0, 1000000, 64, 1, 0},
        {"depth 7 wtime", 0, 0, 1, 1000000, 7, 1, 0},  // a keyword ending the line sets nothing
        // Absurd clocks are held where the clock arithmetic cannot overflow (found by fuzzing).
        {"wtime 60000 btime 60000 winc 1000 binc 19999999999999999000", 60, 1000000, 0, 1000000, 64, 1, 0},
        {"btime 99999999999999 movetime -5", 1000000, 0, 1, 0, 64, 1, 0},
    };
    temps_fixe = 1;
    temps_par_coup = 30;
    for (const auto& c : cas) {
        commande(noirs);
        mort_subite = 1;
        char ligne[TAILLE_TAMPON];
        std::snprintf(ligne, sizeof ligne, "%s", c.go);
        prepare_recherche(ligne);
        EXPECT_EQ(temps_restant, c.temps_restant) << c.go;
        EXPECT_EQ(increment, c.increment) << c.go;
        EXPECT_EQ(temps_fixe, c.temps_fixe) << c.go;
        EXPECT_EQ(temps_par_coup, c.temps_par_coup) << c.go;
        EXPECT_EQ(profondeur_max, c.profondeur_max) << c.go;
        EXPECT_EQ(mort_subite, c.mort_subite) << c.go;
        EXPECT_EQ(mode_ponder, c.ponder) << c.go;
        EXPECT_EQ(camp_programme, NOIR) << c.go;
    }
}

TEST_F(Interpreteur, MovesToGoNotesTheClockAndNeverDividesByNothing) {
    commande("position startpos");
    char ligne[] = "wtime 100000 movestogo 1";
    prepare_recherche(ligne);
    EXPECT_EQ(coups_restants, 1);
    EXPECT_EQ(coups_controle, 1);
    EXPECT_EQ(temps_controle, 100);
    char zero[] = "wtime 100000 movestogo 0";
    prepare_recherche(zero);
    EXPECT_EQ(coups_restants, 1);
    char enorme[] = "wtime 100000 winc 99999999999 movestogo 99999999999";
    prepare_recherche(enorme);
    EXPECT_EQ(coups_restants, 1000);
}

TEST_F(Interpreteur, NewGameClearsTheHistoryAndTheLearningReference) {
    commande("position startpos moves e2e4");
    historique[0][12 + 64 * 28] = 1234;
    score_apprentissage = 55;
    commande("position startpos moves e2e4 e7e5");  // continues
    char vide[] = "";
    prepare_recherche(vide);
    EXPECT_EQ(historique[0][12 + 64 * 28], 1234);
    EXPECT_EQ(score_apprentissage, 55);
    commande("position startpos moves d2d4");  // another game
    char vide2[] = "";
    prepare_recherche(vide2);
    EXPECT_EQ(historique[0][12 + 64 * 28], 0);
    EXPECT_EQ(score_apprentissage, 30001);
}

TEST_F(Interpreteur, EveryWordResetsThePeriodCounters) {
    coups_controle = 9;
    coups_periode_suivante = 9;
    temps_periode_suivante = 9;
    increment = 9;
    mort_subite = 0;
    commande("nothing");
    EXPECT_EQ(coups_controle, 0);
    EXPECT_EQ(coups_periode_suivante, 0);
    EXPECT_EQ(temps_periode_suivante, 0);
    EXPECT_EQ(increment, 0);
    EXPECT_EQ(mort_subite, 1);
}

TEST_F(Interpreteur, StopAndPonderhitSetTheirFlags) {
    arret_recherche = 0;
    commande("stop");
    EXPECT_EQ(arret_recherche, 1);
    arret_recherche = 0;
    mode_ponder = 1;
    commande("ponderhit");
    EXPECT_EQ(mode_ponder, 0);
}

// During a search, commands that would change the position or the options are kept
// with their line and carried out, in order, once the search has answered; the ones
// meant for a running search act at once.
TEST_F(Interpreteur, CommandsThatWouldDisturbASearchWaitForItsEnd) {
    commande("position startpos moves e2e4");
    entree("position startpos moves d2d4 d7d5\n"
           "setoption name TBCompresse value plus-tard\n"
           "ucinewgame\n"
           "isready\n"
           "stop\n");
    recherche_en_cours = 1;
    arret_recherche = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; i++) traite_commande();
    std::string pendant = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pendant, "readyok\n");
    EXPECT_EQ(arret_recherche, 1);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");

    recherche_en_cours = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; i++) traite_commande();
    std::string apres = testing::internal::GetCapturedStdout();
    EXPECT_EQ(apres, "info string TBCompresse ===> plus-tard\n");
    EXPECT_EQ(fen(), "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq");
    EXPECT_EQ(partie.nb_coups, 2);
}

TEST_F(Interpreteur, EndOfInputDuringASearchStopsItInsteadOfEndingAtOnce) {
    entree("");
    recherche_en_cours = 1;
    arret_recherche = 0;
    traite_commande();
    EXPECT_EQ(arret_recherche, 1);
    recherche_en_cours = 0;
}

TEST_F(Interpreteur, EndOfInputWhileIdleEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            entree("isready\n");
            for (;;) traite_commande();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            entree("quit\n");
            traite_commande();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Interpreteur, LongWordsAndLinesAreCutNotOverflowed) {
    std::string geant(10000, 'a');
    entree(geant + " suite\n" + "position startpos " + geant + "\n");
    char mot[TAILLE_TAMPON];
    lit_mot(mot);
    EXPECT_EQ(std::strlen(mot), TAILLE_TAMPON - 1u);
    lit_mot(mot);
    EXPECT_STREQ(mot, "suite");
    traite_commande();  // the long "position" line
    EXPECT_EQ(std::strlen(derniere_position), TAILLE_TAMPON - 1u);
    EXPECT_EQ(fen(), DEPART);
}

// A game longer than the record can hold starts again from its current position.
TEST_F(Interpreteur, VeryLongMoveListsKeepTheRightPosition) {
    std::string ligne = "position startpos moves";
    for (int i = 0; i < 150; i++) ligne += " g1f3 g8f6 f3g1 f6g8";  // 600 plies
    ligne += " e2e4";
    commande(ligne);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");
    EXPECT_LT(partie.nb_coups, PLIS_PARTIE_MAX + 1);
    cle_plateau(partie.courante.cases);
    EXPECT_EQ(partie.cles[partie.nb_coups], cle_position);
}

TEST(ConvertitEntier, LeadingDigitsOnly) {
    struct {
        const char* texte;
        int valeur;
    } cas[] = {{"42", 42},       {"-12abc", -12},         {"+7", 7},          {"abc", 0},
               {"", 0},          {"99999999999999999999", 2147483647},
               {"-99999999999999999999", -2147483647 - 1}, {"3.9", 3}, {"- 3", 0}};
    for (const auto& c : cas) EXPECT_EQ(convertit_entier(c.texte), c.valeur) << c.texte;
}

// Start-up leaves the tables at their smallest size and the book closed, whatever the
// options announce (Hash 1 MB, OwnBook true).
TEST(Demarrage, SmallestTablesNoBookLearningOffStartPosition) {
    initialise_programme();
    EXPECT_GT(entrees_hash, 0u);
    EXPECT_LE(std::int64_t(48) * entrees_hash, 65536);
    EXPECT_EQ(etat_bibliotheque, 0);
    EXPECT_EQ(option_bibliotheque, 0);
    EXPECT_EQ(option_apprentissage, 0);
    EXPECT_EQ(fin_programme, 0);
    EXPECT_EQ(ecrit_fen(&partie), std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"));
    EXPECT_EQ(partie.nb_coups, 0);
}

TEST(Demarrage, HashOptionSizesTheTablesInMegabytes) {
    initialise_programme();
    struct {
        const char* valeur;
        std::int64_t octets_max;
    } cas[] = {{"16", 16 << 20}, {"1", 1 << 20}, {"0", 65536}, {"abc", 65536}, {"3", 3 << 20}};
    for (const auto& c : cas) {
        testing::internal::CaptureStdout();
        commande(std::string("setoption name Hash value ") + c.valeur);
        testing::internal::GetCapturedStdout();
        std::int64_t octets = std::int64_t(48) * entrees_hash;
        EXPECT_LE(octets, c.octets_max) << c.valeur;
        EXPECT_GT(2 * octets, c.octets_max / 2) << c.valeur;  // the largest power of two that fits
    }
    commande("setoption name Hash value 0");
}
