// The move pickers: the order of their phases, moves handed out once, evasions
// legal, and the quiescence picker's threshold.
#include "banc.h"
#include "tests/commun/donnees.h"
#include "search/echange.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr int PLY = 2;

std::vector<std::string> tous_les_coups(int camp) {
    std::vector<std::string> coups;
    Coup m;
    for (int i = 0; (m = selection_coup(fil, camp, PLY, i)) != 0; i++) coups.push_back(banc::texte(m));
    return coups;
}

// White: Ke1, Rh1, Nc3. Black: Ke8, pawns e6 and d5, knight a4.
// Captures: Nxa4 wins a knight, Nxd5 loses the knight for a pawn.
const char* POSITION_PHASES = "4k3/8/4p3/3p4/n7/2N5/8/4K2R w - -";

TEST(SelectionCoup, PhasesInOrder) {
    banc::pose(POSITION_PHASES);
    banc::prepare_ply(PLY);
    fil.rech.coup_hash[PLY] = banc::coup_de("h1h7");
    fil.racine.pv_precedente[PLY] = banc::coup_de("e1f2");
    fil.rech.suivi_pv = 1;
    fil.rech.coup_tueur_1[PLY] = banc::coup_de("c3e4");
    fil.rech.coup_tueur_2[PLY] = banc::coup_de("c3b5");
    fil.rech.historique[BLANC][H1 + 64 * H4] = 100;
    fil.rech.historique[BLANC][H1 + 64 * H2] = 50;
    demarre_selection(fil, PLY, PHASE_HASH);
    const std::vector<std::string> attendu = {
        "h1h7",                                  // hash move
        "e1f2",                                  // previous principal variation
        "c3a4",                                  // the capture that wins
        "c3e4", "c3b5",                          // killers
        "h1h4", "h1h2", "c3d5", "c3e2",          // four best by history; ties in list order
        "c3a2", "c3d1", "c3b1", "h1h8", "h1h6",  // the rest in generation order
        "h1h5", "h1h3", "h1g1", "h1f1", "e1e2", "e1d2", "e1f1", "e1d1",
    };
    EXPECT_EQ(tous_les_coups(BLANC), attendu);
}

TEST(SelectionCoup, PvMoveEqualToHashMoveComesOnce) {
    banc::pose(POSITION_PHASES);
    banc::prepare_ply(PLY);
    fil.rech.coup_hash[PLY] = banc::coup_de("c3a4");
    // The line of the previous iteration carries the check flag of the search.
    fil.racine.pv_precedente[PLY] = banc::coup_de("c3a4") | DRAPEAU_ECHEC;
    fil.rech.suivi_pv = 1;
    demarre_selection(fil, PLY, PHASE_HASH);
    const auto coups = tous_les_coups(BLANC);
    ASSERT_FALSE(coups.empty());
    EXPECT_EQ(coups[0], "c3a4");
    EXPECT_EQ(std::count(coups.begin(), coups.end(), "c3a4"), 1);
    EXPECT_EQ(coups.size(), 22u);
}

TEST(SelectionCoup, UnplayableHashMoveAndKillersAreSkipped) {
    banc::pose(POSITION_PHASES);
    banc::prepare_ply(PLY);
    fil.rech.coup_hash[PLY] = fait_coup(D2, D4, PION);           // no pawn on d2
    fil.rech.coup_tueur_1[PLY] = fait_coup(F1, C4, FOU);         // no bishop
    fil.rech.coup_tueur_2[PLY] = fait_coup(H1, H8, TOUR, DAME);  // h8 holds no queen
    demarre_selection(fil, PLY, PHASE_HASH);
    const auto coups = tous_les_coups(BLANC);
    ASSERT_FALSE(coups.empty());
    EXPECT_EQ(coups[0], "c3a4");
    EXPECT_EQ(coups.size(), 22u);
}

// Every move once, whatever the hash move and killers: checked against the published
// perft counts (legal moves at depth 1) of the shared suite.
struct PositionPerft {
    std::string fen;
    int d1;
};

std::vector<PositionPerft> suite_perft() {
    std::vector<PositionPerft> r;
    std::ifstream f(chemin_donnees("perft.epd"));
    std::string ligne;
    while (std::getline(f, ligne)) {
        const auto p = ligne.find(";D1 ");
        if (p == std::string::npos) continue;
        r.push_back({ligne.substr(0, p), std::atoi(ligne.c_str() + p + 4)});
    }
    return r;
}

int legaux_parmi_tendus(int camp, int ply, bool en_echec) {
    int legaux = 0;
    Coup m;
    for (int i = 0; (m = en_echec ? selection_coup_echec(fil, camp, ply, i) : selection_coup(fil, camp, ply, i)) != 0;
         i++) {
        joue_coup(fil.pos, camp, ply, m);
        if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) legaux++;
        dejoue_coup(fil.pos, camp, ply, m);
    }
    return legaux;
}

TEST(SelectionCoup, EveryMoveOnceOnThePerftSuite) {
    EXIGE_DONNEES("perft.epd");
    const auto suite = suite_perft();
    ASSERT_FALSE(suite.empty()) << "no position read from " << chemin_donnees("perft.epd");
    int en_echec = 0;
    for (const auto& p : suite) {
        banc::pose(p.fen.c_str());
        banc::prepare_ply(PLY);
        const int camp = banc::trait();
        const bool echec = case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
        if (echec) {
            en_echec++;
            demarre_selection(fil, PLY, PHASE_CALMES);
            // Only legal evasions come out, so all of them count.
            int n = 0;
            while (selection_coup_echec(fil, camp, PLY, n) != 0) n++;
            EXPECT_EQ(n, p.d1) << p.fen;
            EXPECT_EQ(nombre_evasions(fil, PLY), p.d1) << p.fen;
            demarre_selection(fil, PLY, PHASE_CALMES);
            EXPECT_EQ(legaux_parmi_tendus(camp, PLY, true), p.d1) << p.fen;
            continue;
        }
        // Ordering memory pointing at real moves of the position: they must not come twice.
        fil.pos.debut_coups[0] = 0;
        const int fin = genere_coups(fil.pos, camp, 0);
        // Killers are quiet moves by construction (only those are remembered).
        auto calme = [](Coup c) { return (c & MASQUE_PRISE_OU_PROMOTION) == 0; };
        if (fin > 0) fil.rech.coup_hash[PLY] = fil.pos.pile_coups[fin / 2];
        if (fin > 2 && calme(fil.pos.pile_coups[fin - 1])) fil.rech.coup_tueur_1[PLY] = fil.pos.pile_coups[fin - 1];
        if (fin > 3 && calme(fil.pos.pile_coups[fin - 2])) fil.rech.coup_tueur_2[PLY] = fil.pos.pile_coups[fin - 2];
        if (fin > 4) fil.racine.pv_precedente[PLY] = fil.pos.pile_coups[1];
        fil.rech.suivi_pv = 1;
        banc::prepare_ply(PLY);
        demarre_selection(fil, PLY, PHASE_HASH);
        std::vector<Coup> vus;
        Coup m;
        for (int i = 0; (m = selection_coup(fil, camp, PLY, i)) != 0; i++) vus.push_back(m);
        std::vector<Coup> tries = vus;
        std::sort(tries.begin(), tries.end());
        EXPECT_EQ(std::adjacent_find(tries.begin(), tries.end()), tries.end()) << "a move came twice: " << p.fen;
        EXPECT_EQ(int(vus.size()), fin) << p.fen;
        demarre_selection(fil, PLY, PHASE_HASH);
        EXPECT_EQ(legaux_parmi_tendus(camp, PLY, false), p.d1) << p.fen;
    }
    EXPECT_GT(en_echec, 0) << "the suite should hold positions in check";
}

// Every position in check met four plies deep from the perft suite: the evasion
// picker lists exactly the legal moves that making each move finds.
int compare_evasions(int camp, int ply, int reste, int* noeuds_en_echec) {
    int erreurs = 0;
    if (case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
        (*noeuds_en_echec)++;
        fil.pos.debut_coups[ply + 1] = fil.pos.debut_coups[ply];
        const int fin = genere_coups(fil.pos, camp, ply);
        std::vector<Coup> legaux;
        for (int i = fil.pos.debut_coups[ply]; i < fin; i++) {
            const Coup m = fil.pos.pile_coups[i];
            joue_coup(fil.pos, camp, ply, m);
            if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) legaux.push_back(m);
            dejoue_coup(fil.pos, camp, ply, m);
        }
        demarre_selection(fil, ply, PHASE_CALMES);
        std::vector<Coup> evasions;
        Coup m;
        for (int i = 0; (m = selection_coup_echec(fil, camp, ply, i)) != 0; i++) evasions.push_back(m);
        std::sort(legaux.begin(), legaux.end());
        std::sort(evasions.begin(), evasions.end());
        if (legaux != evasions) erreurs++;
    }
    if (reste == 0) return erreurs;
    fil.pos.debut_coups[ply + 1] = fil.pos.debut_coups[ply];
    const int fin = genere_coups(fil.pos, camp, ply);
    for (int i = fil.pos.debut_coups[ply]; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        joue_coup(fil.pos, camp, ply, m);
        if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
            fil.pos.debut_coups[ply + 1] = fin;
            erreurs += compare_evasions(camp ^ 1, ply + 1, reste - 1, noeuds_en_echec);
        }
        dejoue_coup(fil.pos, camp, ply, m);
    }
    return erreurs;
}

TEST(SelectionCoupEchec, EvasionsAreExactlyTheLegalMoves) {
    EXIGE_DONNEES("perft.epd");
    const auto suite = suite_perft();
    ASSERT_FALSE(suite.empty()) << "no position read from " << chemin_donnees("perft.epd");
    int en_echec = 0;
    for (std::size_t k = 0; k < suite.size(); k += 8) {
        banc::pose(suite[k].fen.c_str());
        for (int p = 1; p < 6; p++) fil.pos.etat_ply[p] = fil.pos.etat_ply[0];
        EXPECT_EQ(compare_evasions(banc::trait(), 0, 3, &en_echec), 0) << suite[k].fen;
    }
    EXPECT_GT(en_echec, 100);
    std::printf("positions in check compared: %d\n", en_echec);
}

TEST(SelectionCoupEchec, KingCannotStepIntoAttack) {
    // Double check by the rook on a1 and the bishop on b4. d1 and f1 stay on the rook's
    // rank, d2 on the bishop's diagonal; the king can only take the knight or go to f2.
    banc::pose("4k3/8/8/8/1b6/8/4n3/r3K3 w - -");
    banc::prepare_ply(PLY);
    demarre_selection(fil, PLY, PHASE_CALMES);
    std::vector<std::string> coups;
    Coup m;
    for (int i = 0; (m = selection_coup_echec(fil, BLANC, PLY, i)) != 0; i++) coups.push_back(banc::texte(m));
    // The winning capture first, by its exchange value.
    EXPECT_EQ(coups, (std::vector<std::string>{"e1e2", "e1f2"}));
    EXPECT_EQ(nombre_evasions(fil, PLY), 2);
}

TEST(SelectionQuiescence, ThresholdDropsSmallCaptures) {
    // The queen can take an undefended knight (300) or an undefended rook (500).
    banc::pose("4k3/8/n7/5r2/8/3Q4/8/4K3 w - -");
    banc::prepare_ply(PLY);
    demarre_selection(fil, PLY, PHASE_CAPTURES);
    EXPECT_EQ(banc::texte(selection_coup_quiescence(fil, BLANC, PLY, 350)), "d3f5");
    EXPECT_EQ(selection_coup_quiescence(fil, BLANC, PLY, 350), 0u);
    // Without a threshold both stay, the rook first.
    demarre_selection(fil, PLY, PHASE_CAPTURES);
    EXPECT_EQ(banc::texte(selection_coup_quiescence(fil, BLANC, PLY, 0)), "d3f5");
    EXPECT_EQ(banc::texte(selection_coup_quiescence(fil, BLANC, PLY, 0)), "d3a6");
}

TEST(SelectionQuiescence, LosingCapturesAreDropped) {
    // Queen takes a pawn defended by a pawn: never tried in quiescence.
    banc::pose("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
    banc::prepare_ply(PLY);
    demarre_selection(fil, PLY, PHASE_CAPTURES);
    EXPECT_EQ(selection_coup_quiescence(fil, BLANC, PLY, -1000), 0u);
}


// The quiescence picker counts an exchange only when its move could come next. Its order
// must be the stable sort of every capture's full score (equal scores in generation
// order), the losing ones left out: checked on the perft suite and the positions one move
// from it, at four thresholds.
std::vector<Coup> captures_triees(int camp, int ply, int seuil) {
    const int debut = fil.pos.debut_coups[ply];
    const int fin = genere_captures(fil.pos, ply, camp, debut);
    std::vector<std::pair<int, Coup>> notees;
    for (int i = debut; i < fin; i++) {
        const Coup m = fil.pos.pile_coups[i];
        const int gain = valeur_echange[prise(m)];
        const int s = promotion(m)            ? valeur_echange[promotion(m)]
                      : gain < seuil          ? -1
                      : piece(m) < prise(m)   ? gain
                                              : echange_statique(fil.pos, depart(m), arrivee(m), camp);
        notees.emplace_back(s, m);
    }
    std::stable_sort(notees.begin(), notees.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Coup> r;
    for (const auto& [s, m] : notees)
        if (s >= 0) r.push_back(m);
    return r;
}

int compare_quiescence(int camp, int ply) {
    int erreurs = 0;
    for (int seuil : {-1000, 0, 150, 400}) {
        const std::vector<Coup> attendus = captures_triees(camp, ply, seuil);
        demarre_selection(fil, ply, PHASE_CAPTURES);
        std::vector<Coup> donnes;
        Coup m;
        while ((m = selection_coup_quiescence(fil, camp, ply, seuil)) != 0) donnes.push_back(m);
        if (donnes != attendus) erreurs++;
    }
    return erreurs;
}

TEST(SelectionQuiescence, SameOrderAsAStableSortOfFullScores) {
    EXIGE_DONNEES("perft.epd");
    const auto suite = suite_perft();
    ASSERT_FALSE(suite.empty()) << "no position read from " << chemin_donnees("perft.epd");
    int positions = 0;
    for (std::size_t k = 0; k < suite.size(); k += 2) {
        banc::pose(suite[k].fen.c_str());
        banc::prepare_ply(PLY);
        const int camp = banc::trait();
        EXPECT_EQ(compare_quiescence(camp, 0), 0) << suite[k].fen;
        positions++;
        const int fin = genere_coups(fil.pos, camp, 0);
        for (int i = 0; i < fin; i++) {
            const Coup m = fil.pos.pile_coups[i];
            joue_coup(fil.pos, camp, 0, m);
            if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
                fil.pos.debut_coups[1] = fin;
                EXPECT_EQ(compare_quiescence(camp ^ 1, 1), 0) << suite[k].fen << " after " << banc::texte(m);
                positions++;
            }
            dejoue_coup(fil.pos, camp, 0, m);
        }
    }
    std::printf("positions compared: %d\n", positions);
}


// The main picker counts a capture's exchange only when the capture could come next, and
// lays out the losing captures for the later phases once the good ones are out. With no
// hash move, killer or history, its whole order is known from stable sorts: the captures
// that do not lose by their score (the gain, or the exchange when the gain is not
// positive), then the losing ones the same way, then the quiet moves as generated.
std::vector<Coup> ordre_sans_historique(int camp, int ply) {
    const int debut = fil.pos.debut_coups[ply];
    const int fin_captures = genere_captures(fil.pos, ply, camp, debut);
    std::vector<std::pair<int, Coup>> notees;
    for (int i = debut; i < fin_captures; i++) {
        const Coup m = fil.pos.pile_coups[i];
        int s = valeur_echange[prise(m)] - valeur_echange[piece(m)];
        if (s <= 0) s = echange_statique(fil.pos, depart(m), arrivee(m), camp);
        notees.emplace_back(s, m);
    }
    std::stable_sort(notees.begin(), notees.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Coup> r;
    for (const auto& [s, m] : notees) r.push_back(m);
    const int fin = genere_coups_calmes(fil.pos, ply, camp, fin_captures);
    for (int i = fin_captures; i < fin; i++) r.push_back(fil.pos.pile_coups[i]);
    return r;
}

TEST(SelectionCoup, CapturesInTheOrderOfAStableSortOfFullScores) {
    EXIGE_DONNEES("perft.epd");
    const auto suite = suite_perft();
    ASSERT_FALSE(suite.empty()) << "no position read from " << chemin_donnees("perft.epd");
    efface_historique(fil);
    efface_tueurs(fil);
    fil.rech.suivi_pv = false;
    int positions = 0;
    const auto compare = [&](int camp, int ply, const std::string& ou) {
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) return;
        fil.rech.coup_hash[ply] = 0;
        const std::vector<Coup> attendus = ordre_sans_historique(camp, ply);
        demarre_selection(fil, ply, PHASE_HASH);
        std::vector<Coup> donnes;
        Coup m;
        for (int i = 0; (m = selection_coup(fil, camp, ply, i)) != 0; i++) donnes.push_back(m);
        EXPECT_EQ(donnes, attendus) << ou;
        positions++;
    };
    for (std::size_t k = 0; k < suite.size(); k += 2) {
        banc::pose(suite[k].fen.c_str());
        banc::prepare_ply(PLY);
        const int camp = banc::trait();
        compare(camp, 0, suite[k].fen);
        fil.pos.debut_coups[1] = fil.pos.debut_coups[0];
        const int fin = genere_coups(fil.pos, camp, 0);
        for (int i = 0; i < fin; i++) {
            const Coup m = fil.pos.pile_coups[i];
            joue_coup(fil.pos, camp, 0, m);
            if (!case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1)) {
                fil.pos.debut_coups[1] = fin;
                compare(camp ^ 1, 1, suite[k].fen + " after " + banc::texte(m));
            }
            dejoue_coup(fil.pos, camp, 0, m);
        }
    }
    std::printf("positions compared: %d\n", positions);
}

}  // namespace
