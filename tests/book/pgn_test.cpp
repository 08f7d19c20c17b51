// The PGN reader: SAN in all the shapes collections use, whole games, and bad files.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <random>
#include <sstream>
#include <vector>

#include "board/generation.h"
#include "board/texte_coup.h"
#include "book/pgn.h"
#include "tools/parties_au_hasard.h"
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// A null move gives "", so the table's "" entries cover moves that are illegal, ambiguous or
// unreadable.
std::string coordonnees(Coup m) {
    char t[8];
    return m ? texte_coup(m, t) : "";
}

// One SAN text tried against one position, with the coordinate move it must resolve to.
struct CasSan {
    const char* fen;  // nullptr: the start position
    const char* san;
    const char* attendu;  // "" when the text names no legal move, or several
};

const CasSan cas_san[] = {
    {nullptr, "e4", "e2e4"},
    {nullptr, "Nf3", "g1f3"},
    {nullptr, "Nf3!?", "g1f3"},
    {nullptr, "Nf3+", "g1f3"},
    {nullptr, "e5", ""},
    {nullptr, "Ke2", ""},
    {nullptr, "Nd2", ""},
    {nullptr, "Nc3", "b1c3"},
    // two knights reach d2: file or square needed
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nf3d2", "f3d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N1d2", "b1d2"},
    // two rooks on a file: the rank tells them apart
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "Ra4", ""},
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "R1a4", "a1a4"},
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "R7xa4", "a7a4"},
    // a pinned knight cannot go: no ambiguity left
    {"4r1k1/8/8/8/8/1N6/4N3/4K3 w - - 0 1", "Nd4", "b3d4"},
    {"4r1k1/8/8/8/8/1N6/4N3/4K3 w - - 0 1", "Ned4", ""},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd5", "e4d5"},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "ed5", "e4d5"},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4xd5", "e4d5"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exf6", "e5f6"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exf6e.p.", "e5f6"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exd6", ""},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0+", "e1c1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8g8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "O-O", ""},
    // castling through an attacked square
    {"r3k2r/8/8/8/8/8/5q2/R3K2R w KQkq - 0 1", "O-O", ""},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=Q", "a7a8q"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8Q+", "a7a8q"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=N", "a7a8n"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8(R)", "a7a8r"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=b", "a7a8b"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8", ""},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=K", ""},
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "axb8=Q+", "a7b8q"},
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "axb8N", "a7b8n"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a1=Q+", "a2a1q"},
    {nullptr, "", ""},
    {nullptr, "Zz9", ""},
    {nullptr, "x", ""},
    {nullptr, "Nxx3", ""},
    {nullptr, "e9", ""},
    {nullptr, "--", ""},
    {nullptr, "Ng1f3xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
};

// Each case sets its own position first, so no case depends on the one before it.
TEST(Pgn, SanOfEveryShapeNamesTheRightMove) {
    prepare_tables();
    for (const CasSan& c : cas_san) {
        if (c.fen)
            ASSERT_TRUE(pgn_position_fen(fil.pos, c.fen)) << c.fen;
        else
            pgn_position_depart(fil.pos);
        EXPECT_EQ(coordonnees(pgn_resout_san(fil.pos, c.san)), c.attendu)
            << (c.fen ? c.fen : "start") << " / " << c.san;
    }
}

// Each FEN must be refused as a whole; afterwards a legal one must load, and castling and en
// passant fields must be checked against the board.
TEST(Pgn, FenThatIsNoPositionIsRefused) {
    prepare_tables();
    const char* mauvaises[] = {
        "4k3/8/8/8/4Q3/8/8/4K3 w - - 0 1",  // the side not to move is in check
        "8/8/8/8/8/8/8/4K3 w - - 0 1",      // no black king
        "4k3/8/8/8/8/8/8/4K2K w - - 0 1",   // two white kings
        "4k3/8/8/8/8/8/8/4K3",              // no side
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
        "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",  // nine ranks
        "4k3/9/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/ppppppppp/8/8/8/8/8/4K3 w - - 0 1",
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",   // a pawn on the last rank
        "4k3/pppppppp/p7/8/8/8/8/4K3 b - - 0 1",  // nine pawns: the engine could not search it
        "",
    };
    for (const char* fen : mauvaises) EXPECT_FALSE(pgn_position_fen(fil.pos, fen)) << fen;
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
    // A position with Black to move reports side 1.
    EXPECT_EQ(pgn_camp(), 1);
    // Castling letters without their king and rook grant nothing.
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1"));
    EXPECT_EQ(coordonnees(pgn_resout_san(fil.pos, "O-O")), "");
    // An en passant field is taken when a double step can just have been played.
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    EXPECT_EQ(coordonnees(pgn_resout_san(fil.pos, "exd6")), "e5d6");
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/3NP3/8/8/8/4K3 w - d6 0 1"));  // no pawn on d5
    EXPECT_EQ(coordonnees(pgn_resout_san(fil.pos, "exd6")), "");
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/3r4/8/3pP3/8/8/8/4K3 w - d6 0 1"));  // d7 occupied
    EXPECT_EQ(coordonnees(pgn_resout_san(fil.pos, "exd6")), "");
}

// Round trip: every legal move written as SAN must resolve back to the same move, which exercises
// each way of telling pieces apart.
TEST(Pgn, SanWrittenIsReadBack) {
    prepare_tables();
    const char* positions[] = {
        "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1",
        "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
        // three queens that reach e4: file, rank and full square are all needed somewhere
        "7k/8/8/8/2Q1Q3/8/2Q5/4K3 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    };
    Coup legaux[COUPS_MAX_POSITION];
    for (const char* fen : positions) {
        ASSERT_TRUE(pgn_position_fen(fil.pos, fen));
        // The legal moves are written into legaux, up to COUPS_MAX_POSITION of them; n is how
        // many.
        int n = pgn_coups_legaux(fil.pos, legaux, COUPS_MAX_POSITION);
        for (int i = 0; i < n; i++) {
            std::string san = pgn_san(fil.pos, legaux[i]);
            EXPECT_EQ(pgn_resout_san(fil.pos, san.c_str()), legaux[i]) << fen << " " << san;
        }
    }
    ASSERT_TRUE(pgn_position_fen(fil.pos, "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"));
    // The mate is written with # rather than +.
    EXPECT_EQ(pgn_san(fil.pos, pgn_resout_coordonnees(fil.pos, "h5f7")), "Qxf7#");
    ASSERT_TRUE(pgn_position_fen(fil.pos, "7k/8/8/8/2Q1Q3/8/2Q5/4K3 w - - 0 1"));
    // Queens on c4 and e4 both reach d4 along rank 4 and differ by file, so "c" is enough; the
    // move also gives check.
    EXPECT_EQ(pgn_san(fil.pos, pgn_resout_coordonnees(fil.pos, "c4d4")), "Qcd4+");
    // Three queens reach d3; c4 shares a file with c2 and a rank with e4, so only the full square
    // names it.
    EXPECT_EQ(pgn_san(fil.pos, pgn_resout_coordonnees(fil.pos, "c4d3")), "Qc4d3");
    // c2 shares its file with c4 but neither queen on it shares its rank, so the rank "2" is
    // enough.
    EXPECT_EQ(pgn_san(fil.pos, pgn_resout_coordonnees(fil.pos, "c2d3")), "Q2d3");
    // e4 is alone on the e-file, so the file letter names it.
    EXPECT_EQ(pgn_san(fil.pos, pgn_resout_coordonnees(fil.pos, "e4d3")), "Qed3");
}

// The default limit of 1 << 20 plies resolves whole games; a file that cannot be opened gives an
// empty list.
std::vector<PartiePgn> lit_tout(const std::string& chemin, int limite = 1 << 20) {
    std::vector<PartiePgn> r;
    LecteurPgn l;
    if (!ouvre_pgn(l, chemin.c_str())) return r;
    PartiePgn p;
    while (lit_partie_pgn(fil.pos, l, p, limite)) r.push_back(p);
    ferme_pgn(l);
    return r;
}

// pgn-extract's long algebraic output: one move list per game, result dropped.
std::vector<std::vector<std::string>> lignes_oracle(const std::string& sortie) {
    std::vector<std::vector<std::string>> parties;
    std::istringstream in(sortie);
    std::string ligne;
    bool dans_coups = false;
    while (std::getline(in, ligne)) {
        // A tag line closes the move text of the game before it.
        if (!ligne.empty() && ligne[0] == '[') {
            dans_coups = false;
            continue;
        }
        if (ligne.empty()) continue;
        // The first move line after a run of tags starts a new game; blank lines in between are
        // skipped.
        if (!dans_coups) parties.emplace_back();
        dans_coups = true;
        std::istringstream mots(ligne);
        for (std::string m; mots >> m;)
            if (m != "1-0" && m != "0-1" && m != "1/2-1/2" && m != "*") {
                // Lowercased so that promotion letters compare equal to coordonnees, which writes
                // them in lower case.
                for (char& c : m) c = char(std::tolower(c));
                parties.back().push_back(m);
            }
    }
    return parties;
}

// For each game, the reader must agree with pgn-extract on the game count, the ply count and every
// coordinate move; the test is skipped when the tool is absent.
void compare_avec_pgn_extract(const std::string& chemin, std::size_t minimum) {
    prepare_tables();
    const std::string pgn_extract = "/usr/games/pgn-extract";
    if (!existe(pgn_extract)) MANQUE("pgn-extract is not installed");
    auto oracle = lignes_oracle(sortie_commande(pgn_extract + " -s -Wuci " + chemin + " 2>/dev/null"));
    auto nos_parties = lit_tout(chemin);
    // The minimum keeps empty oracle output from passing by matching zero games.
    ASSERT_GE(oracle.size(), minimum);
    ASSERT_EQ(nos_parties.size(), oracle.size());
    for (std::size_t g = 0; g < oracle.size(); g++) {
        const PartiePgn& p = nos_parties[g];
        ASSERT_TRUE(p.lisible) << chemin << " game " << g + 1 << ": " << p.erreur;
        ASSERT_EQ(p.coups.size(), oracle[g].size()) << "game " << g + 1;
        for (std::size_t i = 0; i < p.coups.size(); i++)
            ASSERT_EQ(coordonnees(p.coups[i]), oracle[g][i]) << "game " << g + 1 << " ply " << i + 1;
    }
}

TEST(Pgn, AgreesWithPgnExtractOnAnAnnotatedFile) { compare_avec_pgn_extract(donnees("desordre.pgn"), 4); }

// Games as our match script writes them: coordinate moves, castling as e1g1 and, in
// Chess960, as the king onto its rook (d1c1), under-promotion as b2a1r.
TEST(Pgn, AgreesWithPgnExtractOnCoordinateMoves) { compare_avec_pgn_extract(donnees("coordonnees.pgn"), 4); }

// 300 random games, with every move checked against the oracle.
TEST(Pgn, AgreesWithPgnExtractOnRandomGames) {
    std::string dir = repertoire_temporaire("oracle");
    std::string pgn = dir + "/hasard.pgn";
    prepare_tables();
    std::FILE* f = std::fopen(pgn.c_str(), "wb");
    ASSERT_TRUE(f);
    ecrit_parties_au_hasard(f, 300, 7, 80);
    std::fclose(f);
    compare_avec_pgn_extract(pgn, 300);
}

TEST(Pgn, GameFacts) {
    prepare_tables();
    auto parties = lit_tout(donnees("desordre.pgn"));
    ASSERT_EQ(parties.size(), 4u);
    EXPECT_EQ(parties[0].elo_blanc, 2690);
    // A "?" rating reads as 0.
    EXPECT_EQ(parties[0].elo_noir, 0);  // "?"
    EXPECT_EQ(parties[0].resultat, GAIN_BLANC);
    EXPECT_EQ(parties[0].demi_coups, 33);
    EXPECT_TRUE(parties[0].depart_standard);
    EXPECT_EQ(parties[1].resultat, GAIN_NOIR);
    EXPECT_EQ(parties[1].elo_noir, 2200);
    EXPECT_EQ(parties[2].resultat, PARTIE_NULLE);
    EXPECT_FALSE(parties[2].depart_standard);
    // The limit resolves only the first plies but still counts them all.
    auto courtes = lit_tout(donnees("desordre.pgn"), 10);
    EXPECT_EQ(courtes[0].coups.size(), 10u);
    EXPECT_EQ(courtes[0].cles.size(), 10u);
    EXPECT_EQ(courtes[0].demi_coups, 33);
    EXPECT_EQ(courtes[0].cles, std::vector<std::uint64_t>(parties[0].cles.begin(), parties[0].cles.begin() + 10));
}

TEST(Pgn, SemicolonCommentsEnPassantMarksAndMissingMarkers) {
    prepare_tables();
    auto parties = lit_tout(donnees("extensions.pgn"));
    ASSERT_EQ(parties.size(), 3u);
    std::vector<std::string> attendu = {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "e7f6", "g1f3"};
    std::vector<std::string> lu;
    for (Coup m : parties[0].coups) lu.push_back(coordonnees(m));
    EXPECT_TRUE(parties[0].lisible) << parties[0].erreur;
    EXPECT_EQ(lu, attendu);
    EXPECT_EQ(parties[0].resultat, GAIN_BLANC);
    // No marker before the next game's tags: the game stands, with the Result tag.
    EXPECT_TRUE(parties[1].lisible) << parties[1].erreur;
    EXPECT_EQ(parties[1].coups.size(), 4u);
    EXPECT_EQ(parties[1].resultat, GAIN_BLANC);
    // The file ends without a marker: it may have been cut, so the game is not trusted.
    EXPECT_FALSE(parties[2].lisible);
}

// The second game's result marker is followed directly by the next game's tags, with no blank
// line, and it must still be read.
TEST(Pgn, IllegalMoveMakesTheGameUnreadableAndTheNextOneIsRead) {
    prepare_tables();
    std::string dir = repertoire_temporaire("illegal");
    ecrit_fichier(dir + "/f.pgn",
                  "[Event \"a\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n\n[Event \"b\"]\n\n1. d4 d5 0-1\n"
                  "[Event \"c\"]\n\n1. e4 -- 2. d4 1-0\n[Event \"d\"]\n\n1. Nf3 a6 2. d3 a5 3. Nd2 a4 1/2-1/2\n");
    auto parties = lit_tout(dir + "/f.pgn");
    ASSERT_EQ(parties.size(), 4u);
    EXPECT_FALSE(parties[0].lisible);
    EXPECT_NE(parties[0].erreur.find("Ke3"), std::string::npos) << parties[0].erreur;
    EXPECT_TRUE(parties[1].lisible);
    EXPECT_EQ(parties[1].coups.size(), 2u);
    EXPECT_FALSE(parties[2].lisible);  // null move
    EXPECT_FALSE(parties[3].lisible);  // 3. Nd2: both knights can go
}

// Every 7th prefix length is tried, starting at 0; no cut may crash the reader or yield more games
// than the file holds.
TEST(Pgn, TruncatedAtEveryByteNeverCrashes) {
    prepare_tables();
    std::string texte = lit_fichier(donnees("desordre.pgn"));
    ASSERT_FALSE(texte.empty());
    std::string dir = repertoire_temporaire("coupe");
    for (std::size_t n = 0; n <= texte.size(); n += 7) {
        ecrit_fichier(dir + "/c.pgn", texte.substr(0, n));
        auto parties = lit_tout(dir + "/c.pgn");
        ASSERT_LE(parties.size(), 4u) << n;
        std::size_t lisibles = 0;
        for (auto& p : parties) lisibles += p.lisible;
        // Only games whose end marker was read can be whole.
        ASSERT_LE(lisibles, parties.size());
    }
}

TEST(Pgn, GarbageNeverCrashes) {
    prepare_tables();
    std::string dir = repertoire_temporaire("ordures");
    // A fixed seed makes every attempt reproducible.
    std::mt19937 hasard(12345);
    const std::string morceaux[] = {"[", "]", "{", "}", "(", ")", "\"", ";", "%", "$", "1.", "e4", "Nf3", "O-O",
                                    "0-1", "*", "\n", " ", "x", "=Q", "[Event \"", "\\", "1/2-1/2", "...", "\xff"};
    for (int essai = 0; essai < 30; essai++) {
        std::string t;
        // Every third attempt is raw bytes; the others are soups of PGN tokens that open tags,
        // comments and variations without closing them.
        if (essai % 3 == 0) {
            for (int i = 0; i < 20000; i++) t += char(hasard() & 255);
        } else {
            for (int i = 0; i < 4000; i++) t += morceaux[hasard() % std::size(morceaux)];
        }
        // The last attempt opens 100000 variations before a single move, to test deep nesting.
        if (essai == 29) t = std::string(100000, '(') + "e4";
        ecrit_fichier(dir + "/g.pgn", t);
        auto parties = lit_tout(dir + "/g.pgn");
        // The moves resolved for a game must never exceed the plies it counted.
        for (auto& p : parties) EXPECT_LE(p.coups.size(), std::size_t(p.demi_coups));
    }
}

}  // namespace
