// The real engine through pipes, as an interface drives it: forced moves, mates,
// pondering, "isready" and commands that arrive while a search runs, the clock,
// and the log file.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

class Talvor {
public:
    explicit Talvor(const std::string& repertoire = "") {
        signal(SIGPIPE, SIG_IGN);  // writing to an engine that has quit must not kill the test
        int entree[2], sortie[2];
        if (pipe(entree) != 0 || pipe(sortie) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(entree[0], 0);
            dup2(sortie[1], 1);
            close(entree[1]);
            close(sortie[0]);
            if (!repertoire.empty() && chdir(repertoire.c_str()) != 0) _exit(127);
            execl(TALVOR_BINARY_DIR "/talvor", "talvor", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(entree[0]);
        close(sortie[1]);
        ecriture_ = entree[1];
        lecture_ = sortie[0];
    }
    ~Talvor() {
        envoie("quit");
        close(ecriture_);
        for (int i = 0; i < 200 && waitpid(pid_, &statut_, WNOHANG) == 0; i++) usleep(10000);
        if (waitpid(pid_, &statut_, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &statut_, 0);
        }
        close(lecture_);
    }
    void envoie(const std::string& ligne) {
        const std::string s = ligne + "\n";
        if (write(ecriture_, s.data(), s.size()) < 0) return;
    }
    // The next line, or "" after `ms` milliseconds without one.
    std::string ligne(int ms) {
        const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t nl = tampon_.find('\n');
            if (nl != std::string::npos) {
                std::string l = tampon_.substr(0, nl);
                tampon_.erase(0, nl + 1);
                lues_.push_back(l);
                return l;
            }
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
            if (reste <= 0) return "";
            pollfd p{lecture_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(reste)) <= 0) continue;
            char c[4096];
            const ssize_t n = read(lecture_, c, sizeof c);
            if (n <= 0) return "";
            tampon_.append(c, static_cast<size_t>(n));
        }
    }
    // Lines up to and including the first that starts with `debut`; "" when none comes in time.
    std::string attend(const std::string& debut, int ms = 20000) {
        const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
        while (Horloge::now() < fin) {
            const int reste =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count());
            const std::string l = ligne(reste);
            if (l.rfind(debut, 0) == 0) return l;
        }
        return "";
    }
    bool a_vu(const std::string& debut) const {
        for (const std::string& l : lues_)
            if (l.rfind(debut, 0) == 0) return true;
        return false;
    }
    void oublie() { lues_.clear(); }
    int statut_sortie() {
        waitpid(pid_, &statut_, 0);
        return statut_;
    }

private:
    pid_t pid_ = -1;
    int ecriture_ = -1, lecture_ = -1, statut_ = 0;
    std::string tampon_;
    std::vector<std::string> lues_;
};

void pret(Talvor& t) {
    t.envoie("isready");
    ASSERT_EQ(t.attend("readyok", 10000), "readyok");
}

TEST(Uci, CoupUniqueImmediat) {
    Talvor t;
    t.envoie("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    t.envoie("go wtime 60000 btime 60000");
    const auto debut = Horloge::now();
    EXPECT_EQ(t.attend("bestmove", 5000), "bestmove a1b2");
    EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(1000));
    EXPECT_TRUE(t.a_vu("info depth 1 nodes 1"));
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
        Talvor t;
        t.envoie(std::string("position fen ") + c.fen);
        t.envoie("go depth 5");
        t.envoie("isready");
        int messages = 0;
        std::vector<std::string> lignes;
        for (std::string l = t.ligne(5000); l != "readyok" && !l.empty(); l = t.ligne(5000)) {
            lignes.push_back(l);
            if (l == c.message) messages++;
        }
        EXPECT_EQ(messages, 2) << "once at the start of the search, once after it (Ponder off)";
        ASSERT_FALSE(lignes.empty());
        EXPECT_EQ(lignes.back(), "bestmove 0000");
        EXPECT_EQ(lignes[lignes.size() - 2], c.message);

        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            t.envoie(std::string("position fen ") + c.fen);
            t.envoie(go);
            t.envoie("isready");
            EXPECT_EQ(t.attend("readyok", 3000), "readyok");
            EXPECT_EQ(t.attend("bestmove", 300), "") << go << ": no answer before stop or ponderhit";
            t.envoie(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
            EXPECT_EQ(t.attend("bestmove", 3000), "bestmove 0000") << go;
        }
    }
}

TEST(Uci, MatDonneAnnonceLeGagnant) {
    Talvor t;
    t.envoie("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    t.envoie("go depth 6");
    EXPECT_EQ(t.attend("bestmove"), "bestmove a1a8");
    EXPECT_EQ(t.attend("info string ===>", 5000), "info string ===> 1-0 {White mates}");
}

TEST(Uci, PromotionEnCinqLettres) {
    Talvor t;
    t.envoie("position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1");
    t.envoie("go depth 6");
    EXPECT_EQ(t.attend("bestmove"), "bestmove e7e8q");
}

// The limits in force, in whole seconds: the rules on the millisecond clock less a
// move's cost outside the search (25 ms until the clocks show it).
TEST(Uci, LimitesAnnonceesEnSecondes) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go wtime 300000 btime 300000");
    EXPECT_EQ(t.attend("info string Temps"),
              "info string Temps restant : 300 secondes Temps limite : 8 secondes Temps limite absolu : 42 secondes");
    t.envoie("stop");
    EXPECT_NE(t.attend("bestmove"), "");
    t.envoie("position startpos moves e2e4");
    t.envoie("go wtime 300000 btime 300000 winc 2000 binc 2000");
    EXPECT_EQ(t.attend("info string Temps"),
              "info string Temps restant : 300 secondes Temps limite : 11 secondes Temps limite absolu : 149 secondes");
    t.envoie("stop");
    EXPECT_NE(t.attend("bestmove"), "");
    t.envoie("position startpos moves e2e4 e7e5");
    t.envoie("go wtime 100000 btime 100000 movestogo 1");
    EXPECT_EQ(t.attend("info string Temps"), "info string Temps restant : 100 secondes ");
    EXPECT_EQ(t.ligne(1000), "info string Ecart prévisionnel : 0 secondes");
    EXPECT_EQ(t.ligne(1000),
              "info string Temps restant : 100 secondes Temps limite : 79 secondes Temps limite absolu : 79 secondes");
    t.envoie("stop");
    EXPECT_NE(t.attend("bestmove"), "");
}

TEST(Uci, RespecteUneHorlogeRapide) {
    // A second on the clock (900 ms would read as 0 whole seconds): the answer comes
    // well within what the clock allows, move after move.
    Talvor t;
    t.envoie("setoption name Hash value 16");
    const char* coups[] = {"", " moves e2e4", " moves e2e4 e7e5", " moves e2e4 e7e5 g1f3"};
    for (const char* c : coups) {
        t.envoie(std::string("position startpos") + c);
        const auto debut = Horloge::now();
        t.envoie("go wtime 900 btime 900 winc 10 binc 10");
        EXPECT_NE(t.attend("bestmove", 5000), "");
        EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(300));
    }
    t.envoie("position startpos");
    const auto debut = Horloge::now();
    t.envoie("go wtime 10000 btime 10000 movestogo 40");
    EXPECT_NE(t.attend("bestmove", 5000), "");
    // L is 249 ms, and a falling score may take it to 5L: never near the 10 s.
    EXPECT_LT(Horloge::now() - debut, std::chrono::milliseconds(1500));
}

TEST(Uci, MovetimeEnMillisecondes) {
    Talvor t;
    t.envoie("position startpos");
    const auto debut = Horloge::now();
    t.envoie("go movetime 400");
    EXPECT_NE(t.attend("bestmove", 5000), "");
    const auto duree = Horloge::now() - debut;
    // Most of the time is used, less a reserve so that the answer leaves within it
    // (a loaded machine may still delay it: the upper bound is lenient).
    EXPECT_GE(duree, std::chrono::milliseconds(360));
    EXPECT_LT(duree, std::chrono::milliseconds(900));
}

TEST(Uci, IsreadyPendantUneRecherche) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go infinite");
    EXPECT_NE(t.attend("info depth 3", 5000), "");
    t.envoie("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.envoie("stop");
    EXPECT_NE(t.attend("bestmove", 3000), "");
}

TEST(Uci, PonderhitPuisBestmove) {
    Talvor t;
    t.envoie("setoption name Ponder value true");
    t.envoie("position startpos moves e2e4");
    t.envoie("go ponder wtime 4000 btime 4000");
    // Pondering never stops on time: nothing before "ponderhit".
    EXPECT_EQ(t.attend("bestmove", 2500), "");
    t.envoie("ponderhit");
    // Then the limits of the search apply, counted from its start: past already.
    const std::string b = t.attend("bestmove", 2000);
    EXPECT_EQ(b.rfind("bestmove ", 0), 0u);
    EXPECT_NE(b.find(" ponder "), std::string::npos) << b;
}

TEST(Uci, PonderPuisStop) {
    Talvor t;
    t.envoie("setoption name Ponder value true");
    t.envoie("position startpos moves d2d4");
    t.envoie("go ponder wtime 60000 btime 60000");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    t.envoie("stop");
    EXPECT_EQ(t.attend("bestmove", 3000).rfind("bestmove ", 0), 0u);
}

TEST(Uci, PonderSurUnCoupForceAttendLePonderhit) {
    Talvor t;
    t.envoie("setoption name Ponder value true");
    t.envoie("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    t.envoie("go ponder wtime 60000 btime 60000");
    EXPECT_EQ(t.attend("bestmove", 500), "");
    t.envoie("ponderhit");
    EXPECT_EQ(t.attend("bestmove", 3000), "bestmove a1b2");
}

// An analysis that ends by itself (a mate found, a single legal move) still answers
// only after "stop", and the next "go" is an ordinary one again.
TEST(Uci, GoInfiniteAttendStop) {
    Talvor t;
    for (const char* fen : {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "k7/8/8/8/8/8/1q6/K7 w - - 0 1"}) {
        t.envoie(std::string("position fen ") + fen);
        t.envoie("go infinite");
        EXPECT_EQ(t.attend("bestmove", 1000), "") << fen;
        t.envoie("stop");
        EXPECT_EQ(t.attend("bestmove", 3000).rfind("bestmove ", 0), 0u) << fen;
    }
    t.envoie("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    t.envoie("go depth 2");
    EXPECT_EQ(t.attend("bestmove", 3000), "bestmove a1b2");
}

TEST(Uci, SansPonderPasDeCoupAttendu) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go depth 5");
    const std::string b = t.attend("bestmove");
    EXPECT_EQ(b.find("ponder"), std::string::npos) << b;
}

TEST(Uci, UnSecondGoJoueLAutreCamp) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go depth 3");
    const std::string premier = t.attend("bestmove");
    t.envoie("go depth 3");
    const std::string second = t.attend("bestmove");
    ASSERT_EQ(premier.size(), 13u) << premier;
    ASSERT_EQ(second.size(), 13u) << second;
    EXPECT_TRUE(premier[10] == '1' || premier[10] == '2') << premier;  // a white move
    EXPECT_TRUE(second[10] == '7' || second[10] == '8') << second;   // then a black one
}

TEST(Uci, CommandesPendantLaRechercheAttendentLaReponse) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go infinite");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    // These must not disturb the search in hand; they run after its answer.
    t.envoie("position startpos moves e2e4");
    t.envoie("go depth 2");
    t.envoie("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.envoie("stop");
    const std::string premier = t.attend("bestmove", 3000);
    const std::string second = t.attend("bestmove", 5000);
    ASSERT_EQ(premier.size(), 13u) << premier;  // empty after a time-out
    ASSERT_EQ(second.size(), 13u) << second;
    EXPECT_TRUE(premier[10] == '1' || premier[10] == '2') << premier;
    EXPECT_TRUE(second[10] == '7' || second[10] == '8') << second;
}

TEST(Uci, QuitPendantUneRecherche) {
    Talvor t;
    t.envoie("position startpos");
    t.envoie("go infinite");
    EXPECT_NE(t.attend("info depth 2", 5000), "");
    t.envoie("quit");
    const int statut = t.statut_sortie();
    EXPECT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_FALSE(t.a_vu("bestmove"));
}

TEST(Uci, JournalAvecSesStatistiques) {
    char modele[] = "/tmp/talvor_journal_XXXXXX";
    const char* repertoire = mkdtemp(modele);
    ASSERT_NE(repertoire, nullptr);
    {
        Talvor t(repertoire);
        t.envoie("debug on");
        t.envoie("position startpos");
        t.envoie("go depth 6");
        EXPECT_NE(t.attend("bestmove"), "");
        t.envoie("debug off");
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
    Talvor t;
    t.envoie("setoption name Threads value 4");
    t.envoie("setoption name Ponder value true");
    pret(t);
    t.envoie("position startpos");
    t.envoie("go infinite");
    EXPECT_NE(t.attend("info depth 3", 10000), "");
    t.envoie("isready");
    EXPECT_EQ(t.attend("readyok", 3000), "readyok");
    EXPECT_FALSE(t.a_vu("bestmove"));
    t.envoie("stop");
    const std::string b = t.attend("bestmove", 3000);
    EXPECT_EQ(b.rfind("bestmove ", 0), 0u) << b;
    t.envoie("position startpos moves e2e4");
    t.envoie("go ponder wtime 3000 btime 3000");
    EXPECT_EQ(t.attend("bestmove", 1500), "") << "pondering waits for ponderhit";
    t.envoie("ponderhit");
    EXPECT_NE(t.attend("bestmove", 3000), "");
    t.envoie("setoption name Hash value 4");
    t.envoie("setoption name ClearHash");
    t.envoie("position startpos");
    t.envoie("go infinite");
    EXPECT_NE(t.attend("info depth 2", 10000), "");
    t.envoie("quit");
    const int statut = t.statut_sortie();
    EXPECT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
}

// MultiPV as a GUI sees it: "multipv 1" to "multipv 3" after each iteration, best first,
// and the answer is the first line's move; the default prints no such word.
TEST(Fils, MultiPvTroisLignes) {
    Talvor t;
    t.envoie("setoption name MultiPV value 3");
    t.envoie("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    t.envoie("go depth 4");
    const std::string l1 = t.attend("info multipv 1 ", 10000);
    EXPECT_EQ(l1.rfind("info multipv 1 score mate 1 depth ", 0), 0u) << l1;
    EXPECT_NE(l1.find(" pv d1d8"), std::string::npos) << l1;
    const std::string l2 = t.attend("info multipv 2 ", 2000);
    const std::string l3 = t.attend("info multipv 3 ", 2000);
    EXPECT_EQ(l2.rfind("info multipv 2 score cp ", 0), 0u) << l2;
    EXPECT_EQ(l3.rfind("info multipv 3 score cp ", 0), 0u) << l3;
    EXPECT_EQ(t.attend("bestmove", 10000), "bestmove d1d8");
    EXPECT_FALSE(t.a_vu("info multipv 4"));
    t.envoie("setoption name MultiPV value 1");
    t.oublie();
    t.envoie("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    t.envoie("go depth 4");
    EXPECT_EQ(t.attend("bestmove", 10000), "bestmove d1d8");
    EXPECT_FALSE(t.a_vu("info multipv"));
}
