// Time limits: the rules worked on the millisecond clock and announced as in force in
// whole seconds, the caps that keep a fast game from being lost on time, and the stop
// rules of a search.
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "tests/commun/racine.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A clock in whole seconds as the worked examples give it: T on the engine's clock, I
// its increment, M moves to the control (sudden death: M unused), or a fixed time per
// move (fixe) of par_coup seconds, 1000000 for depth and infinite.
struct Horloge {
    int T, I, M, mort_subite, fixe, par_coup;
};

// The "go" of such a clock, White to move.
LimitesGo go_de(const Horloge& h) {
    LimitesGo g;
    g.temps_fixe = h.fixe;
    const bool sans_limite = h.fixe && h.par_coup >= 1000000;
    if (h.fixe) g.duree_fixe_ms = sans_limite ? -1 : std::int64_t(h.par_coup) * 1000;
    if (!sans_limite) g.temps_ms[BLANC] = std::int64_t(h.T) * 1000;
    g.increment_ms[BLANC] = std::int64_t(h.I) * 1000;
    g.coups_a_jouer = h.mort_subite ? 0 : h.M;
    return g;
}

// A move costs 25 ms outside the search: the option's 10 and 15 learnt.
constexpr std::int64_t SURCOUT = SURCOUT_COUP_DEFAUT + 15;

LimitesTemps limites_de(const Horloge& h) { return limites_de_temps(go_de(h), BLANC, 0, SURCOUT); }

std::string annonce(const LimitesTemps& t) {
    const LimitesTemps avant = recherche_moteur.limites_temps;
    recherche_moteur.limites_temps = t;
    testing::internal::CaptureStdout();
    annonce_limites_temps(recherche_moteur);
    recherche_moteur.limites_temps = avant;
    return testing::internal::GetCapturedStdout();
}

struct CasLimite {
    const char* nom;
    Horloge horloge;
    int L, A;
};

// The worked examples of the time rules, on the millisecond clock less the move's
// 25 ms: T / 35 of 299975 ms is 8570 ms, announced as 8 s, and 5L is 42850 ms (the
// rules in whole seconds would say 8 and 40); with a 2 s increment T / 30 + I is
// 11999 ms and T / 2 149987 ms. Under a minute the increment no longer stands alone:
// 50 s + 2 s gives 1665 + 2000 ms. A fixed time per move keeps back 5 ms and a
// twenty-fifth of itself for answering: movetime 5 s searches 4795 ms, announced as 4.
const CasLimite cas_limites[] = {
    {"300 s, no increment", {300, 0, 60, 1, 0, 30}, 8, 42},
    {"300 s + 2 s", {300, 2, 60, 1, 0, 30}, 11, 149},
    {"50 s + 2 s", {50, 2, 60, 1, 0, 30}, 3, 24},
    {"10 s + 2 s: short of ten increments, half of one", {10, 2, 60, 1, 0, 30}, 1, 4},
    {"5 s + 2 s", {5, 2, 60, 1, 0, 30}, 1, 2},
    {"25 s + 2 s: ten increments and more", {25, 2, 60, 1, 0, 30}, 2, 12},
    {"movestogo 1, 100 s", {100, 0, 1, 0, 0, 30}, 79, 79},
    {"movestogo 40, 300 s", {300, 0, 40, 0, 0, 30}, 7, 37},
    {"movetime 5 s", {300, 0, 60, 1, 1, 5}, 4, 4},
    {"depth or infinite", {0, 0, 60, 1, 1, 1000000}, 1000000, 1000000},
    {"a clock under one second", {0, 0, 60, 1, 0, 30}, 0, 0},
};

TEST(LimitesDeTemps, AnnonceLesNombresDesExemples) {
    for (const CasLimite& c : cas_limites) {
        SCOPED_TRACE(c.nom);
        const LimitesTemps t = limites_de(c.horloge);
        EXPECT_EQ(t.limite_s, c.L);
        EXPECT_EQ(t.limite_absolue_s, c.A);
        std::string attendu;
        const int T = c.horloge.fixe && c.horloge.par_coup >= 1000000 ? 0 : c.horloge.T;
        if (c.horloge.mort_subite == 0)
            attendu = "info string Temps restant : " + std::to_string(T) +
                      " secondes \ninfo string Ecart prévisionnel : 0 secondes\n";
        attendu += "info string Temps restant : " + std::to_string(T) +
                   " secondes Temps limite : " + std::to_string(c.L) +
                   " secondes Temps limite absolu : " + std::to_string(c.A) + " secondes\n";
        EXPECT_EQ(annonce(t), attendu);
    }
}

// "go movetime 300": 0 in whole seconds, 300 - 5 - 12 = 283 ms searched.
TEST(LimitesDeTemps, MovetimeEnMillisecondesNeDevientPasZero) {
    LimitesGo go;
    go.duree_fixe_ms = 300;
    const LimitesTemps t = limites_de_temps(go, BLANC, 0, SURCOUT);
    EXPECT_EQ(t.limite_ms, 283);
    EXPECT_EQ(t.limite_absolue_ms, 283);
    EXPECT_EQ(t.limite_s, 0);
    // What "go" has already taken comes off as well.
    EXPECT_EQ(limites_de_temps(go, BLANC, 50, SURCOUT).limite_ms, 233);
}

TEST(LimitesDeTemps, UneRechercheEnProfondeurNAPasDeLimite) {
    const LimitesTemps t = limites_de({0, 0, 60, 1, 1, 1000000});
    EXPECT_EQ(t.limite_ms, 1000000000);
    EXPECT_EQ(t.limite_absolue_ms, 1000000000);
    const LimitesTemps avant = recherche_moteur.limites_temps;
    sans_limite_de_temps(recherche_moteur);
    EXPECT_EQ(recherche_moteur.limites_temps.limite_ms, 1000000000);
    EXPECT_TRUE(recherche_moteur.limites_temps.temps_fixe);
    recherche_moteur.limites_temps = avant;
}

// Plays a whole game against the clock where every move spends the worst case the
// limits allow (the absolute limit, or the normal one when it is larger, plus a
// poll's lateness and the interface's delay): the clock must never run out.
struct Controle {
    const char* nom;
    std::int64_t base_ms, inc_ms;
    int periode;  // moves per period, 0 for sudden death
};

const Controle controles[] = {
    {"1s+0.01s", 1000, 10, 0},   {"2s+0.02s", 2000, 20, 0},         {"10s+0.1s", 10000, 100, 0},
    {"60s+0.6s", 60000, 600, 0}, {"40 moves in 10 s", 10000, 0, 40}, {"5 moves in 1 s", 1000, 0, 5},
    {"5 min", 300000, 0, 0},     {"20 s", 20000, 0, 0},                {"40 moves in 60 s", 60000, 0, 40},
};

// The limits of move `coup` (from 0) of a game at control c, with `horloge` ms left.
LimitesTemps limites_au_coup(const Controle& c, int coup, std::int64_t horloge) {
    LimitesGo go;
    go.temps_fixe = 0;
    go.temps_ms[BLANC] = horloge;
    go.increment_ms[BLANC] = c.inc_ms;
    go.coups_a_jouer = c.periode ? c.periode - coup % c.periode : 0;
    return limites_de_temps(go, BLANC, 0, SURCOUT);
}

TEST(LimitesDeTemps, UnePartieEntiereNePerdJamaisAuTemps) {
    constexpr std::int64_t retard_ms = 8;  // poll lateness, pipes and the interface, per move
    for (const Controle& c : controles) {
        SCOPED_TRACE(c.nom);
        std::int64_t horloge = c.base_ms;
        for (int coup = 0; coup < 150; coup++) {
            const LimitesTemps t = limites_au_coup(c, coup, horloge);
            const std::int64_t pire = std::max(t.limite_ms, t.limite_absolue_ms) + retard_ms;
            ASSERT_GT(t.limite_ms, 0) << "move " << coup;
            horloge -= pire;
            ASSERT_GT(horloge, 0) << "lost on time at move " << coup + 1;
            // With an increment, the worst move still leaves a few increments, or most of a second.
            if (c.inc_ms && !c.periode) {
                ASSERT_GE(horloge, std::min<std::int64_t>(4 * c.inc_ms, 800)) << "move " << coup + 1;
            }
            horloge += c.inc_ms;
            if (c.periode && (coup + 1) % c.periode == 0) horloge += c.base_ms;
        }
    }
}

// The other side of the same game: a search that stops at its normal limit, plus the
// few milliseconds a move costs around it, must have spent most of the base by move
// 60. A reserve sized for fifty moves' overhead once kept a quarter of a 1 s + 0.01 s
// base unspent for the whole game.
TEST(LimitesDeTemps, UnePartieLongueDepenseSaBase) {
    constexpr std::int64_t cout_du_coup_ms = 9;
    for (const Controle& c : controles) {
        SCOPED_TRACE(c.nom);
        std::int64_t horloge = c.base_ms;
        for (int coup = 0; coup < 60; coup++) {
            horloge += c.inc_ms - limites_au_coup(c, coup, horloge).limite_ms - cout_du_coup_ms;
            ASSERT_GT(horloge, 0) << "lost on time at move " << coup + 1;
            if (c.periode && (coup + 1) % c.periode == 0) horloge += c.base_ms;
        }
        // A period that just began holds its new base: only sudden death is judged.
        if (!c.periode) {
            EXPECT_LE(horloge, c.base_ms / 5);
        }
    }
}

TEST(LimitesDeTemps, LeTempsEstPartageSurLesCoupsARejouer) {
    // 40 moves in 10 s: one move may not eat the time of the 39 others.
    LimitesTemps t = limites_de({10, 0, 40, 0, 0, 30});
    EXPECT_EQ(t.limite_s, 0);  // announced as in force: 249 ms
    EXPECT_EQ(t.limite_ms, (10000 - 25) / 40);
    EXPECT_EQ(t.limite_absolue_ms, 5 * t.limite_ms);
    // One move to the control: almost all of it, less the margin.
    t = limites_de({10, 0, 1, 0, 0, 30});
    EXPECT_EQ(t.limite_s, 7);
    EXPECT_EQ(t.limite_ms, (10000 - 25) * 80 / 100);
    EXPECT_EQ(t.limite_absolue_ms, t.limite_ms);
    // Half a second left for the last move: all of it but the margin and a move's cost.
    LimitesGo go = go_de({0, 0, 1, 0, 0, 30});
    go.temps_ms[BLANC] = 500;
    EXPECT_EQ(limites_de_temps(go, BLANC, 0, SURCOUT).limite_ms, (500 - 25) * 4 / 5);
}

// The cap of the real clock where it, and not the rules, decides: a move never takes more
// than half of what the moves to the horizon (50 under 1 s a move) have together, the
// clock less their 25 ms each. Two clocks where that half is below the rules' answer.
TEST(LimitesDeTemps, LePlafondDeLHorlogeDecide) {
    struct {
        const char* nom;
        std::int64_t restant_ms, par_coup_ms;  // par_coup_ms < 0: no movetime
        std::int64_t L, A;
    } cas[] = {
        // (3000 - 50 * 25) / 2 = 875, under the 5000 asked.
        {"go movetime 5000 wtime 3000", 3000, 5000, 875, 875},
        // T / 35 = 1575 / 35 = 45 and 5L = 225 by the rules; (1600 - 50 * 25) / 2 = 175.
        {"1.6 s, no increment", 1600, -1, 45, 175},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        LimitesGo go;
        go.temps_fixe = c.par_coup_ms >= 0;
        go.duree_fixe_ms = c.par_coup_ms >= 0 ? c.par_coup_ms : 30000;
        go.temps_ms[BLANC] = c.restant_ms;
        const LimitesTemps t = limites_de_temps(go, BLANC, 0, SURCOUT);
        EXPECT_EQ(t.limite_ms, c.L);
        EXPECT_EQ(t.limite_absolue_ms, c.A);
    }
}

// The clock of the next "go" shows what a move cost beyond the search itself.
TEST(LimitesDeTemps, ApprendLeSurcoutDesCoups) {
    demarre_une_fois();
    const EtatHorloge depart = etat_horloge;
    option_surcout_coup = SURCOUT_COUP_DEFAUT;
    auto coup = [](std::int64_t restant_ms) {
        LimitesGo go;
        go.temps_fixe = 0;
        go.temps_ms[BLANC] = restant_ms;
        go.increment_ms[BLANC] = 20;
        prend_limites_go(recherche_moteur, go, BLANC, 0);
        demarre_horloge(recherche_moteur);
        note_fin_coup(recherche_moteur, 0);  // answered at once
        return recherche_moteur.limites_temps.limite_ms;
    };
    etat_horloge.surcout_coup_ms = 20;
    const std::int64_t avant = coup(2000);
    coup(2000 + 20 - 100);  // the interface saw 100 ms go by
    EXPECT_GT(etat_horloge.surcout_coup_ms, 40);
    EXPECT_LT(coup(2000), avant);  // the same clock now buys a shorter search
    const std::int64_t appris = etat_horloge.surcout_coup_ms;
    coup(60000);  // a new game or a new period: the clock rose, nothing learnt
    EXPECT_EQ(etat_horloge.surcout_coup_ms, appris);
    for (int i = 0; i < 30; i++) coup(2000 + 19 * i);  // moves that cost nothing more
    EXPECT_LT(etat_horloge.surcout_coup_ms, 10);  // back to a few milliseconds
    etat_horloge = depart;
}

// ---------------------------------------------------------------------------
// Stop rules

struct Scenario {
    const char* nom;
    std::int64_t ecoule_ms;
    PointArret point;
    int fixe, ponder, profondeur, premier, echec_bas, score, reference;
    bool attendu;
    std::int64_t absolue_ms = 6000;
};

// L = 1000 ms, A = 6000 ms unless a case says otherwise; N a node poll, R before a root move.
constexpr PointArret N = PointArret::NOEUD, R = PointArret::RACINE;
const Scenario scenarios[] = {
    {"before L", 900, R, 0, 0, 5, 0, 0, 10, 10, 0},
    {"ponder never stops", 100000, R, 0, 1, 5, 0, 0, 10, 10, 0},
    {"first iteration completes", 100000, R, 0, 0, 1, 0, 0, 10, 10, 0},
    {"fixed time stops at L", 1000, N, 1, 0, 5, 0, 0, 10, 10, 1},
    {"steady score, node poll, past L", 1500, N, 0, 0, 5, 0, 0, 10, 10, 0},
    {"steady score, before a root move, past L", 1500, R, 0, 0, 5, 0, 0, 10, 10, 1},
    {"steady score, past 2L", 2100, N, 0, 0, 5, 0, 0, 10, 10, 1},
    {"first root move, past L", 1100, N, 0, 0, 5, 1, 0, 10, 10, 1},
    {"score fell by 30, past L", 1500, R, 0, 0, 5, 0, 0, -20, 10, 0},
    {"score fell by 30, past 2L, root", 2100, R, 0, 0, 5, 0, 0, -20, 10, 1},
    {"score fell by 30, past 2L, node", 2100, N, 0, 0, 5, 0, 0, -20, 10, 0},
    {"fell by 100, past 2L", 2100, R, 0, 0, 5, 0, 0, -90, 10, 0},
    {"fell by 100, at 5L", 5000, N, 0, 0, 5, 0, 0, -90, 10, 1},
    {"failed low, past 2L", 3000, R, 0, 0, 5, 1, 1, 10, 10, 0},
    {"past A", 6100, N, 0, 0, 5, 0, 1, -90, 10, 1},
    // A under 5L: the absolute limit alone stops a search that fails low.
    {"failed low, past A = 3L", 3100, N, 0, 0, 5, 0, 1, -90, 10, 1, 3000},
    {"failed low, short of A = 3L", 2900, N, 0, 0, 5, 0, 1, -90, 10, 0, 3000},
};

TEST(ArretSurLeTemps, SuitLesReglesDArret) {
    demarre_une_fois();
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.nom);
        recherche_moteur.limites_temps.limite_ms = 1000;
        recherche_moteur.limites_temps.limite_absolue_ms = s.absolue_ms;
        recherche_moteur.limites_temps.temps_fixe = s.fixe;
        recherche_moteur.mode_ponder = s.ponder;
        fil.racine.iteration = s.profondeur;
        fil.racine.premier_coup_racine = s.premier;
        fil.racine.echec_bas_racine = s.echec_bas;
        fil.rech.score_racine = s.score;
        fil.racine.score_reference = s.reference;
        recule_horloge(s.ecoule_ms);
        EXPECT_EQ(temps_depasse(fil, s.point), s.attendu);
    }
    recherche_moteur.mode_ponder = 0;
    fil.racine.premier_coup_racine = fil.racine.echec_bas_racine = 0;
}

}  // namespace
