// Playing at a chosen strength: the level table, the draw among lines, and whole
// searches at the lowest level (mates in one of the shared suite, queens left hanging,
// the node budget, the line of the answer).
#include "search/force.h"

#include "board/texte_coup.h"
#include "search/fils.h"
#include "search/limites.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "tests/commun/donnees.h"
#include "tests/commun/racine.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string texte(Coup m) {
    char t[8];
    return texte_coup(m, t);
}

// A search of the position at a chosen strength, as "go" with a long clock would run it
// (the level's node budget ends it); the option is put back afterwards.
struct Limitee {
    explicit Limitee(int elo) {
        option_force_limitee = true;
        fixe_elo(elo);
    }
    ~Limitee() {
        option_force_limitee = false;
        fixe_elo(ELO_MIN);
    }
};

std::string cherche_limitee(const char* fen, int elo, std::uint64_t graine) {
    Limitee l(elo);
    place_position(fen);
    prepare_profondeur_fixe(recherche_moteur, fil, 64);
    recherche_moteur.alea.seme(graine);
    testing::internal::CaptureStdout();
    cherche_meilleur_coup(recherche_moteur, fil, partie);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Force, LesNiveauxVontDansLeBonSens) {
    EXPECT_EQ(niveau_de_elo(ELO_MIN - 500).elo, ELO_MIN);
    EXPECT_EQ(niveau_de_elo(ELO_MAX + 500).elo, ELO_MAX);
    Niveau avant = niveau_de_elo(ELO_MIN);
    for (int elo = ELO_MIN + 10; elo <= ELO_MAX; elo += 10) {
        const Niveau n = niveau_de_elo(elo);
        EXPECT_GE(n.noeuds, avant.noeuds) << elo;
        EXPECT_LE(n.lignes, avant.lignes) << elo;
        EXPECT_LE(n.bruit, avant.bruit) << elo;
        EXPECT_GE(n.lignes, 1) << elo;
        avant = n;
    }
    fixe_elo(100);
    EXPECT_EQ(option_elo, ELO_MIN);
    fixe_elo(99999);
    EXPECT_EQ(option_elo, ELO_MAX);
    fixe_elo(ELO_MIN);
}

// The draw: a mate is always played; a line far below the best never; between, the
// weights exp(-loss / noise) show in the frequencies.
TEST(Force, TirageDesLignes) {
    recherche_moteur.alea.seme(1);
    const int mat[] = {120, MAT - 3, 150, 90};
    const int dame[] = {40, -860, 10, 30};
    const int proche[] = {0, -100};
    int tires_dame = 0, seconde = 0;
    for (int i = 0; i < 20000; i++) {
        ASSERT_EQ(tire_ligne(recherche_moteur.alea, mat, 4, 300), 1);
        tires_dame += tire_ligne(recherche_moteur.alea, dame, 4, 300) == 1;
        seconde += tire_ligne(recherche_moteur.alea, proche, 2, 100) == 1;
    }
    EXPECT_EQ(tires_dame, 0);
    const double attendu = std::exp(-1.0) / (1 + std::exp(-1.0));  // 0.269
    EXPECT_NEAR(seconde / 20000.0, attendu, 0.015);
    EXPECT_EQ(tire_ligne(recherche_moteur.alea, proche, 2, 0), 0) << "no noise: the best line";
    EXPECT_EQ(tire_ligne(recherche_moteur.alea, proche, 1, 100), 0);
}

// The cut-off's other side: with little noise, a line more than 4 × noise below the
// best is never drawn, one just within it is.
TEST(Force, LaPerteTireeEstBorneeParQuatreFoisLeBruit) {
    recherche_moteur.alea.seme(3);
    const int au_dela[] = {0, -81};  // 4 × 20 = 80
    const int en_deca[] = {0, -79};
    int tires_au_dela = 0, tires_en_deca = 0;
    for (int i = 0; i < 20000; i++) {
        tires_au_dela += tire_ligne(recherche_moteur.alea, au_dela, 2, 20) == 1;
        tires_en_deca += tire_ligne(recherche_moteur.alea, en_deca, 2, 20) == 1;
    }
    EXPECT_EQ(tires_au_dela, 0);
    EXPECT_GT(tires_en_deca, 200) << "exp(-79/20) / (1 + exp(-79/20)): 380 in 20000";
}

// The shared suite's mates in one, at the lowest level: the search sees them at its
// first iteration, and a mate seen is played.
TEST(Force, LePlusBasNiveauVoitLesMatsEnUn) {
    EXIGE_DONNEES("mates.epd");
    std::ifstream f(chemin_donnees("mates.epd"));
    int positions = 0, trouves = 0;
    std::string rates;
    for (std::string ligne; std::getline(f, ligne);) {
        if (ligne.find("dm 1;") == std::string::npos) continue;
        const auto b = ligne.find(" bmuci ");
        const std::string fen = ligne.substr(0, b);
        std::istringstream solutions(ligne.substr(b + 7, ligne.find(';', b) - b - 7));
        positions++;
        cherche_limitee(fen.c_str(), ELO_MIN, positions);
        const std::string joue = texte(fil.rech.pv[0][0]);
        bool bon = false;
        for (std::string s; solutions >> s;) bon = bon || s == joue;
        trouves += bon;
        if (!bon) rates += " " + fen + " (" + joue + ")";
    }
    ASSERT_GE(positions, 10);
    EXPECT_EQ(trouves, positions) << rates;
}

// A queen move that leaves the queen to be taken for next to nothing (Stockfish 15.1 at
// depth 12 scores it at least 6 pawns below its best move; found by
// tests/match/sanite_force.py): never played at the lowest level, whatever the draw.
TEST(Force, LePlusBasNiveauNeLaissePasSaDameEnPrise) {
    struct Cas {
        const char* fen;
        const char* perdant;
    } cas[] = {
        {"rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1", "d8f6"},
        {"r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq - 0 1", "d8g5"},
        {"r3r1k1/pppq1ppp/8/8/1Q4n1/7P/PPP2PP1/RNB1R1K1 b - - 0 1", "d7a4"},
        {"r1bqk2r/ppp1nppp/4p3/n5N1/2BPp3/P1P5/2P2PPP/R1BQK2R w KQkq - 0 1", "d1d3"},
    };
    for (const Cas& c : cas)
        for (std::uint64_t graine = 1; graine <= 8; graine++) {
            cherche_limitee(c.fen, ELO_MIN, graine);
            EXPECT_NE(texte(fil.rech.pv[0][0]), c.perdant) << c.fen << " seed " << graine;
        }
}

// What the engine plays at the lowest level is drawn: searches of the opening position
// (several moves within a few centipawns) with other seeds play more than one move, and
// each is the first move of one of the level's lines.
TEST(Force, LeCoupJoueEstTireParmiLesLignes) {
    const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    std::set<std::string> joues;
    for (std::uint64_t graine = 1; graine <= 12; graine++) {
        cherche_limitee(fen, ELO_MIN, graine);
        ASSERT_EQ(recherche_moteur.nombre_lignes, niveau_de_elo(ELO_MIN).lignes);
        std::vector<std::string> premiers;
        for (int i = 0; i < recherche_moteur.nombre_lignes; i++)
            if (recherche_moteur.lignes_multiples[i].longueur > 0) premiers.push_back(texte(recherche_moteur.lignes_multiples[i].coups[0]));
        const std::string joue = texte(fil.rech.pv[0][0]);
        EXPECT_NE(std::find(premiers.begin(), premiers.end(), joue), premiers.end()) << "seed " << graine;
        joues.insert(joue);
    }
    EXPECT_GE(joues.size(), 2u);
}

// The level's budget ends the search: never more nodes than it allows, beyond the
// nodes a search already under way finishes before it sees the stop.
TEST(Force, LeBudgetDeNoeudsEstTenu) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
    for (int elo : {ELO_MIN, (ELO_MIN + ELO_MAX) / 2, ELO_MAX}) {
        cherche_limitee(fen, elo, 7);
        const std::int64_t budget = niveau_de_elo(elo).noeuds;
        EXPECT_LE(noeuds_total(fil), budget + 100) << elo;
        EXPECT_GE(noeuds_total(fil), budget * 9 / 10) << elo << ": the budget is the stop";
    }
}

// The answer, its ponder move and the last line shown are the line drawn: a GUI shows
// the line of the move played.
TEST(Force, LaDerniereLigneEstCelleDuCoupJoue) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
    for (std::uint64_t graine = 1; graine <= 6; graine++) {
        const std::string s = cherche_limitee(fen, ELO_MIN, graine);
        const auto score = s.rfind(" score ");
        ASSERT_NE(score, std::string::npos) << s;
        const auto debut = s.rfind('\n', score) + 1;
        const std::string derniere = s.substr(debut, s.find('\n', debut) - debut);
        std::string attendu(" pv ");
        attendu += texte(fil.rech.pv[0][0]);
        if (fil.rech.longueur_pv[0] >= 2) {
            attendu += ' ';
            attendu += texte(fil.rech.pv[0][1]);
        }
        EXPECT_NE(derniere.find(attendu), std::string::npos) << derniere << " / " << attendu;
        EXPECT_EQ(s.find(" multipv ", debut), std::string::npos) << "the line drawn comes last";
    }
}
