// The game record and the text of whole positions: lit_epd on good and malformed
// lines, ecrit_fen, and the record operations.
#include "commun.h"
#include "tests/commun/noms.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

// Reads a line into partie.initiale and makes it current; returns the FEN written back.
std::string relit(const char* ligne) {
    initialise_plateau();
    init_echiquier(&partie, position_depart, BLANC);
    lit_epd(ligne);
    restaure_echiquier(&partie);
    return ecrit_fen(&partie);
}

TEST(Echiquier, InitialisationEtTrait) {
    initialise_plateau();
    init_echiquier(&partie, position_depart, BLANC);
    EXPECT_EQ(partie.courante.cases[A1], TOUR);
    EXPECT_EQ(partie.courante.cases[E8], -ROI);
    fil.pos.cle_position = cle_plateau(position_depart);
    EXPECT_EQ(partie.cles[0], fil.pos.cle_position);
    EXPECT_EQ(partie.camp_programme, 1);
    programme_au_trait(&partie);
    EXPECT_EQ(partie.camp_programme, 0);
    fixe_trait(&partie, NOIR);
    EXPECT_EQ(partie.courante.trait, NOIR);
    EXPECT_EQ(partie.camp_programme, 0);
    charge_position(fil.pos, &partie);
    EXPECT_EQ(fil.pos.camp_programme, 0);
    EXPECT_EQ(fil.pos.camp_adverse, 1);
}

TEST(Echiquier, ChargePositionApresDesCoups) {
    initialise_plateau();
    init_echiquier(&partie, position_depart, BLANC);
    // Three plies played into the record by hand, each with its key.
    const int coups[3][2] = {{G1, F3}, {G8, F6}, {F3, G1}};
    for (const auto& c : coups) {
        partie.courante.cases[c[1]] = partie.courante.cases[c[0]];
        partie.courante.cases[c[0]] = 0;
        partie.courante.trait ^= 1;
        partie.nb_coups++;
        fil.pos.cle_position = cle_plateau(partie.courante.cases);
        partie.cles[partie.nb_coups] = fil.pos.cle_position;
    }
    const std::uint64_t cle = partie.cles[3];
    charge_position(fil.pos, &partie);
    EXPECT_EQ(fil.pos.indice_historique, 3);
    EXPECT_EQ(partie.cles[3], cle);
    EXPECT_EQ(fil.pos.cle_position, cle);
}

TEST(LitEpd, ChampsDUneLigneCorrecte) {
    relit("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(partie.initiale.trait, NOIR);
    EXPECT_EQ(partie.initiale.roque_blanc, 3);
    EXPECT_EQ(partie.initiale.roque_noir, 3);
    EXPECT_EQ(partie.initiale.en_passant, E3);
    EXPECT_EQ(partie.initiale.cases[E4], PION);
    EXPECT_EQ(partie.courante.en_passant, E3);
    EXPECT_EQ(partie.nb_coups, 0);
    EXPECT_EQ(partie.camp_programme, BLANC);

    relit("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w KQkq - 0 1");
    EXPECT_EQ(partie.initiale.roque_blanc, 0);  // the white king is on f1, not e1
    EXPECT_EQ(partie.initiale.roque_noir, 3);
}

struct CasLigne {
    const char* ligne;
    const char* fen;  // as ecrit_fen writes the result
    int en_passant;
    bool jouable = true;  // false: refused, the start position stands instead
};

class Lignes : public ::testing::TestWithParam<CasLigne> {};

TEST_P(Lignes, SeLitCommeAttendu) {
    const CasLigne& c = GetParam();
    initialise_plateau();
    init_echiquier(&partie, position_depart, BLANC);
    EXPECT_EQ(lit_epd(c.ligne), c.jouable) << c.ligne;
    EXPECT_EQ(relit(c.ligne), c.fen) << c.ligne;
    EXPECT_EQ(partie.initiale.en_passant, c.en_passant) << c.ligne;
}

INSTANTIATE_TEST_SUITE_P(
    Correctes, Lignes,
    ::testing::Values(
        CasLigne{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", DEPART, 64},
        CasLigne{"rnbqkbnr;pppppppp;8;8;8;8;PPPPPPPP;RNBQKBNR W KQkq -", DEPART, 64},
        CasLigne{"  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", DEPART, 64},
        CasLigne{"r3k2r/8/8/8/8/8/8/R3K2R w - -", "r3k2r/8/8/8/8/8/8/R3K2R w --", 64},
        CasLigne{"r3k2r/8/8/8/8/8/8/R3K2R b kq -", "r3k2r/8/8/8/8/8/8/R3K2R b -kq", 64},
        CasLigne{"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq", 64},
        CasLigne{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq(comment", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 64},
        CasLigne{"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w --", D6},
        CasLigne{"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b --", D3},
        // Letters whose king or rook is not in place grant nothing.
        CasLigne{"r3k3/8/8/8/8/8/8/4K2R w KQkq -", "r3k3/8/8/8/8/8/8/4K2R w Kq", 64},
        CasLigne{"4k2r/8/8/8/8/8/8/R4K2 w KQkq -", "4k2r/8/8/8/8/8/8/R4K2 w -k", 64}),
    NOMME_PAR(ligne));

// Malformed lines: nothing is written outside the 64 cells, nothing read past the line,
// and what cannot be searched from (no king, the side not to move in check, too many
// pieces, pawns on the edge ranks) leaves the start position.
INSTANTIATE_TEST_SUITE_P(
    Malformees, Lignes,
    ::testing::Values(
        CasLigne{"", DEPART, 64, false},
        CasLigne{"rnbqkbnr/pppppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", DEPART, 64},  // cells past h
        CasLigne{"rnbqkbnr/ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                 "rnbqkbnr/ppp5/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 64},  // missing cells are empty
        CasLigne{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w --",
                 64},  // no side field: White, no rights
        CasLigne{"rnbqkbnr/ppxpcppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                 "rnbqkbnr/pppppp2/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 64},  // stray letters are skipped
        CasLigne{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  KQkq -",
                 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w --", 64},  // two blanks: no castling field
        CasLigne{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w --",
                 64},  // ends right after the side
        CasLigne{"rnbqkbnr/pppp", DEPART, 64, false},  // ends early, no white king
        CasLigne{"99999999/8/8/8/8/8/8/8 w", DEPART, 64, false},
        CasLigne{"8/8/8/8/8/8/8/8 w - -", DEPART, 64, false},
        CasLigne{"4k3/8/8/8/8/8/8/4K2K w - -", DEPART, 64, false},          // two white kings
        CasLigne{"4k3/4R3/8/8/8/8/8/4K3 w - -", DEPART, 64, false},         // Black, not to move, in check
        CasLigne{"4k3/4R3/8/8/8/8/8/4K3 b - -", "4k3/4R3/8/8/8/8/8/4K3 b --", 64},
        CasLigne{"P3k3/8/8/8/8/8/8/4K3 w - -", DEPART, 64, false},          // pawn on the last rank
        CasLigne{"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k b - -", DEPART, 64, false},
        CasLigne{"4k3/8/8/3pP3/8/8/8/4K3 w - z9", "4k3/8/8/3pP3/8/8/8/4K3 w --", 64},
        CasLigne{"4k3/8/8/3pP3/8/8/8/4K3 w - e3", "4k3/8/8/3pP3/8/8/8/4K3 w --", 64},  // wrong rank
        CasLigne{"4k3/8/8/4P3/8/8/8/4K3 w - d6", "4k3/8/8/4P3/8/8/8/4K3 w --", 64},    // no pawn passed
        CasLigne{"4k3/8/8/3pP3/8/8/8/4K3 w - d", "4k3/8/8/3pP3/8/8/8/4K3 w --", 64},
        CasLigne{"4k3/8/8/8/8/8/8/4K3 w KQkq-", "4k3/8/8/8/8/8/8/4K3 w --", 64}),
    NOMME_PAR(ligne));

TEST(LitEpd, LignesTresLonguesEtPointeurNul) {
    std::string longue(10000, '8');
    EXPECT_EQ(relit(longue.c_str()), DEPART);
    std::string fen_puis_dechets = std::string("4k3/8/8/8/8/8/8/4K3 b - - ") + std::string(10000, 'x');
    EXPECT_EQ(relit(fen_puis_dechets.c_str()), "4k3/8/8/8/8/8/8/4K3 b --");
    std::string barres(10000, '/');
    EXPECT_EQ(relit(barres.c_str()), DEPART);
    std::string pieces = "4k3/8/8/8/8/8/8/4K3" + std::string(10000, 'Q') + " w - -";
    EXPECT_EQ(relit(pieces.c_str()), "4k3/8/8/8/8/8/8/4K3 w --");
    EXPECT_EQ(relit(nullptr), DEPART);
}

// Each line is copied so that its terminating zero is the last byte before a page that
// cannot be read: reading one byte past the line stops the test with a fault.
TEST(LitEpd, NeLitJamaisAuDelaDeLaLigne) {
    const long page = sysconf(_SC_PAGESIZE);
    char* zone =
        static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(zone, MAP_FAILED);
    ASSERT_EQ(mprotect(zone + page, page, PROT_NONE), 0);
    const char* lignes[] = {"",
                            "w",
                            "b",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K",
                            "4k3/8/8/3pP3/8/8/8/4K3 w - ",
                            "4k3/8/8/3pP3/8/8/8/4K3 w - d",
                            "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
                            "4k3/8/8/8/8/8/8/4K3 b KQkq",
                            "4k3/8/8/8/8/8/8/4K3 W KQkq "};
    // The record around initiale keeps its contents: nothing is written beside the cells.
    for (const char* ligne : lignes) {
        const std::size_t n = std::strlen(ligne) + 1;
        char* copie = zone + page - n;
        std::memcpy(copie, ligne, n);
        initialise_plateau();
        init_echiquier(&partie, position_depart, BLANC);
        partie.courante.cases[63] = 77;
        partie.coups[0] = 0xABCDEF;
        lit_epd(copie);
        EXPECT_EQ(partie.courante.cases[63], 77) << ligne;
        EXPECT_EQ(partie.coups[0], 0xABCDEFu) << ligne;
        for (int s = 0; s < 64; s++) ASSERT_LE(std::abs(partie.initiale.cases[s]), ROI) << ligne;
    }
    munmap(zone, 2 * page);
}

// The one FEN reader answers both questions its callers ask: can the engine search
// from it, and is it a FEN in the strict sense (what PGN tags and the tools demand).
TEST(LitFen, JouableEtBienFormee) {
    initialise_plateau();
    struct Cas {
        const char* ligne;
        bool jouable, bien_formee;
    } cas[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/4K3 b", true, true},
        {"4k3/8/8/8/8/8/8/4K3", true, false},                // no side field
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", true, false},      // no side letter
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", true, false},    // nine ranks
        {"4k3/ppppppppp/8/8/8/8/8/4K3 w - - 0 1", true, false},  // nine cells, the ninth off the board
        {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", true, false},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", false, true},  // nine pawns
        {"4k3/8/8/8/4Q3/8/8/4K3 w - - 0 1", false, true},    // the side not to move in check
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", false, true},        // no black king
        {"", false, false},
    };
    for (const Cas& c : cas) {
        const LectureFen lu = lit_fen(c.ligne);
        EXPECT_EQ(lu.jouable, c.jouable) << c.ligne;
        EXPECT_EQ(lu.bien_formee, c.bien_formee) << c.ligne;
    }
    EXPECT_EQ(lit_fen(nullptr).jouable, false);
}

TEST(EcritFen, PositionDeDepartEtDroits) {
    initialise_plateau();
    init_echiquier(&partie, position_depart, BLANC);
    EXPECT_STREQ(ecrit_fen(&partie), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
    partie.courante.roque_blanc = 0;
    EXPECT_STREQ(ecrit_fen(&partie), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -kq");
    partie.courante.roque_noir = 0;
    partie.courante.trait = NOIR;
    EXPECT_STREQ(ecrit_fen(&partie), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b --");
    partie.courante.roque_blanc = 1;
    EXPECT_STREQ(ecrit_fen(&partie), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b K-");
}

// Chess960 castling fields: Shredder-FEN's files, X-FEN's K and Q (the outermost rook)
// and its letter for an inner rook, with the option as a GUI sets it; what cannot be
// trusted is dropped. Each line is read, written back and read again.
struct Cas960 {
    const char* ligne;
    bool option;
    const char* fen;         // as ecrit_fen writes it
    int tours[2][2];         // the rook squares of the rights, -1 without the right
    bool echecs960;
};

class Lignes960 : public ::testing::TestWithParam<Cas960> {
protected:
    void TearDown() override { option_chess960 = false; }
};

TEST_P(Lignes960, SeLitEtSeRelit) {
    const Cas960& c = GetParam();
    option_chess960 = c.option;
    const std::string ecrite = relit(c.ligne);
    EXPECT_EQ(ecrite, c.fen);
    EXPECT_EQ(roques_partie.echecs960, c.echecs960);
    for (int camp : {BLANC, NOIR})
        for (int cote = 0; cote < 2; cote++) {
            const int droits = camp == BLANC ? partie.initiale.roque_blanc : partie.initiale.roque_noir;
            const bool droit = droits & (cote == 0 ? DROIT_PETIT_ROQUE : DROIT_GRAND_ROQUE);
            EXPECT_EQ(droit ? partie.initiale.tour_roque[camp][cote] : -1, c.tours[camp][cote])
                << "colour " << camp << " side " << cote;
        }
    EXPECT_EQ(relit(ecrite.c_str()), ecrite);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Lignes960,
    ::testing::Values(
        Cas960{"bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec - 0 1", false,
               "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec", {{E1, C1}, {E8, C8}}, true},
        Cas960{"bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w KQkq - 0 1", true,
               "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w KQkq", {{E1, C1}, {E8, C8}}, true},
        // Off, K and Q are standard chess's: a king off e1 has none.
        Cas960{"bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w KQkq - 0 1", false,
               "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w --", {{-1, -1}, {-1, -1}}, false},
        // X-FEN's inner rook: E is the e1 rook although g1 holds the outer one.
        Cas960{"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R1R1 w Ekq - 0 1", true,
               "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R1R1 w Ekq", {{E1, -1}, {E8, A8}}, true},
        // The king on e1 and a rook beside a corner: Shredder's letter, read the same off or on.
        Cas960{"4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", false, "4k3/8/8/8/8/8/8/R3K1R1 w GQ-", {{G1, A1}, {-1, -1}},
               true},
        Cas960{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
               "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", {{H1, A1}, {H8, A8}}, true},
        Cas960{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", false,
               "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", {{H1, A1}, {H8, A8}}, false},
        // Dropped: a file without a rook, a second rook on a side that has one, a king
        // off its home rank.
        Cas960{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w HGBAhg - 0 1", false, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBg",
               {{G1, B1}, {G8, -1}}, true},
        Cas960{"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R1R1 w EG - 0 1", false,
               "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R1R1 w E-", {{E1, -1}, {-1, -1}}, true},
        Cas960{"r5kr/8/8/8/8/8/6K1/R6R w HAha - 0 1", false, "r5kr/8/8/8/8/8/6K1/R6R w -ha",
               {{-1, -1}, {H8, A8}}, true}),
    NOMME_PAR(ligne));

}  // namespace
