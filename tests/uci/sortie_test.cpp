// Search output: the info lines in their exact form, the log trace and its
// statistics block, the game-end messages and the draw test behind them.
#include "uci/sortie.h"
#include "uci/fin_partie.h"
#include "uci/journal.h"

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "eval/evaluation.h"
#include "eval/pions.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/selection.h"
#include "search/selectivite.h"
#include "search/temps.h"
#include "platform/interface.h"
#include "tests/commun/racine.h"
#include "search/fil.h"
#include "tests/commun/fil.h"
#include "tests/commun/lenteur.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <time.h>

namespace {

constexpr Coup E2E4 = fait_coup(E2, E4, PION);
constexpr Coup E7E5 = fait_coup(E7, E5, PION);

void ligne_pv(std::initializer_list<Coup> coups) {
    int i = 0;
    for (Coup c : coups) fil.rech.pv[0][i++] = c;
    fil.rech.pv[0][i] = 0;
    fil.rech.longueur_pv[0] = i;
}

void fixe_compteurs(long n, long tb, long beta, long premier, int ply_atteint = 0) {
    fil.compteurs.noeuds = n;
    fil.compteurs.succes_tb = tb;
    fil.compteurs.coupures_beta = beta;
    fil.compteurs.coupures_premier_coup = premier;
    fil.compteurs.ply_atteint = ply_atteint;
}

// Replaces the number after `champ` in `s` by `nom`, and returns that number (-1 when
// the field is not there).
std::int64_t remplace_champ(std::string& s, const std::string& champ, const char* nom) {
    const std::size_t p = s.find(champ);
    if (p == std::string::npos) return -1;
    const std::size_t debut = p + champ.size(), fin = s.find_first_of(" \n", debut);
    const std::int64_t v = std::stoll(s.substr(debut, fin - debut));
    s = s.substr(0, debut) + nom + s.substr(fin);
    return v;
}

// The output of one line, with its time shown as "T", its speed as "N", its hash use as
// "H" and its processor load as "C" once checked: the time is the milliseconds since the
// search started `ms` ago (a loaded machine may add a little), the speed is the nodes per
// second of that time, the hash use a per mille, the load a per mille of the process's
// processor time over the search's, given only from a tenth of a second on.
std::string sortie_ligne_pv(int profondeur, int score, char marque, std::int64_t ms) {
    recule_horloge(ms);
    testing::internal::CaptureStdout();
    affiche_ligne_pv(fil, profondeur, score, marque);
    std::string s = testing::internal::GetCapturedStdout();
    const std::int64_t temps = remplace_champ(s, " time ", "T");
    if (temps < 0) return s;
    EXPECT_GE(temps, ms) << s;
    EXPECT_LT(temps, ms + delai_build(500).count()) << s;
    EXPECT_EQ(remplace_champ(s, " nps ", "N"), fil.compteurs.noeuds * 1000 / std::max<std::int64_t>(temps, 1)) << s;
    const std::int64_t h = remplace_champ(s, " hashfull ", "H");
    EXPECT_GE(h, 0) << s;
    EXPECT_LE(h, 1000) << s;
    const std::int64_t c = remplace_champ(s, " cpuload ", "C");
    EXPECT_EQ(c >= 0, temps >= 100) << s;
    EXPECT_LE(c, 1000) << s;  // one thread here
    return s;
}

struct CasScore {
    int score;
    const char* texte;
};

TEST(LignePv, ScoresEnCentipionsEtEnMat) {
    demarre_une_fois();
    const CasScore cas[] = {
        {31, "score cp 31 "},          {-250, "score cp -250 "},      {29999, "score mate 1 "},
        {29997, "score mate 2 "},      {2 - 30000, "score mate -1 "}, {4 - 30000, "score mate -2 "},
        {29901, "score mate 50 "},     {-29901, "score mate -50 "},
        // The whole mate band is shown as mates, down to its first score; the tablebase
        // band below it stays in centipawns.
        {29900, "score mate 50 "},     {29801, "score mate 100 "},    {-29801, "score mate -100 "},
        {29800, "score cp 29800 "},    {25000, "score cp 25000 "},    {-24937, "score cp -24937 "},
    };
    ligne_pv({E2E4});
    fixe_compteurs(6000, 0, 0, 0, 8);
    for (const CasScore& c : cas) {
        EXPECT_EQ(sortie_ligne_pv(5, c.score, ':', 2500),
                  std::string("info depth 5 seldepth 9 ") + c.texte +
                      "nodes 6000 nps N hashfull H tbhits 0 cpuload C time T pv e2e4\n")
            << c.score;
    }
}

TEST(LignePv, BornesEtLigneFinale) {
    demarre_une_fois();
    ligne_pv({E2E4, E7E5});
    fixe_compteurs(6000, 0, 0, 0, 11);
    EXPECT_EQ(sortie_ligne_pv(7, 40, '+', 3100),
              "info depth 7 seldepth 12 score cp 40 lowerbound nodes 6000 nps N hashfull H tbhits 0 cpuload C time T "
              "pv e2e4 e7e5\n");
    EXPECT_EQ(sortie_ligne_pv(7, -40, '-', 3100),
              "info depth 7 seldepth 12 score cp -40 upperbound nodes 6000 nps N hashfull H tbhits 0 cpuload C time T "
              "pv e2e4 e7e5\n");
    EXPECT_EQ(sortie_ligne_pv(7, 12, '>', 3100),
              "info depth 7 seldepth 12 score cp 12 nodes 6000 nps N hashfull H tbhits 0 cpuload C time T pv e2e4 "
              "e7e5\n");
}

// Timed play keeps the first second quiet but for the last line; an analysis ("go
// infinite") shows every line from the start.
TEST(LignePv, PremiereSecondeSilencieuseSaufLaLigneFinaleOuEnAnalyse) {
    demarre_une_fois();
    ligne_pv({E2E4});
    fixe_compteurs(6000, 3, 10, 9, 4);
    const std::string ligne = "info depth 3 seldepth 5 score cp 10 nodes 6000 nps N hashfull H tbhits 3 time T pv e2e4\n";
    const std::string ligne_chargee =
        "info depth 3 seldepth 5 score cp 10 nodes 6000 nps N hashfull H tbhits 3 cpuload C time T pv e2e4\n";
    struct {
        int infinie;
        char marque;
        std::int64_t ms;
        std::string attendu;
    } cas[] = {
        {0, ':', 0, ""},      {0, ':', 900, ""},           {0, '+', 900, ""},          {0, '>', 0, ligne},
        {0, '>', 900, ligne_chargee}, {1, ':', 0, ligne}, {1, '-', 50, ligne}, {1, ':', 900, ligne_chargee},
    };
    for (const auto& c : cas) {
        recherche_moteur.recherche_infinie = c.infinie;
        std::string attendu = c.attendu;
        if (c.marque == '-' && !attendu.empty()) attendu.replace(attendu.find("nodes"), 0, "upperbound ");
        EXPECT_EQ(sortie_ligne_pv(3, 10, c.marque, c.ms), attendu) << c.infinie << c.marque << c.ms;
    }
    recherche_moteur.recherche_infinie = 0;
}

TEST(LignePv, LignePvVide) {
    demarre_une_fois();
    ligne_pv({});
    fixe_compteurs(0, 0, 0, 0);
    EXPECT_EQ(sortie_ligne_pv(0, 0, '>', 0), "info depth 0 seldepth 0 score cp 0 nodes 0 nps N hashfull H tbhits 0 time T pv\n");
}

// The processor load is the process's own processor time over the search's time, as the
// system's process clock counts it: a process that works shows what it got of the machine
// (all of a core when nothing else runs), one that waits shows little, whatever its
// cut-offs say.
// UCI_ShowWDL: "wdl W D L" right after the score and its bound, per mille for the side
// to move; off, the line is as it always was.
TEST(LignePv, WdlApresLeScoreEtSaBorneQuandDemande) {
    demarre_une_fois();
    ligne_pv({E2E4});
    fixe_compteurs(6000, 0, 0, 0, 8);
    const std::string sans = sortie_ligne_pv(5, 40, '+', 2500);
    EXPECT_EQ(sans.find("wdl"), std::string::npos);
    option_montre_wdl = 1;
    struct {
        int score;
        char marque;
        const char* avant;
    } cas[] = {{40, '+', "score cp 40 lowerbound wdl "}, {-40, '-', "score cp -40 upperbound wdl "},
               {0, ':', "score cp 0 wdl "},       {29997, '>', "score mate 2 wdl "},
               {4 - 30000, ':', "score mate -2 wdl "}};
    for (const auto& c : cas) {
        const std::string ligne = sortie_ligne_pv(5, c.score, c.marque, 2500);
        const std::size_t p = ligne.find(c.avant);
        ASSERT_NE(p, std::string::npos) << ligne;
        int w = -1, d = -1, l = -1;
        ASSERT_EQ(std::sscanf(ligne.c_str() + p + std::strlen(c.avant), "%d %d %d nodes ", &w, &d, &l), 3) << ligne;
        EXPECT_EQ(w + d + l, 1000) << ligne;
        if (c.score == 0) { EXPECT_EQ(w, l) << ligne; }
        if (c.score == 40) { EXPECT_GT(w, l) << ligne; }
        if (c.score == -40) { EXPECT_LT(w, l) << ligne; }
        if (c.score == 29997) { EXPECT_EQ(w, 1000) << ligne; }
        if (c.score == 4 - 30000) { EXPECT_EQ(l, 1000) << ligne; }
        // The rest of the line is the line without the option.
        std::string rendue = ligne;
        rendue.erase(rendue.find("wdl "), rendue.find("nodes") - rendue.find("wdl "));
        if (c.score == 40) { EXPECT_EQ(rendue, sans); }
    }
    option_montre_wdl = 0;
}

TEST(LignePv, CpuloadEstLeTempsProcesseurDuProcessus) {
    demarre_une_fois();
    ligne_pv({E2E4});
    fixe_compteurs(10000, 0, 400, 399);  // cut-offs that once read as 997
    const auto horloge_processus = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    for (const bool travaille : {true, false}) {
        const std::int64_t processeur = horloge_processus();
        const auto debut = std::chrono::steady_clock::now();
        demarre_horloge(recherche_moteur);
        volatile std::uint64_t x = 1;
        while (std::chrono::steady_clock::now() < debut + std::chrono::milliseconds(400)) {
            if (travaille) x = x * 6364136223846793005u + 1;
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        testing::internal::CaptureStdout();
        affiche_ligne_pv(fil, 4, 5, '>');
        std::string s = testing::internal::GetCapturedStdout();
        const std::int64_t mur = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - debut).count();
        const std::int64_t attendu = (horloge_processus() - processeur) * 1000 / mur;
        const std::int64_t charge = remplace_champ(s, " cpuload ", "C");
        EXPECT_NEAR(charge, attendu, 60) << s;
        if (!travaille) {
            EXPECT_LT(charge, 150) << s;
        }
    }
}

// hashfull: the share of the first thousand indices of both banks that hold an entry of
// the current search, in per mille; entries of an earlier search do not count.
TEST(LignePv, HashfullCompteLesEntreesDeCetteRecherche) {
    demarre_une_fois();
    alloue_hash(std::int64_t(1) << 20);
    for (std::uint32_t i = 0; i < 1000; i++) {
        // Bank 0: every index of this search; bank 1: one in four of this search,
        // one in four of the search before.
        table_hash[0][i].drapeaux = std::uint16_t(age_hash | BORNE_EXACTE);
        if (i % 4 == 0) table_hash[1][i].drapeaux = std::uint16_t(age_hash | BORNE_INF);
        if (i % 4 == 1) table_hash[1][i].drapeaux = std::uint16_t(((age_hash + 7) & 7) | BORNE_SUP);
    }
    table_hash[0][1000].drapeaux = std::uint16_t(age_hash | BORNE_EXACTE);  // not sampled
    EXPECT_EQ(remplissage_hash(), 625);
    ligne_pv({E2E4});
    fixe_compteurs(10000, 0, 0, 0);
    recule_horloge(0);
    testing::internal::CaptureStdout();
    affiche_ligne_pv(fil, 4, 5, '>');
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" hashfull 625 "), std::string::npos);
    efface_hash();
    EXPECT_EQ(remplissage_hash(), 0);
    alloue_hash(65536);
}

// A GUI that keeps the last line it receives as the engine's line gets the principal line
// (line 1 of several) again just before "bestmove" when anything came after it, and a
// line of an earlier search is never repeated.
const LigneMultiple trois_lignes[3] = {
    {31, 5, 2, {E2E4, E7E5}}, {20, 5, 1, {fait_coup(D2, D4, PION)}}, {-5, 5, 1, {fait_coup(G1, F3, CAVALIER)}}};

TEST(LignePrincipale, RepeteeSeulementQuandAutreChoseLaSuit) {
    demarre_une_fois();
    struct {
        const char* cas;
        void (*montre)();
        int repetee;  // the line of the output shown again, -1 for none
    } cas[] = {
        {"no line", [] { ecrit_interface("info depth 1 nodes 1\n"); }, -1},
        {"the final line", [] { recule_horloge(2000); affiche_ligne_pv(fil, 5, 31, '>'); }, -1},
        {"a mate message after the line",
         [] {
             recule_horloge(0);
             affiche_ligne_pv(fil, 5, 31, '>');
             ecrit_interface("info string Detection de MAT : 29997 MAT02\n");
         },
         0},
        {"a line, a new depth, a line",
         [] {
             recule_horloge(2000);
             affiche_ligne_pv(fil, 5, 31, ':');
             ecrit_interface("info depth 6 nodes 9000\n");
             affiche_ligne_pv(fil, 6, 25, ':');
         },
         -1},
        {"three lines", [] { affiche_lignes_multiples(fil, trois_lignes, 3); }, 0},
        {"three lines, then a new depth",
         [] {
             affiche_lignes_multiples(fil, trois_lignes, 3);
             ecrit_interface("info depth 6 nodes 9000\n");
         },
         0},
        {"a line of the search before",
         [] {
             recule_horloge(0);
             affiche_ligne_pv(fil, 5, 31, '>');
             oublie_ligne_principale();
             ecrit_interface("info depth 1 nodes 1\n");
         },
         -1},
    };
    ligne_pv({E2E4, E7E5});
    fixe_compteurs(6000, 0, 0, 0);
    for (const auto& c : cas) {
        oublie_ligne_principale();
        testing::internal::CaptureStdout();
        c.montre();
        const std::string montre = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        rappelle_ligne_principale();
        rappelle_ligne_principale();  // once is enough
        const std::string rappel = testing::internal::GetCapturedStdout();
        std::string attendu;
        if (c.repetee >= 0) {
            std::size_t debut = 0;
            for (int i = 0; i < c.repetee; i++) debut = montre.find('\n', debut) + 1;
            attendu = montre.substr(debut, montre.find('\n', debut) + 1 - debut);
            EXPECT_EQ(attendu.rfind("info depth 5 seldepth ", 0), 0u) << c.cas;
            EXPECT_EQ(attendu.find(" multipv 1 ") != std::string::npos, montre.find(" multipv ") != std::string::npos)
                << c.cas;
        }
        EXPECT_EQ(rappel, attendu) << c.cas << "\nafter:\n" << montre;
    }
}

TEST(CoupCourant, SeulementApresUneSeconde) {
    demarre_une_fois();
    recule_horloge(0);
    testing::internal::CaptureStdout();
    affiche_coup_courant(E2E4, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    recule_horloge(1500);
    testing::internal::CaptureStdout();
    affiche_coup_courant(fait_coup(E7, E8, PION, 0, DAME), 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info currmovenumber 12 currmove e7e8q\n");
}

// ---------------------------------------------------------------------------
// The log

class Journal : public testing::Test {
protected:
    void SetUp() override {
        demarre_une_fois();
        fichier_journal = std::tmpfile();
        journal_actif = 1;
    }
    void TearDown() override { ferme_journal(); }
    std::string contenu() {
        std::fflush(fichier_journal);
        std::rewind(fichier_journal);
        std::string s;
        char tampon[512];
        size_t n;
        while ((n = std::fread(tampon, 1, sizeof tampon, fichier_journal)) > 0) s.append(tampon, n);
        return s;
    }
};

TEST_F(Journal, TraceDesLignesPv) {
    ligne_pv({E2E4, E7E5});
    fixe_compteurs(12345, 0, 0, 0);
    testing::internal::CaptureStdout();
    recule_horloge(0);
    affiche_ligne_pv(fil, 5, 31, '>');
    recule_horloge(2200);
    affiche_ligne_pv(fil, 6, -120, '+');
    recule_horloge(2200);
    affiche_ligne_pv(fil, 12, 29995, ':');
    recule_horloge(2200);
    affiche_ligne_pv(fil, 12, -29996, '-');
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(contenu(),
              " 5->     12345    0s  0.31 e2e4 e7e5\n"
              " 6+     12345    2s -1.20 e2e4 e7e5\n"
              "12:     12345    2s MAT03 e2e4 e7e5\n"
              "12-     12345    2s -MAT02 e2e4 e7e5\n");
}

void compteurs_statistiques() {
    fil.compteurs.noeuds = 200000;
    fil.compteurs.noeuds_recherche = 50000;
    fil.compteurs.noeuds_quiescence = 150000;
    fil.eval.compteur_evaluations = 120000;
    fil.compteurs.coupures_coup_nul = 300;
    fil.compteurs.essais_coup_nul = 400;
    fil.compteurs.extensions_echecs = 11;
    fil.compteurs.extensions_recaptures = 12;
    fil.compteurs.extensions_coup_unique = 13;
    fil.compteurs.extensions_menace_mat = 14;
    fil.compteurs.sondes_tb = 0;
    fil.compteurs.succes_tb = 0;
    fil.cache_pions.appels_pions = 1000;
    fil.cache_pions.reprises_pions = 600;
    fil.cache_pions.succes_table_pions = 300;
}

TEST_F(Journal, BlocDeStatistiques) {
    compteurs_statistiques();
    recule_horloge(2100);
    affiche_statistiques(fil, 29995);
    EXPECT_EQ(contenu(),
              "Mat en 3 coups\n"
              "Nombre noeuds=200000 noeuds (50000/150000) (25%/75%) Nombre evaluations=120000\n"
              "100000 Noeuds/Seconde\n"
              "Statistique coup nul : 300/400 75%\n"
              "Extensions :\n"
              "Echecs : 11, Recaptures: 12, Coup unique : 13, Menace Mat : 14\n"
              "Structure pion : 60% 30% 90%\n");
}

TEST_F(Journal, BlocSansDivisionParZero) {
    compteurs_statistiques();
    fil.compteurs.noeuds = fil.compteurs.noeuds_recherche = fil.compteurs.noeuds_quiescence = 0;
    fil.compteurs.essais_coup_nul = fil.compteurs.coupures_coup_nul = 0;
    fil.cache_pions.appels_pions = 0;
    fil.compteurs.sondes_tb = 8;
    fil.compteurs.succes_tb = 2;
    recule_horloge(0);
    affiche_statistiques(fil, 29800);  // the last score below the mate band: no mate line
    EXPECT_EQ(contenu(),
              "Nombre noeuds=0 noeuds (0/0) (0%/0%) Nombre evaluations=120000\n"
              "Statistique coup nul : 0/0 0%\n"
              "Extensions :\n"
              "Echecs : 11, Recaptures: 12, Coup unique : 13, Menace Mat : 14\n"
              "Nombre evaluation finale : 2/8 (25%)\n"
              "Structure pion : 0% 0% 0%\n");
}

TEST(JournalFichier, DebugOnOuvreEtOffFerme) {
    demarre_une_fois();
    ferme_journal();
    ouvre_journal();
    EXPECT_EQ(journal_actif, 1);
    ASSERT_NE(fichier_journal, nullptr);
    std::FILE* premier = fichier_journal;
    ouvre_journal();  // a second "on" keeps the same stream
    EXPECT_EQ(fichier_journal, premier);
    ferme_journal();
    EXPECT_EQ(journal_actif, 0);
    EXPECT_EQ(fichier_journal, nullptr);
    std::remove("Talvor.log");
}

// ---------------------------------------------------------------------------
// Game end

std::string annonce(int apres_coup, int score, int camp) {
    testing::internal::CaptureStdout();
    annonce_fin_partie(fil, apres_coup, score, camp);
    return testing::internal::GetCapturedStdout();
}

struct CasFin {
    const char* nom;
    const char* fen;
    int apres_coup, score, camp;
    const char* message;
};

TEST(FinDePartie, Messages) {
    const CasFin cas[] = {
        {"black is mated", "7k/6Q1/6K1/8/8/8/8/8 b - -", 0, 0, NOIR, "info string ===> 1-0 {White mates}\n"},
        {"white is mated", "8/8/8/8/8/6k1/6q1/6K1 w - -", 1, -30000, BLANC, "info string ===> 0-1 {Black mates}\n"},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", 0, 0, NOIR, "info string ===> 1/2-1/2 {stalemate}\n"},
        {"white's move mates", "7k/8/6K1/8/8/8/8/6Q1 w - -", 1, 29999, BLANC, "info string ===> 1-0 {White mates}\n"},
        {"black's move mates", "6k1/8/8/8/8/8/5q2/7K b - -", 1, 29999, NOIR, "info string ===> 0-1 {Black mates}\n"},
        {"king and knight against king", "8/8/4k3/8/8/3NK3/8/8 b - -", 1, 0, BLANC,
         "info string ===> 1/2-1/2 {Insufficient material}\n"},
        {"king against king and bishop", "8/8/4k3/8/8/3BK3/8/8 b - -", 1, 0, NOIR,
         "info string ===> 1/2-1/2 {Insufficient material}\n"},
        {"two knights still play", "8/8/4k3/8/8/2NNK3/8/8 b - -", 1, 0, BLANC, ""},
        {"a pawn still plays", "8/8/4k3/8/8/4K3/4P3/8 b - -", 1, 0, BLANC, ""},
        {"nothing at search start", "8/8/4k3/8/8/3NK3/8/8 b - -", 0, 0, BLANC, ""},
    };
    for (const CasFin& c : cas) {
        SCOPED_TRACE(c.nom);
        place_position(c.fen);
        prepare_evaluation(fil);
        prepare_racine(fil, partie);
        EXPECT_EQ(annonce(c.apres_coup, c.score, c.camp), c.message);
    }
}

// Plays knight moves back and forth from the start position.
void va_et_vient(int plis) {
    const char* coups[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < plis; i++) joue_coup_texte(fil.pos, &partie, coups[i % 4]);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    prepare_evaluation(fil);
    prepare_racine(fil, partie);
}

TEST(FinDePartie, NulleParRepetitionEtParLaRegleDesCinquanteCoups) {
    struct {
        int plis, nulle;
        const char* message;
    } cas[] = {
        {4, 0, ""},    // the start position twice
        {8, 3, "info string ===> 1/2-1/2 {Drawn by 3-fold repetition}\n"},
        {12, 4, "info string ===> 1/2-1/2 {Drawn by 3-fold repetition}\n"},
        {100, 26, "info string ===> 1/2-1/2 {Drawn by 3-fold repetition}\n"},  // 100 half-moves: not yet
        {101, 1, "info string ===> 1/2-1/2 {Drawn by 50-move rule}\n"},
        {104, 1, "info string ===> 1/2-1/2 {Drawn by 50-move rule}\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.plis);
        place_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        va_et_vient(c.plis);
        EXPECT_EQ(test_nulle(fil), c.nulle);
        EXPECT_EQ(annonce(1, 0, partie.courante.trait ^ 1), c.message);
    }
}

TEST(FinDePartie, UnCoupIrreversibleRemetLeCompteAZero) {
    place_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (const char* c : {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "g8f6", "g1f3", "f6g8", "f3g1"})
        joue_coup_texte(fil.pos, &partie, c);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    EXPECT_EQ(test_nulle(fil), 0);
}

}  // namespace
