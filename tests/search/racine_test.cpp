// The root driver on real positions: the legal root list against Stockfish's move
// counts, its orderings, forced and mate answers, iterations and the principal line.
#include "search/racine.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "search/crochets.h"
#include "search/hash.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "tests/commun/racine.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// A search of the given depth from cleared tables, its output captured.
std::string cherche(const char* fen, int profondeur, int* score = nullptr) {
    place_position(fen);
    prepare_profondeur_fixe(recherche_moteur, fil, profondeur);
    // Output is captured around the search alone, so the tests can count its info lines; each
    // CaptureStdout needs its matching GetCapturedStdout, or the next capture fails.
    testing::internal::CaptureStdout();
    const int s = cherche_meilleur_coup(recherche_moteur, fil, partie);
    // The score is optional: callers that pass nullptr only look at the captured text and the
    // globals the search leaves behind.
    if (score) *score = s;
    return testing::internal::GetCapturedStdout();
}

std::string texte(Coup m) {
    char t[8];
    // The text is copied into the returned std::string before the local buffer t goes out of
    // scope.
    return texte_coup(m, t);
}

int compte(const std::string& s, const std::string& motif) {
    int n = 0;
    // Matches may overlap, because the next search restarts one character after the last match:
    // "aa" counts 2 in "aaa".
    for (size_t p = s.find(motif); p != std::string::npos; p = s.find(motif, p + 1)) n++;
    return n;
}

struct CasListe {
    const char* fen;
    int legaux;  // Stockfish's "go perft 1"
};

TEST(ListeRacine, CoupsLegauxCommeStockfish) {
    const CasListe cas[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 48},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 14},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 6},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 44},
        {"k7/8/8/8/8/8/1q6/K7 w - -", 1},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0},
    };
    // Stalemate (0 moves) is covered too: the count checks still run and the order loop is
    // skipped.
    for (const CasListe& c : cas) {
        SCOPED_TRACE(c.fen);
        place_position(c.fen);
        prepare_racine(fil, partie);
        ASSERT_EQ(fil.racine.nombre_coups_racine, c.legaux);
        // The root list takes the ply-0 slice of the shared move stack, so its length must equal
        // the record count.
        EXPECT_EQ(fil.pos.debut_coups[1] - fil.pos.debut_coups[0], c.legaux);
        for (int i = 0; i < fil.racine.nombre_coups_racine; i++) {
            // Each record must mirror the move at the same index of the stack, and sort notes must
            // never increase along the list.
            EXPECT_EQ(fil.racine.enregistrements_racine[i].coup, fil.pos.pile_coups[fil.pos.debut_coups[0] + i]);
            if (i > 0) {
                EXPECT_GE(fil.racine.enregistrements_racine[i - 1].note_tri,
                          fil.racine.enregistrements_racine[i].note_tri);
            }
        }
    }
}

TEST(ListeRacine, UnePriseGratuiteVientEnTete) {
    // The black queen on d5 hangs to the knight on c3.
    place_position("4k3/8/8/3q4/8/2N5/8/4K3 w - -");
    prepare_racine(fil, partie);
    // prepare_racine orders the stack itself, so the winning capture is read straight from the
    // start of the ply-0 slice.
    EXPECT_EQ(texte(fil.pos.pile_coups[fil.pos.debut_coups[0]]), "c3d5");
}

TEST(ListeRacine, TriParNoeudsGardeLePremier) {
    place_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    prepare_racine(fil, partie);
    // Shrinking the count makes trie_racine sort only these five entries; the moves past them stay
    // as they are.
    fil.racine.nombre_coups_racine = 5;
    const std::uint32_t noeuds_par_coup[5] = {5, 1, 9, 3, 9};
    Coup avant[5];
    for (int i = 0; i < 5; i++) {
        fil.racine.enregistrements_racine[i].noeuds_coup = noeuds_par_coup[i];
        avant[i] = fil.pos.pile_coups[fil.pos.debut_coups[0] + i];
    }
    trie_racine(fil);
    // Nodes 5,1,9,3,1 become 5 (kept), then 9 from index 2, 9 from index 4 (equal, so in order),
    // 3, then 1.
    const int ordre[5] = {0, 2, 4, 3, 1};  // first kept; then descending, ties in order
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(fil.pos.pile_coups[fil.pos.debut_coups[0] + i], avant[ordre[i]]);
        EXPECT_EQ(fil.racine.enregistrements_racine[i].coup, avant[ordre[i]]);
        EXPECT_EQ(fil.racine.enregistrements_racine[i].noeuds_coup, noeuds_par_coup[ordre[i]]);
    }
}

// One legal move: one ply whatever the depth asked, for the score and line a GUI shows.
TEST(Racine, CoupUniqueUnSeulPli) {
    int score = -1;
    const std::string s = cherche("k7/8/8/8/8/8/1q6/K7 w - -", 20, &score);
    EXPECT_EQ(texte(fil.rech.pv[0][0]), "a1b2");
    // Depth 20 was asked, yet the single reply ends the iterations after depth 1.
    EXPECT_EQ(recherche_moteur.profondeur_terminee, 1);
    EXPECT_EQ(compte(s, "info depth 1 nodes 0\n"), 1);
    EXPECT_EQ(compte(s, " score "), 1);
    EXPECT_NE(s.find("info depth 1 seldepth "), std::string::npos) << s;
    // The one depth-1 line reports 0 nodes, not 1.
    EXPECT_EQ(s.find("info depth 1 nodes 1\n"), std::string::npos);
}

TEST(Racine, PasDeCoupLegal) {
    int score = 0;
    // The value is a marker: if it survives, the search wrote no line.
    fil.rech.pv[0][0] = 12345;
    cherche("7k/5Q2/6K1/8/8/8/8/8 b - -", 5, &score);
    // With an empty root list the search returns -30000.
    EXPECT_EQ(score, -30000);
    EXPECT_EQ(fil.rech.pv[0][0], 12345u);  // the line is left alone
}

TEST(Racine, ProfondeurTroisFaitTroisIterations) {
    const std::string s = cherche("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 3);
    EXPECT_EQ(recherche_moteur.profondeur_terminee, 3);
    EXPECT_EQ(recherche_moteur.limites_go.profondeur, 3);  // the limit stays as given
    // The depth-1 announcement shows 0 nodes, as in the single-move test.
    EXPECT_NE(s.find("info depth 1 nodes 0\n"), std::string::npos);
    EXPECT_NE(s.find("info depth 3 nodes"), std::string::npos);
    EXPECT_EQ(s.find("info depth 4 nodes"), std::string::npos);
    // Under a second: one score line, the final one, and no nps line.
    EXPECT_EQ(compte(s, " score "), 1);
    EXPECT_EQ(compte(s, "info nps"), 0);
}

TEST(Racine, ProfondeurUn) {
    const std::string s = cherche("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1);
    EXPECT_EQ(recherche_moteur.profondeur_terminee, 1);
    EXPECT_EQ(compte(s, "info depth 1 nodes"), 1);
    EXPECT_EQ(compte(s, "info depth"), 2);  // the announcement and the last line
    // Even a one-ply search must leave at least the best move in the line.
    EXPECT_GE(fil.rech.longueur_pv[0], 1);
}

TEST(Racine, MatEnUnArreteLApprofondissement) {
    // recherche_moteur is shared by every test; zeroing the previous score keeps a mate from an
    // earlier test from being announced here.
    recherche_moteur.score_precedent = 0;
    int score = 0;
    const std::string s = cherche("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 30, &score);
    // 29999 is 30000 less one ply, which the output reports as MAT01 and as mate 1.
    EXPECT_EQ(score, 29999);
    EXPECT_EQ(texte(fil.rech.pv[0][0]), "a1a8");
    EXPECT_LT(recherche_moteur.profondeur_terminee, 30);
    // The mate found is stored, so the next search starts from it.
    EXPECT_EQ(recherche_moteur.score_precedent, 29999);
    EXPECT_NE(s.find("info string Detection de MAT : 29999 MAT01\n"), std::string::npos);
    EXPECT_NE(s.find("score mate 1 "), std::string::npos);
}

TEST(Racine, UnMatConnuEstAnnonceAuDepart) {
    place_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    std::string s;
    {
        // cherche() resets nothing of the earlier mate: set it as a previous search left it.
        efface_hash();
        efface_historique(fil);
        recherches_depuis_livre = 0;
        sans_limite_de_temps(recherche_moteur);
        recherche_moteur.limites_go.profondeur = 4;
        recherche_moteur.score_precedent = 29995;
        testing::internal::CaptureStdout();
        cherche_meilleur_coup(recherche_moteur, fil, partie);
        s = testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(s.find("info string Recherche de MAT : 29995 MAT03\n"), std::string::npos);
    EXPECT_EQ(recherche_moteur.score_precedent, 29999);
    // Cleared so later tests do not start from a known mate.
    recherche_moteur.score_precedent = 0;
}

TEST(Racine, LaLigneEstJouableEtLegale) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/2R2RK1 w - -",
        "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        cherche(fen, 7);
        ASSERT_GE(fil.rech.longueur_pv[0], 1);
        // Replay the line: every move is in the side's legal list.
        int camp = partie.courante.trait, ply = 0;
        // The line may be shorter than its recorded length: a 0 or COUP_VIDE ends it.
        for (; ply < fil.rech.longueur_pv[0] && fil.rech.pv[0][ply] != 0 && fil.rech.pv[0][ply] != COUP_VIDE; ply++) {
            // Line moves may carry DRAPEAU_ECHEC, but generated moves may not, so both sides are
            // masked before they are compared.
            const Coup m = fil.rech.pv[0][ply] & MASQUE_SANS_ECHEC;
            const int fin = genere_coups(fil.pos, camp, ply);
            bool trouve = false;
            for (int i = fil.pos.debut_coups[ply]; i < fin; i++)
                trouve |= (fil.pos.pile_coups[i] & MASQUE_SANS_ECHEC) == m;
            ASSERT_TRUE(trouve) << "ply " << ply << " " << texte(m);
            joue_coup(fil.pos, camp, ply, m);
            // Pseudo-legal generation is not enough: after the move, the mover's king must not be
            // attacked.
            ASSERT_FALSE(case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) << "ply " << ply << " " << texte(m);
            camp ^= 1;
        }
        // Moves are undone in reverse, switching the side back first, so fil.pos is restored for
        // the next position.
        while (ply-- > 0) {
            camp ^= 1;
            dejoue_coup(fil.pos, camp, ply, fil.rech.pv[0][ply] & MASQUE_SANS_ECHEC);
        }
    }
}

TEST(Racine, LaPositionEstRendueIntacte) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    place_position(fen);
    std::int8_t avant[64];
    // The squares and the key are taken before the search, so that any move left made or unmade
    // shows as a difference.
    for (int s = 0; s < 64; s++) avant[s] = fil.pos.plateau[s];
    const auto cle = fil.pos.cle_position;
    cherche(fen, 6);
    for (int s = 0; s < 64; s++) EXPECT_EQ(fil.pos.plateau[s], avant[s]);
    EXPECT_EQ(fil.pos.cle_position, cle);
}

TEST(Racine, MemeNombreDeNoeudsDUneFoisALAutre) {
    const char* fen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - -";
    cherche(fen, 6);
    // cherche starts from cleared tables each time, so two searches of the same position must
    // visit exactly the same number of nodes.
    const long premier = fil.compteurs.noeuds;
    cherche(fen, 6);
    EXPECT_EQ(fil.compteurs.noeuds, premier);
}

// A search that ended on the clock or on "stop" leaves the stop flag set: the next
// search must order its root as if it had not (the root quiescence would otherwise
// stop after its first capture and score every move that allows one 0).
TEST(Racine, UnArretPrecedentNeChangePasLOrdreDeLaRacine) {
    const char* fen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - -";
    auto notes = [fen](int arret) {
        place_position(fen);
        prepare_profondeur_fixe(recherche_moteur, fil, 1);
        // The stop flag is set before the search, as a clock or stop command would have left it.
        arret_recherche = arret;
        testing::internal::CaptureStdout();
        cherche_meilleur_coup(recherche_moteur, fil, partie);
        testing::internal::GetCapturedStdout();
        std::map<Coup, int> n;
        for (int i = 0; i < fil.racine.nombre_coups_racine; i++)
            n[fil.racine.enregistrements_racine[i].coup] = fil.racine.enregistrements_racine[i].note_tri;
        return n;
    };
    const std::map<Coup, int> propre = notes(0);
    EXPECT_EQ(notes(1), propre);
    // Over 30 root moves ensures the comparison covers a full move list, not a near-empty one.
    EXPECT_GT(propre.size(), 30u);
}

}  // namespace
