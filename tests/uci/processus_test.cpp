// The engine as an interface sees it: bytes in through a pipe, lines out.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include "tests/commun/processus.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "moteur.h"

namespace {

// Resolves `chemin` to an absolute path with no symbolic links or "." and ".." parts, using a
// buffer of PATH_MAX bytes as realpath requires. When realpath fails, for example because the path
// does not exist, the path is returned as given.
std::string repertoire_reel(const std::string& chemin) {
    char r[PATH_MAX];
    return realpath(chemin.c_str(), r) ? std::string(r) : chemin;
}

// The exact bytes the engine must print for "uci", compared whole, so the order of the lines,
// their spacing and the order of words inside a line all matter (NalimovCache, for one, gives its
// min and max before its default). Only the BookDirectory default varies: it is the directory the
// engine was started in, so the caller passes that directory.
std::string reponse_uci(const std::string& repertoire) {
    return "id name Talvor 4.5 CF\n"
           "id author Orvalis\n"
           "option name Ponder type check default false\n"
           "option name LogFile type check default false\n"
           "option name Hash type spin default 1 min 1 max 65536\n"
           "option name NalimovCache type spin min 1 max 16 default 1\n"
           "option name NalimovPath type string default <empty>\n"
           "option name OwnBook type check default true\n"
           "option name BookDirectory type string default " +
           repertoire +
           "\n"
           "option name ClearHash type button\n"
           "option name InternalIterativeDeepening type check default true\n"
           "option name Move Overhead type spin default 10 min 0 max 5000\n"
           "option name Threads type spin default 1 min 1 max 256\n"
           "option name MultiPV type spin default 1 min 1 max 64\n"
           "option name SyzygyPath type string default <empty>\n"
           "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
           "option name Syzygy50MoveRule type check default true\n"
           "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
           "option name UCI_LimitStrength type check default false\n"
           "option name UCI_Elo type spin default 1350 min 1350 max 1900\n"
           "option name UCI_Chess960 type check default false\n"
           "option name UCI_ShowWDL type check default false\n"
           "uciok\n";
}

// A fresh directory of its own for tests that leave files behind.
std::string repertoire_de_test(const std::string& nom) {
    // Each test name gets its own directory under the build tree's essais_uci folder, so two tests
    // never share leftover files.
    std::string r = std::string(TALVOR_BINARY_DIR) + "/essais_uci/" + nom;
    // Removing, then recreating, makes every run start from an empty directory, whatever an
    // earlier run left there.
    std::string commande = "rm -rf '" + r + "' && mkdir -p '" + r + "'";
    // If the shell command fails, the test still runs, only in the shared build directory instead.
    if (std::system(commande.c_str()) != 0) return TALVOR_BINARY_DIR;
    // Resolved so that the string matches the working directory the engine reports, which is
    // compared byte for byte in the "uci" reply.
    return repertoire_reel(r);
}

}  // namespace

// "uci" and "quit" go in one write. tout reads until the engine closes its output, so the
// comparison covers every byte printed before the process ends, and nothing may follow "uciok".
TEST(Processus, UciReplyIsExactBytes) {
    std::string repertoire = repertoire_de_test("uci");
    Moteur m(repertoire);
    ASSERT_TRUE(m.demarre());
    m.envoie("uci\nquit\n");
    EXPECT_EQ(m.tout(), reponse_uci(repertoire));
    EXPECT_EQ(m.attend_fin(), 0);
}

// The option is set before "uci", so the reply must show the new value as the option's default
// rather than the starting one.
TEST(Processus, BookDirectoryChangeIsAnnouncedByTheNextUci) {
    Moteur m;
    m.envoie("setoption name BookDirectory value /tmp/livres\nuci\nquit\n");
    std::string sortie = m.tout();
    EXPECT_NE(sortie.find("option name BookDirectory type string default /tmp/livres\n"), std::string::npos)
        << sortie;
    EXPECT_EQ(m.attend_fin(), 0);
}

// The second line begins with spaces and a tab and holds two commands. Each must be read as its
// own command, which gives two "readyok" lines.
TEST(Processus, IsReadyAnswersReadyOk) {
    Moteur m;
    m.envoie("isready\n");
    EXPECT_EQ(m.ligne(), "readyok");
    m.envoie("   \t isready   isready\n");
    EXPECT_EQ(m.ligne(), "readyok");
    EXPECT_EQ(m.ligne(), "readyok");
}

// Closing the pipe makes the engine see end of input after its reply. It must then end on its own
// with status 0, without a "quit".
TEST(Processus, EndOfInputWithoutQuitEndsWithStatusZero) {
    Moteur m;
    m.envoie("isready\n");
    EXPECT_EQ(m.ligne(), "readyok");
    m.ferme_entree();
    EXPECT_EQ(m.attend_fin(), 0);
}

// The input stops in the middle of a FEN word, with no line end. The engine must neither wait for
// the rest of it nor fail.
TEST(Processus, EndOfInputInsideAWordEndsWithStatusZero) {
    Moteur m;
    m.envoie("isready\nposition fen rnbqkbnr/pppp");  // no line end, no more input
    EXPECT_EQ(m.ligne(), "readyok");
    m.ferme_entree();
    EXPECT_EQ(m.attend_fin(), 0);
}

// Nothing may answer the "isready" that follows "quit", so the whole output, read until the pipe
// closes, is empty.
TEST(Processus, QuitEndsAtOnceAndIgnoresWhatFollows) {
    Moteur m;
    m.envoie("quit\nisready\n");
    EXPECT_EQ(m.tout(), "");
    EXPECT_EQ(m.attend_fin(), 0);
}

// Words that name no command, and commands that answer nothing, produce no output at
// all: the first line out must be the reply to "isready".
TEST(Processus, SilentCommandsAndStrayWordsPrintNothing) {
    // Each entry leaves the engine silent if it is handled as expected. "UCI Isready QUIT" checks
    // that words in the wrong case are not taken as commands: "uci" would print its reply first,
    // and "quit" would leave no "readyok" at all.
    const char* entrees[] = {
        "ucinewgame\n",
        "name value startpos foo bar\n",
        "UCI Isready QUIT\n",
        "stop\nponderhit\n",
        "setoption name NoSuchOption value 3\n",
        "setoption name Ponder value true\nsetoption name Ponder value false\n",
        "setoption name Multipv value 4\nsetoption name Futility value true\n",
        "setoption name TBQuiescence value true\n",
        "setoption name ClearHash\n",
        "setoption name KingSafetyExtension value 2\n",
        "setoption name Hash value 2\n",
        "setoption name OwnBook value maybe\n",
        "position startpos moves e2e4 e7e5\n",
        "position fen 8/8/8/8/8/8/8/K6k w - - 0 1\n",
        "debug off\n",
    };
    // A fresh engine for each entry, so that no option or position set by one entry can affect the
    // next.
    for (const char* e : entrees) {
        Moteur m;
        m.envoie(e);
        m.envoie("isready\n");
        EXPECT_EQ(m.ligne(), "readyok") << e;
    }
}

// ClearHash is a button and takes no value. If the reader looked for one on the next line, it
// would swallow the "isready" there and no reply would come.
TEST(Processus, ClearHashReadsNoValueSoTheNextLineIsACommand) {
    Moteur m;
    m.envoie("setoption name ClearHash\nisready\n");
    EXPECT_EQ(m.ligne(), "readyok");
}

TEST(Processus, UnknownOptionEndsWithItsLine) {
    // The name runs to the end of the line: "isready" there is part of it, not a command.
    Moteur m;
    // Neither of the first two lines may answer, because "isready" inside them belongs to the
    // option's name or value. Only the last line produces "readyok".
    m.envoie("setoption name Nope isready\nsetoption name Nope value isready\nisready\n");
    EXPECT_EQ(m.ligne(), "readyok");
    // After the one "readyok", nothing else may arrive within 300 ms. This shows that the two
    // earlier "isready" words printed nothing.
    EXPECT_EQ(m.ligne(300), std::nullopt);
}

// Commands run in the order received, so the echo of the value comes before the reply to the
// following "isready".
TEST(Processus, TBCompresseEchoesItsValue) {
    Moteur m;
    m.envoie("setoption name TBCompresse value oui\nisready\n");
    EXPECT_EQ(m.ligne(), "info string TBCompresse ===> oui");
    EXPECT_EQ(m.ligne(), "readyok");
}

TEST(Processus, HashBelowOneMegabyteSaysTheMinimum) {
    Moteur m;
    m.envoie("setoption name Hash value 0\nisready\n");
    // Every line up to "readyok" is kept and joined, so the message is found wherever it falls
    // before the reply.
    auto lignes = m.jusqua("readyok");
    ASSERT_FALSE(lignes.empty());
    std::string tout;
    for (auto& l : lignes) tout += l + "\n";
    EXPECT_NE(tout.find("Il faut au moins 64 Ko"), std::string::npos) << tout;
}

// The log is created in the engine's working directory, which is why the test uses a fresh
// directory of its own.
TEST(Processus, DebugOnCreatesTheLogAndDebugOffClosesIt) {
    std::string repertoire = repertoire_de_test("journal");
    std::string journal = repertoire + "/Talvor.log";
    {
        Moteur m(repertoire);
        m.envoie("debug on\nisready\n");
        EXPECT_EQ(m.ligne(), "readyok");
        struct stat st {};
        // stat returns 0 only if the file exists by the time "readyok" has been read.
        EXPECT_EQ(stat(journal.c_str(), &st), 0) << "debug on must create Talvor.log";
        // Repeated and doubled switches must leave the engine answering. The sequence ends with
        // the log off.
        m.envoie("debug off\ndebug on\ndebug on\ndebug off\nisready\n");
        EXPECT_EQ(m.ligne(), "readyok");
        m.envoie("quit\n");
        EXPECT_EQ(m.attend_fin(), 0);
    }
    // Appended to, never truncated: a second run keeps what the first wrote.
    {
        // The temporary stream is closed at the end of this statement, so "trace" is already in
        // the file before the second engine starts.
        std::ofstream(journal, std::ios::app) << "trace\n";
        Moteur m(repertoire);
        // Turning LogFile on opens the same file again. The check below passes only if that
        // opening appends rather than truncates.
        m.envoie("setoption name LogFile value true\nisready\n");
        EXPECT_EQ(m.ligne(), "readyok");
        m.envoie("quit\n");
        EXPECT_EQ(m.attend_fin(), 0);
        std::ifstream f(journal);
        std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_NE(contenu.find("trace\n"), std::string::npos);
    }
}

// Bad input of every kind: the engine neither crashes nor stops answering.
TEST(Processus, BadInputNeverStopsTheEngine) {
    // Long inputs: one word of 100000 bytes, a move list of 3000 repeats of e2e4, and 2000 bytes
    // that cycle through all 256 byte values (37 is odd), zero and newline included.
    std::string mot_geant(100000, 'x');
    std::string ligne_geante = "position startpos moves";
    for (int i = 0; i < 3000; i++) ligne_geante += " e2e4";
    std::string binaire;
    for (int i = 0; i < 2000; i++) binaire += static_cast<char>((i * 37 + 11) & 0xff);
    // The length is given explicitly so that the embedded zero bytes are kept in the string.
    // Otherwise the string would end at the first zero.
    const std::string entrees[] = {
        mot_geant + "\n",
        "isready" + mot_geant + "\n",
        ligne_geante + "\n",
        "position fen " + mot_geant + "\n",
        "go " + mot_geant + "\n" + "stop\n",
        "setoption name " + mot_geant + " value " + mot_geant + "\n",
        "setoption name BookDirectory value " + mot_geant + "\n",
        "setoption name NalimovPath value " + mot_geant + "\n",
        "debug " + mot_geant + "\n",
        binaire + "\n",
        std::string("\0\0\0isready\0\n", 12),
        "position fen\n",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n",
        "position fen rnbqkbnr/ppppppppp/9/8/8/8/PPPPPPPP/RNBQKBNRRR w KQkq - 0 1\n",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n",
        "position fen xyz/abc  b KQkq e9 0 1 moves a1a1\n",
        "position fen ;;;;;;;;;;;;;;;;;;;;;;;;;;; w\n",
        "position startpos moves e2 z9z9 e7e5q a9a1 e2e4e2e4 i1i2 e3e4 \n",
        "position startpos moves\n",
        "position moves e2e4\n",
        "position startpos moves e2e4 e2e4 e2e4 e1e8 d8d1\n",
        "position\r\nstartpos\r\n",
        "go wtime\n" "stop\n",
        "go movestogo 0 wtime 1000\n" "stop\n",
        // Found by fuzzing: an increment that overflowed the clock arithmetic.
        "position startpos moves e2e4 e7e5 g1f3\ngo wtime 60000 btime 60000 winc 1000 binc 19999999999999999000\n"
        "stop\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo movestogo 20 wtime 1000 btime 1000\n",
        "go depth -3\n" "stop\n",
        "setoption name Hash value 99999999999999999999\n",
        "setoption name Hash value -5\n",
        "setoption name NalimovCache value -1\n",
        "setoption name NalimovCache value 100000\n",
        "setoption name KingSafetyExtension value -99999999999999\n",
        "setoption name\nisready\n",
        "setoption\nisready\nisready\n",
    };
    // Each input goes to its own engine. The 20-second limits leave room for slow builds and for
    // inputs this large.
    for (const std::string& e : entrees) {
        Moteur m;
        m.envoie(e);
        // The leading newline ends any line the input left open, so "isready" is read as the start
        // of a new command.
        m.envoie("\nisready\n");
        auto lignes = m.jusqua("readyok", 20000);
        // Only the first 120 bytes of the input are shown, so the giant inputs do not flood the
        // failure message.
        EXPECT_FALSE(lignes.empty()) << "no readyok after: " << e.substr(0, 120);
        m.envoie("quit\n");
        EXPECT_EQ(m.attend_fin(20000), 0) << e.substr(0, 120);
    }
}

namespace {

// The legal moves of a position, as Stockfish lists them ("go perft 1"): an oracle
// we did not write. `position` is what follows the word "position".
std::vector<std::string> coups_legaux(const std::string& position) { return coups_legaux_stockfish(position); }

// The oracle is used only when its executable is present at that path and can be run.
bool stockfish_present() { return access("/usr/games/stockfish", X_OK) == 0; }

// Keeps the move of a "bestmove" line and drops any "ponder" part. For example, "bestmove e2e4
// ponder e7e5" gives "e2e4". The line must be at least as long as "bestmove ", or substr throws.
std::string coup_de(const std::string& ligne_bestmove) {
    std::string reste = ligne_bestmove.substr(std::string("bestmove ").size());
    return reste.substr(0, reste.find(' '));
}

}  // namespace

TEST(Processus, GoAnswersALegalMoveInThePositionGiven) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    const char* positions[] = {
        "startpos",
        "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "fen 7k/8/8/8/8/8/8/R3K2R b KQ - 0 1 moves h8g8",
        "fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
    };
    for (const char* position : positions) {
        // The oracle's list is read before the engine runs. An empty list would mean the oracle
        // failed, not that the position has no moves.
        auto legaux = coups_legaux(position);
        ASSERT_FALSE(legaux.empty()) << position;
        Moteur m;
        m.envoie(std::string("position ") + position + "\ngo depth 4\n");
        // Waits up to 60 seconds for the search to finish; the last line collected is the
        // "bestmove" line.
        auto lignes = m.jusqua("bestmove", 60000);
        ASSERT_FALSE(lignes.empty()) << position;
        std::string coup = coup_de(lignes.back());
        EXPECT_NE(std::find(legaux.begin(), legaux.end(), coup), legaux.end()) << position << ": " << coup;
    }
}

// No "position" command is sent. The move must still be legal from the start position, which is
// the position the engine searches by default.
TEST(Processus, GoBeforeAnyPositionSearchesTheStartPosition) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    auto legaux = coups_legaux("startpos");
    Moteur m;
    m.envoie("go depth 3\n");
    auto lignes = m.jusqua("bestmove", 60000);
    ASSERT_FALSE(lignes.empty());
    EXPECT_NE(std::find(legaux.begin(), legaux.end(), coup_de(lignes.back())), legaux.end());
}

TEST(Processus, IsReadyDuringASearchAndStopEndsIt) {
    Moteur m;
    m.envoie("position startpos\ngo infinite\n");
    // The 200 ms pause gives the search time to start before "isready" arrives.
    usleep(200000);
    m.envoie("isready\n");
    auto lignes = m.jusqua("readyok");
    ASSERT_FALSE(lignes.empty());
    // rfind(x, 0) == 0 tests whether the line begins with x. No line before "readyok" may be a
    // "bestmove".
    for (auto& l : lignes) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "the search must still be running";
    m.envoie("stop\n");
    EXPECT_FALSE(m.jusqua("bestmove", 5000).empty());
    // Idle, "stop" prints nothing.
    m.envoie("stop\nisready\n");
    EXPECT_EQ(m.ligne(), "readyok");
}

TEST(Processus, PonderhitTurnsAPonderSearchIntoANormalOne) {
    Moteur m;
    m.envoie("position startpos moves e2e4\ngo ponder movetime 1000\n");
    // The pause of 1.5 seconds is longer than the movetime of 1000 ms. A normal search would have
    // answered by now; a ponder search must not.
    usleep(1500000);
    m.envoie("isready\n");
    auto lignes = m.jusqua("readyok");
    ASSERT_FALSE(lignes.empty());
    for (auto& l : lignes) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "a ponder search never stops on time";
    m.envoie("ponderhit\n");
    // After "ponderhit", the movetime applies again, so a "bestmove" is expected within 10
    // seconds.
    EXPECT_FALSE(m.jusqua("bestmove", 10000).empty());
}

// A GUI that sends a new position and "go" before the running search has answered:
// the running search is not disturbed, and the new commands run after its answer.
TEST(Processus, PositionAndGoDuringASearchWaitForItsAnswer) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    auto blancs = coups_legaux("startpos");
    auto noirs = coups_legaux("startpos moves e2e4");
    Moteur m;
    m.envoie("position startpos\ngo infinite\n");
    usleep(200000);
    // All of these arrive while the infinite search is running. Only "isready" may be answered
    // now; the rest must wait until the search answers.
    m.envoie("position startpos moves e2e4\nsetoption name TBCompresse value ensuite\ngo depth 3\nisready\n");
    auto pendant = m.jusqua("readyok");
    ASSERT_FALSE(pendant.empty());
    for (auto& l : pendant) {
        EXPECT_NE(l.rfind("bestmove", 0), 0u);
        EXPECT_EQ(l.find("TBCompresse"), std::string::npos) << "setoption must wait for the search's answer";
    }
    m.envoie("stop\n");
    // The first "bestmove" belongs to the infinite search of the start position, so its move is
    // checked against white's legal moves.
    auto premiere = m.jusqua("bestmove", 5000);
    ASSERT_FALSE(premiere.empty());
    EXPECT_NE(std::find(blancs.begin(), blancs.end(), coup_de(premiere.back())), blancs.end());
    auto seconde = m.jusqua("bestmove", 60000);
    ASSERT_FALSE(seconde.empty());
    // The setoption that was held back runs first, so its echo is the first line after the first
    // search's answer. The second "bestmove" must then be a legal reply for black after e2e4.
    EXPECT_EQ(seconde.front(), "info string TBCompresse ===> ensuite");
    EXPECT_NE(std::find(noirs.begin(), noirs.end(), coup_de(seconde.back())), noirs.end());
}

TEST(Processus, QuitDuringASearchEndsWithoutBestmove) {
    Moteur m;
    m.envoie("go infinite\n");
    usleep(200000);
    m.envoie("quit\n");
    // A "quit" during the search ends the process without printing a move. tout reads until the
    // pipe closes.
    EXPECT_EQ(m.tout().find("bestmove"), std::string::npos);
    EXPECT_EQ(m.attend_fin(), 0);
}

// The interface closing the pipe during a search: the search still answers, then the
// process ends with status 0.
TEST(Processus, EndOfInputDuringASearchAnswersThenEnds) {
    Moteur m;
    m.envoie("go infinite\n");
    usleep(200000);
    m.ferme_entree();
    // The 10-second limit covers the search stopping, printing its answer and closing its output.
    EXPECT_NE(m.tout(10000).find("bestmove"), std::string::npos);
    EXPECT_EQ(m.attend_fin(), 0);
}

// Started where no file can be made (/proc takes none, even from root), the engine
// keeps its log in the user's state folder, and its session reads as anywhere else.
TEST(Processus, LogGoesToTheUsersStateFolderWhenTheWorkingDirectoryIsReadOnly) {
    // The variable is set in this process just before the constructor forks. The child inherits
    // it, and it is restored at once so that later tests see the environment as it was.
    const std::string etat = repertoire_de_test("etat_xdg");
    const char* avant = std::getenv("XDG_STATE_HOME");
    const std::string ancien = avant ? avant : "";
    setenv("XDG_STATE_HOME", etat.c_str(), 1);
    Moteur m("/proc");
    if (avant) setenv("XDG_STATE_HOME", ancien.c_str(), 1); else unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(m.demarre());
    m.envoie("uci\n");
    std::string reponse;
    for (const std::string& l : m.jusqua("uciok")) reponse += l + "\n";
    // The working directory is /proc, so that is what the reply must give as the default of
    // BookDirectory.
    EXPECT_EQ(reponse, reponse_uci("/proc"));
    m.envoie("debug on\nposition startpos\ngo depth 4\n");
    EXPECT_FALSE(m.jusqua("bestmove", 30000).empty());
    m.envoie("quit\n");
    EXPECT_EQ(m.attend_fin(), 0);
    std::ifstream journal(etat + "/talvor/Talvor.log");
    ASSERT_TRUE(journal.good()) << "no log in " << etat << "/talvor";
    std::string premiere;
    std::getline(journal, premiere);
    // Trace lines start with the depth right-aligned in two characters, then the bound mark, as
    // the log tests in the output file show. " 4->" is therefore an exact line at depth 4.
    EXPECT_EQ(premiere.rfind(" 4->", 0), 0u) << premiere;  // the search's last line, depth 4
}

// A position the engine cannot play from is never searched: whatever the "go" (an
// analysis, a ponder search), the answer comes at once, the reason then the null move,
// and "isready" is still answered; the next position is searched as usual.
TEST(Processus, ARefusedPositionAnswersTheNullMoveAtOnce) {
    // Four positions the engine must refuse. " moves e2e4" is added to each, and the move list
    // must not change the refusal.
    const char* fens[] = {"8/8/8/4k3/8/8/3KQ3/8 w - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1",
                          "kk6/8/8/8/8/8/8/7K w - - 0 1", "P6k/8/8/8/8/8/8/7K w - - 0 1"};
    for (const char* fen : fens) {
        Moteur m;
        m.envoie(std::string("position fen ") + fen + " moves e2e4\n");
        // The reason line is kept so that each "go" below can be checked to repeat it word for
        // word before the null move.
        const std::string motif = m.attend("info string Position refusee : ", 5000);
        ASSERT_FALSE(motif.empty()) << fen;
        for (const char* go : {"go infinite", "go ponder wtime 60000 btime 60000", "go depth 20"}) {
            m.commande(go);
            // With no "stop" sent, a 2-second limit is enough only if the answer comes at once,
            // even for "go infinite" and a ponder search.
            auto lignes = m.jusqua("bestmove", 2000);  // no "stop" is sent
            // Exactly two lines are allowed, the reason and then the null move, with no search
            // output in between.
            ASSERT_EQ(lignes.size(), 2u) << fen << " / " << go;
            EXPECT_EQ(lignes[0], motif);
            EXPECT_EQ(lignes[1], "bestmove 0000");
        }
        m.commande("isready");
        EXPECT_EQ(m.attend("readyok", 5000), "readyok");
        // A valid position after a refused one must be searched normally, giving a real move
        // rather than the null move.
        m.commande("position startpos moves e2e4");
        m.commande("go depth 3");
        const std::string reponse = m.attend("bestmove", 60000);
        EXPECT_NE(reponse, "bestmove 0000");
        EXPECT_FALSE(reponse.empty());
    }
}

// The move list ends at the first text Stockfish does not list as legal in the position
// reached; the engine says where, and answers a legal move of the position before it.
TEST(Processus, TheMoveListEndsWhereStockfishFindsTheFirstIllegalMove) {
    if (!stockfish_present()) MANQUE("stockfish (Debian package) is needed as the oracle");
    const std::vector<std::vector<std::string>> listes = {
        {"e2e5"},
        {"zz", "e2e4"},
        {"e2e4", "e7e5", "e1g1", "g1f3"},
        {"e2e4", "e7e5", "g1f3", "b8c6", "e8g8"},
        {"e2e4", "d7d5", "e4d5", "c7c5", "d5c6", "b7c6", "d1h5", "f7f6", "h5e8"},
        {"g1f3", "g8f6", "f3e5", "f6e4", "e5f7", "e8f7", "e1e2"},
        {"d2d4", "e7e5", "d4e5", "f7f5", "e5f6", "g7f6", "e2e4", "e8e7", "e4e5", "e7e8q"},
    };
    for (const auto& liste : listes) {
        std::string avant = "startpos moves";
        std::size_t legaux = 0;
        // Replays the list through the oracle and stops at the first move it does not list. For
        // example, with {"zz", "e2e4"}, "zz" is not legal from the start, so legaux stays 0 and
        // avant stays "startpos moves".
        for (; legaux < liste.size(); legaux++) {
            const auto coups = coups_legaux(avant);
            if (std::find(coups.begin(), coups.end(), liste[legaux]) == coups.end()) break;
            avant += " " + liste[legaux];
        }
        // The engine receives the whole list, including the first illegal move and everything
        // after it.
        std::string ligne = "startpos moves";
        for (const std::string& c : liste) ligne += " " + c;
        Moteur m;
        m.envoie("position " + ligne + "\ngo depth 3\n");
        auto lignes = m.jusqua("bestmove", 60000);
        ASSERT_FALSE(lignes.empty()) << ligne;
        // The message gives the move's position in the list counting from 1, so for "zz" above it
        // reads "Coup illegal : zz (coup 1 de la liste)". When every move is legal, no message is
        // expected and dit is empty.
        const std::string dit = legaux < liste.size() ? "info string Coup illegal : " + liste[legaux] + " (coup " +
                                                            std::to_string(legaux + 1) + " de la liste)"
                                                      : "";
        bool vu = false;
        for (const std::string& l : lignes) vu = vu || (!dit.empty() && l.rfind(dit, 0) == 0);
        EXPECT_EQ(vu, !dit.empty()) << ligne;
        // The answer must be legal in the position reached just before the first illegal move,
        // which the oracle checks through avant.
        const auto coups = coups_legaux(avant);
        EXPECT_NE(std::find(coups.begin(), coups.end(), coup_de(lignes.back())), coups.end())
            << ligne << ": " << lignes.back();
    }
}
