// The real engine through pipes, as an interface drives it: forced moves, mates,
// pondering, "isready" and commands that arrive while a search runs, the clock,
// and the log file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moteur.h"
#include "tests/commun/lenteur.h"

namespace {

using Horloge = std::chrono::steady_clock;

void pret(Moteur& t) {
    t.commande("isready");
    ASSERT_EQ(t.attend("readyok", 10000), "readyok");
}

// A forced move is answered at once, and with its score: a GUI shows one for every move,
// whatever limit the "go" gives.
TEST(Uci, CoupUniqueImmediat) {
    for (const char* go : {"go wtime 60000 btime 60000", "go depth 5", "go movetime 3000", "go nodes 1000000"}) {
        Moteur t;
        t.commande("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
        const auto debut = Horloge::now();
        t.commande(go);
        const std::vector<std::string> lignes = t.jusqua("bestmove", 5000);
        EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(1000)) << go;
        ASSERT_GE(lignes.size(), 2u) << go;
        EXPECT_EQ(lignes.back(), "bestmove a1b2") << go;
        const std::string& derniere = lignes[lignes.size() - 2];
        EXPECT_EQ(derniere.rfind("info depth 1 seldepth ", 0), 0u) << go << ": " << derniere;
        EXPECT_NE(derniere.find(" score cp "), std::string::npos) << derniere;
        EXPECT_NE(derniere.find(" pv a1b2"), std::string::npos) << derniere;
        EXPECT_FALSE(t.a_vu("info depth 1 nodes 1")) << go;
    }
}

// Mate or stalemate on the board: the game-end lines, then "bestmove 0000", so that an
// interface never waits for ever; an analysis or a ponder search answers only after
// "stop" or "ponderhit", as any other.
TEST(Uci, MatOuPatBestmoveNul) {
    struct {
        const char* fen;
        const char* message;
    } cas[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info string ===> 1-0 {White mates}"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info string ===> 1/2-1/2 {stalemate}"},
    };
    for (const auto& c : cas) {
        Moteur t;
        t.commande(std::string("position fen ") + c.fen);
        t.commande("go depth 5");
        t.commande("isready");
        int messages = 0;
        std::vector<std::string> lignes;
        for (std::string l = t.ligne(5000).value_or(""); l != "readyok" && !l.empty(); l = t.ligne(5000).value_or("")) {
            lignes.push_back(l);
            if (l == c.message) messages++;
        }
        EXPECT_EQ(messages, 2) << "once at the start of the search, once after it (Ponder off)";
        ASSERT_FALSE(lignes.empty());
        EXPECT_EQ(lignes.back(), "bestmove 0000");
        EXPECT_EQ(lignes[lignes.size() - 2], c.message);

        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            t.commande(std::string("position fen ") + c.fen);
            t.commande(go);
            t.commande("isready");
            EXPECT_EQ(t.attend("readyok", 3000), "readyok");
            EXPECT_EQ(t.attend("bestmove", 300), "") << go << ": no answer before stop or ponderhit";
            t.commande(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
            EXPECT_EQ(t.attend("bestmove", 3000), "bestmove 0000") << go;
        }
    }
}

TEST(Uci, MatDonneAnnonceLeGagnant) {
    Moteur t;
    t.commande("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    t.commande("go depth 6");
    EXPECT_EQ(t.attend("bestmove"), "bestmove a1a8");
    EXPECT_EQ(t.attend("info string ===>", 5000), "info string ===> 1-0 {White mates}");
}

TEST(Uci, PromotionEnCinqLettres) {
    Moteur t;
    t.commande("position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1");
    t.commande("go depth 6");
    EXPECT_EQ(t.attend("bestmove"), "bestmove e7e8q");
}

// The limits in force, in whole seconds: the rules on the millisecond clock less a
// move's cost outside the search (25 ms until the clocks show it).
TEST(Uci, LimitesAnnonceesEnSecondes) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go wtime 300000 btime 300000");
    EXPECT_EQ(t.attend("info string Temps"),
              "info string Temps restant : 300 secondes Temps limite : 8 secondes Temps limite absolu : 42 secondes");
    t.commande("stop");
    EXPECT_NE(t.attend("bestmove"), "");
    t.commande("position startpos moves e2e4");
    t.commande("go wtime 300000 btime 300000 winc 2000 binc 2000");
    EXPECT_EQ(t.attend("info string Temps"),
              "info string Temps restant : 300 secondes Temps limite : 11 secondes Temps limite absolu : 149 secondes");
    t.commande("stop");
    EXPECT_NE(t.attend("bestmove"), "");
    t.commande("position startpos moves e2e4 e7e5");
    t.commande("go wtime 100000 btime 100000 movestogo 1");
    EXPECT_EQ(t.attend("info string Temps"), "info string Temps restant : 100 secondes ");
    EXPECT_EQ(t.ligne(1000).value_or(""), "info string Ecart prévisionnel : 0 secondes");
    EXPECT_EQ(t.ligne(1000).value_or(""),
              "info string Temps restant : 100 secondes Temps limite : 79 secondes Temps limite absolu : 79 secondes");
    t.commande("stop");
    EXPECT_NE(t.attend("bestmove"), "");
}

TEST(Uci, RespecteUneHorlogeRapide) {
    // A second on the clock (900 ms would read as 0 whole seconds): the answer comes
    // well within what the clock allows, move after move.
    Moteur t;
    t.commande("setoption name Hash value 16");
    const char* coups[] = {"", " moves e2e4", " moves e2e4 e7e5", " moves e2e4 e7e5 g1f3"};
    for (const char* c : coups) {
        t.commande(std::string("position startpos") + c);
        const auto debut = Horloge::now();
        t.commande("go wtime 900 btime 900 winc 10 binc 10");
        EXPECT_NE(t.attend("bestmove", 5000), "");
        EXPECT_LT(Horloge::now() - debut, delai_build(300));
    }
    t.commande("position startpos");
    const auto debut = Horloge::now();
    t.commande("go wtime 10000 btime 10000 movestogo 40");
    EXPECT_NE(t.attend("bestmove", 5000), "");
    // L is 249 ms, and a falling score may take it to 5L: never near the 10 s.
    EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(1500));
}

TEST(Uci, MovetimeEnMillisecondes) {
    Moteur t;
    t.commande("position startpos");
    const auto debut = Horloge::now();
    t.commande("go movetime 400");
    EXPECT_NE(t.attend("bestmove", 5000), "");
    const auto duree = Horloge::now() - debut;
    // Most of the time is used, less a reserve so that the answer leaves within it
    // (a loaded machine may still delay it: the upper bound is lenient).
    EXPECT_GE(duree, std::chrono::milliseconds(360));
    EXPECT_LT(duree, std::chrono::milliseconds(900));
}

TEST(Uci, IsreadyPendantUneRecherche) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go infinite");
    EXPECT_NE(t.attend("info depth 3", 5000), "");
    t.commande("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.commande("stop");
    EXPECT_NE(t.attend("bestmove", 3000), "");
}

TEST(Uci, PonderhitPuisBestmove) {
    Moteur t;
    t.commande("setoption name Ponder value true");
    t.commande("position startpos moves e2e4");
    t.commande("go ponder wtime 4000 btime 4000");
    // Pondering never stops on time: nothing before "ponderhit".
    EXPECT_EQ(t.attend("bestmove", 2500), "");
    t.commande("ponderhit");
    // Then the limits of the search apply, counted from its start: past already.
    const std::string b = t.attend("bestmove", 2000);
    EXPECT_EQ(b.rfind("bestmove ", 0), 0u);
    EXPECT_NE(b.find(" ponder "), std::string::npos) << b;
}

TEST(Uci, PonderPuisStop) {
    Moteur t;
    t.commande("setoption name Ponder value true");
    t.commande("position startpos moves d2d4");
    t.commande("go ponder wtime 60000 btime 60000");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    t.commande("stop");
    EXPECT_EQ(t.attend("bestmove", 3000).rfind("bestmove ", 0), 0u);
}

TEST(Uci, PonderSurUnCoupForceAttendLePonderhit) {
    Moteur t;
    t.commande("setoption name Ponder value true");
    t.commande("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    t.commande("go ponder wtime 60000 btime 60000");
    EXPECT_EQ(t.attend("bestmove", 500), "");
    t.commande("ponderhit");
    // The forced move has been searched meanwhile: its line gives the reply to ponder on.
    EXPECT_EQ(t.attend("bestmove", 3000).rfind("bestmove a1b2 ponder a8", 0), 0u);
}

// One legal move: an analysis and a ponder search show its score and line like any
// search, until "stop", or "ponderhit" which has it played at once; the line is the last
// thing before the answer, with nothing stray ("info depth 1 nodes 1") around it.
TEST(Uci, CoupUniqueEnAnalyseMontreSaLigne) {
    struct {
        const char* go;
        const char* fin;
    } cas[] = {
        {"go infinite", "stop"},
        // Twenty seconds a move: after "ponderhit" the engine does not take them.
        {"go ponder wtime 600000 btime 600000", "ponderhit"},
    };
    for (const auto& c : cas) {
        Moteur t;
        t.commande("setoption name Ponder value true");
        t.commande("position fen 7k/8/6K1/8/8/8/8/6Q1 b - - 0 1");  // Kg8 only, mated in two
        t.commande(c.go);
        std::string score;
        do score = t.attend("info depth ", 15000);
        while (!score.empty() && score.find(" score mate -2 ") == std::string::npos);
        EXPECT_NE(score.find(" pv h8g8 "), std::string::npos) << c.go << ": " << score;
        EXPECT_FALSE(t.a_vu("bestmove")) << c.go;
        t.commande(c.fin);
        const auto debut = Horloge::now();
        const std::vector<std::string> fin = t.jusqua("bestmove", 3000);
        EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(1000)) << c.go;
        ASSERT_GE(fin.size(), 2u) << c.go;
        EXPECT_EQ(fin.back().rfind("bestmove h8g8 ponder ", 0), 0u) << c.go << ": " << fin.back();
        EXPECT_NE(fin[fin.size() - 2].find(" score mate -2 "), std::string::npos) << c.go << ": " << fin[fin.size() - 2];
        EXPECT_FALSE(t.a_vu("info depth 1 nodes 1")) << c.go;
    }
}

// MultiPV 3 on a mate in two: line 1 is the mate at once, and lines 2 and 3 go on
// deepening instead of the search idling until "stop"; the last line before "bestmove"
// is line 1, for the GUIs that take the last line received as the engine's.
TEST(Uci, MultiPvApresUnMatLesAutresLignesS_approfondissent) {
    Moteur t;
    t.commande("setoption name MultiPV value 3");
    t.commande("position fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1");
    t.commande("go infinite");
    std::string l3;
    do l3 = t.attend("info depth ", 20000);
    while (!l3.empty() && (l3.find(" multipv 3 score cp ") == std::string::npos || l3.rfind("info depth 5 ", 0) != 0));
    EXPECT_NE(l3, "") << "line 3 never reached depth 5";
    t.commande("stop");
    const std::vector<std::string> fin = t.jusqua("bestmove", 3000);
    ASSERT_GE(fin.size(), 2u);
    EXPECT_EQ(fin.back(), "bestmove d5f6");
    EXPECT_NE(fin[fin.size() - 2].find(" multipv 1 score mate 2 "), std::string::npos) << fin[fin.size() - 2];
}

// With several lines each depth is announced once, not once per line ("info depth N"
// with no score and no line; a window's re-search announces its depth again, but far
// less often than every depth), and each line's time is in milliseconds.
TEST(Uci, MultiPvAnnonceChaqueProfondeurUneFois) {
    Moteur t;
    t.commande("setoption name MultiPV value 2");
    t.commande("position startpos");
    t.commande("go depth 7");
    const std::vector<std::string> lignes = t.jusqua("bestmove", 30000);
    ASSERT_FALSE(lignes.empty());
    std::vector<int> annonces(8);
    bool millisecondes = false;
    for (const std::string& l : lignes) {
        std::istringstream mots(l);
        std::vector<std::string> m;
        for (std::string mot; mots >> mot;) m.push_back(mot);
        const bool annonce = m.size() >= 3 && m[0] == "info" && m[1] == "depth" &&
                             std::find(m.begin(), m.end(), "pv") == m.end() &&
                             std::find(m.begin(), m.end(), "score") == m.end();
        if (annonce) {
            const int d = std::stoi(m[2]);
            ASSERT_TRUE(d >= 1 && d <= 7) << l;
            annonces[d]++;
        }
        if (std::find(m.begin(), m.end(), "multipv") == m.end()) continue;
        for (std::size_t i = 0; i + 1 < m.size(); i++)
            if (m[i] == "time") millisecondes |= std::stoll(m[i + 1]) % 1000 != 0;
    }
    int total = 0;
    for (int d = 1; d <= 7; d++) {
        EXPECT_GE(annonces[d], 1) << "depth " << d;
        total += annonces[d];
    }
    EXPECT_LT(total, 7 + 3) << "depths announced once per line";
    EXPECT_TRUE(millisecondes) << "the lines' times are whole seconds";
}

// An analysis goes on deepening past the first mate it finds, which is seldom the
// shortest (in KQvK the first is a mate in 9 where there is one in 7): a mate in one is
// still searched deeper, and shown as a mate in one at every depth.
TEST(Uci, GoInfiniteApprofonditApresUnMat) {
    Moteur t;
    t.commande("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    t.commande("go infinite");
    EXPECT_EQ(t.attend("bestmove", 1000), "");
    t.commande("stop");
    int plus_profonde = 0;
    for (const std::string& l : t.jusqua("bestmove", 5000)) {
        const std::size_t p = l.find(" score ");
        if (p == std::string::npos) continue;
        EXPECT_EQ(l.compare(p, 14, " score mate 1 "), 0) << l;
        plus_profonde = std::max(plus_profonde, std::atoi(l.c_str() + l.find(" depth ") + 7));
    }
    EXPECT_GE(plus_profonde, 4);
}

// An analysis that ends by itself (a mate found, a single legal move) still answers
// only after "stop", and the next "go" is an ordinary one again.
TEST(Uci, GoInfiniteAttendStop) {
    Moteur t;
    for (const char* fen : {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "k7/8/8/8/8/8/1q6/K7 w - - 0 1"}) {
        t.commande(std::string("position fen ") + fen);
        t.commande("go infinite");
        EXPECT_EQ(t.attend("bestmove", 1000), "") << fen;
        t.commande("stop");
        EXPECT_EQ(t.attend("bestmove", 3000).rfind("bestmove ", 0), 0u) << fen;
    }
    t.commande("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    t.commande("go depth 2");
    EXPECT_EQ(t.attend("bestmove", 3000), "bestmove a1b2");
}

TEST(Uci, SansPonderPasDeCoupAttendu) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go depth 5");
    const std::string b = t.attend("bestmove");
    EXPECT_EQ(b.find("ponder"), std::string::npos) << b;
}

TEST(Uci, UnSecondGoJoueLAutreCamp) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go depth 3");
    const std::string premier = t.attend("bestmove");
    t.commande("go depth 3");
    const std::string second = t.attend("bestmove");
    ASSERT_EQ(premier.size(), 13u) << premier;
    ASSERT_EQ(second.size(), 13u) << second;
    EXPECT_TRUE(premier[10] == '1' || premier[10] == '2') << premier;  // a white move
    EXPECT_TRUE(second[10] == '7' || second[10] == '8') << second;   // then a black one
}

TEST(Uci, CommandesPendantLaRechercheAttendentLaReponse) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go infinite");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    // These must not disturb the search in hand; they run after its answer.
    t.commande("position startpos moves e2e4");
    t.commande("go depth 2");
    t.commande("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.commande("stop");
    const std::string premier = t.attend("bestmove", 3000);
    const std::string second = t.attend("bestmove", 5000);
    ASSERT_EQ(premier.size(), 13u) << premier;  // empty after a time-out
    ASSERT_EQ(second.size(), 13u) << second;
    EXPECT_TRUE(premier[10] == '1' || premier[10] == '2') << premier;
    EXPECT_TRUE(second[10] == '7' || second[10] == '8') << second;
}

TEST(Uci, QuitPendantUneRecherche) {
    Moteur t;
    t.commande("position startpos");
    t.commande("go infinite");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    t.commande("quit");
    EXPECT_EQ(t.attend_fin(10000), 0) << "quit ends the engine with status 0";
    EXPECT_FALSE(t.a_vu("bestmove"));
}

TEST(Uci, JournalAvecSesStatistiques) {
    char modele[] = "/tmp/talvor_journal_XXXXXX";
    const char* repertoire = mkdtemp(modele);
    ASSERT_NE(repertoire, nullptr);
    {
        Moteur t(repertoire);
        t.commande("debug on");
        t.commande("position startpos");
        t.commande("go depth 6");
        EXPECT_NE(t.attend("bestmove"), "");
        t.commande("debug off");
        pret(t);
    }
    const std::string chemin = std::string(repertoire) + "/Talvor.log";
    std::ifstream f(chemin);
    std::stringstream s;
    s << f.rdbuf();
    const std::string journal = s.str();
    EXPECT_NE(journal.find(" 6->  "), std::string::npos) << journal;
    EXPECT_NE(journal.find("Nombre noeuds="), std::string::npos) << journal;
    EXPECT_NE(journal.find("\nStatistique coup nul : "), std::string::npos) << journal;
    EXPECT_NE(journal.find("Extensions :\nEchecs : "), std::string::npos) << journal;
    EXPECT_NE(journal.find("Structure pion : "), std::string::npos) << journal;
    std::remove(chemin.c_str());
    rmdir(repertoire);
}

}  // namespace

// Threads: the commands that act during a search act the same with helpers searching,
// and quitting ends the helpers with the process.
TEST(Fils, StopIsreadyPonderhitQuitAvecQuatreFils) {
    Moteur t;
    t.commande("setoption name Threads value 4");
    t.commande("setoption name Ponder value true");
    pret(t);
    t.commande("position startpos");
    t.commande("go infinite");
    EXPECT_NE(t.attend("info depth 3", 10000), "");
    t.commande("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.commande("stop");
    const std::string b = t.attend("bestmove", 3000);
    EXPECT_EQ(b.rfind("bestmove ", 0), 0u) << b;
    t.commande("position startpos moves e2e4");
    t.commande("go ponder wtime 3000 btime 3000");
    EXPECT_EQ(t.attend("bestmove", 1500), "") << "pondering waits for ponderhit";
    t.commande("ponderhit");
    EXPECT_NE(t.attend("bestmove", 3000), "");
    t.commande("setoption name Hash value 4");
    t.commande("setoption name ClearHash");
    t.commande("position startpos");
    t.commande("go infinite");
    EXPECT_NE(t.attend("info depth 2", 10000), "");
    t.commande("quit");
    EXPECT_EQ(t.attend_fin(10000), 0) << "quit ends the engine with status 0";
}

// MultiPV as a GUI sees it: "multipv 1" to "multipv 3" after each iteration, best first,
// and the answer is the first line's move; the default prints no such word.
TEST(Fils, MultiPvTroisLignes) {
    Moteur t;
    t.commande("setoption name MultiPV value 3");
    t.commande("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    t.commande("go depth 4");
    const std::vector<std::string> lignes = t.jusqua("bestmove", 10000);
    ASSERT_FALSE(lignes.empty());
    EXPECT_EQ(lignes.back(), "bestmove d1d8");
    // The first set of lines: each line once, in order.
    std::vector<std::string> premieres;
    for (const std::string& l : lignes)
        if (l.find(" multipv ") != std::string::npos && premieres.size() < 3) premieres.push_back(l);
    ASSERT_EQ(premieres.size(), 3u);
    EXPECT_NE(premieres[0].find(" multipv 1 score mate 1 "), std::string::npos) << premieres[0];
    EXPECT_NE(premieres[0].find(" pv d1d8"), std::string::npos) << premieres[0];
    EXPECT_NE(premieres[1].find(" multipv 2 score cp "), std::string::npos) << premieres[1];
    EXPECT_NE(premieres[2].find(" multipv 3 score cp "), std::string::npos) << premieres[2];
    for (const std::string& l : lignes) EXPECT_EQ(l.find(" multipv 4 "), std::string::npos) << l;
    t.commande("setoption name MultiPV value 1");
    t.oublie();
    t.commande("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    t.commande("go depth 4");
    const std::vector<std::string> seule = t.jusqua("bestmove", 10000);
    ASSERT_FALSE(seule.empty());
    EXPECT_EQ(seule.back(), "bestmove d1d8");
    for (const std::string& l : seule) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
}

// At a chosen strength, through the engine as a GUI drives it: the answer, its ponder
// move and the last line before it are the move played and its line; the lowest level
// answers a one-minute clock at once (its node budget, not the clock, ends the search).
TEST(Uci, ForceLimiteeLigneEtPonderDuCoupJoue) {
    Moteur t;
    t.commande("setoption name Ponder value true");
    t.commande("setoption name UCI_LimitStrength value true");
    t.commande("setoption name UCI_Elo value 1");  // below the range: its lowest level
    std::string coups;
    for (int i = 0; i < 8; i++) {
        t.commande("position startpos" + (coups.empty() ? "" : " moves" + coups));
        const auto debut = Horloge::now();
        t.commande("go wtime 60000 btime 60000 winc 1000 binc 1000");
        const std::vector<std::string> lignes = t.jusqua("bestmove", 10000);
        EXPECT_LT(Horloge::now() - debut, delai_build(2000)) << "move " << i;
        ASSERT_GE(lignes.size(), 2u);
        std::istringstream reponse(lignes.back());
        std::string mot, coup, ponder;
        reponse >> mot >> coup >> mot >> ponder;
        const std::string& derniere = lignes[lignes.size() - 2];
        EXPECT_EQ(derniere.rfind("info depth ", 0), 0u) << derniere;
        EXPECT_NE(derniere.find(" score "), std::string::npos) << derniere;
        // A line of one move has no ponder move; a longer one has its second.
        const std::string attendu = " pv " + coup + (ponder.empty() ? "" : " " + ponder);
        const auto p = derniere.find(attendu);
        ASSERT_NE(p, std::string::npos) << derniere << " / " << lignes.back();
        if (ponder.empty()) {
            EXPECT_EQ(p + attendu.size(), derniere.size()) << derniere << " / " << lignes.back();
        }
        coups += " " + coup;
    }
}
