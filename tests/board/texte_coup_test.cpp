// Moves as text: writing a move code, and playing "position" move texts into the record.
#include "commun.h"

#include "board/texte_coup.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

std::string ecrit(Coup m) {
    char* texte = nullptr;
    std::size_t taille = 0;
    FILE* flux = open_memstream(&texte, &taille);
    ecrit_coup(flux, m);
    std::fclose(flux);
    std::string s(texte, taille);
    std::free(texte);
    return s;
}

TEST(EcritCoup, TextesDesCodes) {
    EXPECT_EQ(ecrit(fait_coup(E2, E4, PION)), "e2e4");
    EXPECT_EQ(ecrit(fait_coup(E7, E8, PION, 0, DAME)), "e7e8q");
    EXPECT_EQ(ecrit(fait_coup(B7, A8, PION, TOUR, CAVALIER)), "b7a8n");
    EXPECT_EQ(ecrit(fait_coup(G2, H1, PION, TOUR, TOUR) | DRAPEAU_ECHEC), "g2h1r");
    EXPECT_EQ(ecrit(PETIT_ROQUE_BLANC), "e1g1");
    EXPECT_EQ(ecrit(GRAND_ROQUE_NOIR), "e8c8");
    EXPECT_EQ(ecrit(0), "");
    EXPECT_EQ(ecrit(0xFFFFFFFFu), "");
    EXPECT_EQ(ecrit(fait_coup(A1, A1, ROI)), "(HT)");
    EXPECT_EQ(ecrit(fait_coup(H8, H8, ROI)), "----");
}

// The record after a list of move texts from a FEN.
void joue_textes(const char* fen, std::initializer_list<const char*> textes) {
    installe_fen(fen);
    for (const char* t : textes) joue_coup_texte(fil.pos, &partie, t);
}

const char* const DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(JoueCoupTexte, DoublePasEtCle) {
    joue_textes(DEPART, {"e2e4"});
    EXPECT_EQ(partie.nb_coups, 1);
    EXPECT_EQ(partie.courante.en_passant, E3);
    EXPECT_EQ(partie.courante.trait, NOIR);
    EXPECT_EQ(partie.coups[0], std::uint32_t((PION * 64 + E4) * 64 + E2));
    EXPECT_EQ(partie.cles[1], 0x256678B0CD4C98E4ull);
    EXPECT_EQ(partie.courante.dernier_irreversible, 0);
    joue_coup_texte(fil.pos, &partie, "g8f6");
    EXPECT_EQ(partie.courante.en_passant, AUCUNE_CASE);
    EXPECT_EQ(partie.courante.dernier_irreversible, 0);
    joue_coup_texte(fil.pos, &partie, "b1c3");
    EXPECT_EQ(partie.courante.dernier_irreversible, 0);
    joue_coup_texte(fil.pos, &partie, "f6e4");  // a capture
    EXPECT_EQ(partie.courante.dernier_irreversible, 3);
}

TEST(JoueCoupTexte, RoquesEtDroits) {
    joue_textes("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"e1g1"});
    EXPECT_EQ(partie.courante.cases[G1], ROI);
    EXPECT_EQ(partie.courante.cases[F1], TOUR);
    EXPECT_EQ(partie.courante.cases[H1], 0);
    EXPECT_EQ(partie.courante.cases[E1], 0);
    EXPECT_EQ(partie.courante.roque_blanc, 0);
    EXPECT_EQ(partie.courante.roque_noir, 3);
    joue_coup_texte(fil.pos, &partie, "e8c8");
    EXPECT_EQ(partie.courante.cases[C8], -ROI);
    EXPECT_EQ(partie.courante.cases[D8], -TOUR);
    EXPECT_EQ(partie.courante.cases[A8], 0);
    EXPECT_EQ(partie.courante.roque_noir, 0);
    EXPECT_EQ(partie.courante.dernier_irreversible, 1);

    joue_textes("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"a1b1", "h8h1"});
    EXPECT_EQ(partie.courante.roque_blanc, 0);  // a1 rook moved, h1 rook taken
    EXPECT_EQ(partie.courante.roque_noir, 2);
    joue_textes("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"e1f1"});
    EXPECT_EQ(partie.courante.roque_blanc, 0);
}

TEST(JoueCoupTexte, PriseEnPassantEtPromotions) {
    joue_textes("4k3/8/8/3pP3/8/8/8/4K3 w - d6", {"e5d6"});
    EXPECT_EQ(partie.courante.cases[D5], 0);
    EXPECT_EQ(partie.courante.cases[D6], PION);

    struct Cas { const char* texte; int piece_; };
    const Cas cas[] = {{"b7b8q", DAME}, {"b7b8Q", DAME}, {"b7b8r", TOUR}, {"b7b8B", FOU}, {"b7b8n", CAVALIER},
                       {"b7b8", DAME},  {"b7b8x", DAME}, {"b7a8n", CAVALIER}};
    for (const Cas& c : cas) {
        joue_textes("r3k3/1P6/8/8/8/8/8/4K3 w - -", {c.texte});
        EXPECT_EQ(partie.courante.cases[c.texte[2] - 'a' + 56], c.piece_) << c.texte;
        EXPECT_EQ(partie.courante.cases[B7], 0) << c.texte;
    }
    joue_textes("4k3/8/8/8/8/8/6p1/4K3 b - -", {"g2g1n"});
    EXPECT_EQ(partie.courante.cases[G1], -CAVALIER);
}

// Texts that name no piece of the side to move on the board, or that would take a king,
// are skipped: the record keeps its position and its ply count.
TEST(JoueCoupTexte, TextesIgnores) {
    const char* textes[] = {"", "e", "e2", "e2e", "i2e4", "e9e4", "e2e0", "`2e4", "E2E4", "a3a4",
                            "e7e5", "e8e7", "e1e8", "\xff\xff\xff\xff", "e2\0e4"};
    for (const char* t : textes) {
        installe_fen("4k3/8/8/8/8/8/4P3/4K3 w - -");
        const PositionPartie avant = partie.courante;
        joue_coup_texte(fil.pos, &partie, t);
        EXPECT_EQ(partie.nb_coups, 0) << t;
        EXPECT_EQ(std::memcmp(&avant, &partie.courante, sizeof avant), 0) << t;
    }
    installe_fen(DEPART);
    joue_coup_texte(fil.pos, &partie, nullptr);
    EXPECT_EQ(partie.nb_coups, 0);
    joue_coup_partie(fil.pos, &partie, -1, 70, ' ');
    joue_coup_partie(fil.pos, &partie, 64, 0, ' ');
    EXPECT_EQ(partie.nb_coups, 0);
    // A long word plays its first four characters; a fifth counts only in a five-letter text.
    std::string long_mot = "e2e4q" + std::string(5000, 'z');
    joue_coup_texte(fil.pos, &partie, long_mot.c_str());
    EXPECT_EQ(partie.nb_coups, 1);
    EXPECT_EQ(partie.courante.cases[E4], PION);
}

TEST(JoueCoupTexte, LeRecordNeDebordePas) {
    installe_fen(DEPART);
    const std::uint64_t garde = partie.cles[TAILLE_PARTIE - 1] = 0x5555;
    for (int i = 0; i < 400; i++)
        for (const char* t : {"g1f3", "g8f6", "f3g1", "f6g8"}) joue_coup_texte(fil.pos, &partie, t);
    // Room is kept behind the game for the keys of a full-depth search.
    EXPECT_LE(partie.nb_coups + NB_ETATS_PLY, TAILLE_PARTIE);
    EXPECT_GT(partie.nb_coups, 400);
    EXPECT_EQ(partie.cles[TAILLE_PARTIE - 1], garde);
    charge_position(fil.pos, &partie);
    EXPECT_EQ(fil.pos.indice_historique, partie.nb_coups);
}

// Chess960 castling texts are the king taking its own rook; the record moves both
// pieces to their files and drops the side's rights. A castling the position does not
// allow, and the standard two-file text, are refused as any illegal text.
TEST(JoueCoupLegal, Roques960) {
    initialise_plateau();
    option_chess960 = true;
    init_echiquier(&partie, position_depart, BLANC);
    ASSERT_TRUE(lit_epd("bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w KQkq - 0 1"));
    restaure_echiquier(&partie);
    for (const char* t : {"g1f3", "g8f6", "f1g3", "f8g6"}) ASSERT_TRUE(joue_coup_legal(fil.pos, &partie, t)) << t;
    EXPECT_FALSE(joue_coup_legal(fil.pos, &partie, "d1b1"));  // the king's two-file move is no castling here
    EXPECT_TRUE(joue_coup_legal(fil.pos, &partie, "d1c1"));   // O-O-O: the king on c1, the rook on d1
    EXPECT_EQ(partie.courante.cases[C1], ROI);
    EXPECT_EQ(partie.courante.cases[D1], TOUR);
    EXPECT_EQ(partie.courante.roque_blanc, 0);
    EXPECT_TRUE(joue_coup_legal(fil.pos, &partie, "d8e8"));  // O-O: the king on g8, the rook on f8
    EXPECT_EQ(partie.courante.cases[G8], -ROI);
    EXPECT_EQ(partie.courante.cases[F8], -TOUR);
    EXPECT_EQ(partie.courante.cases[D8], 0);
    EXPECT_EQ(partie.courante.cases[E8], 0);
    EXPECT_STREQ(ecrit_fen(&partie), "bqr2rkb/pppppppp/5nn1/8/8/5NN1/PPPPPPPP/BQKRR2B w --");

    // Through an attacked square: the king would cross f1 under the f-file rook.
    init_echiquier(&partie, position_depart, BLANC);
    ASSERT_TRUE(lit_epd("5rk1/8/8/8/8/8/8/3K3R w H - 0 1"));
    restaure_echiquier(&partie);
    EXPECT_FALSE(joue_coup_legal(fil.pos, &partie, "d1h1"));
    EXPECT_EQ(partie.nb_coups, 0);
    option_chess960 = false;
}

}  // namespace
