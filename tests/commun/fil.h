#pragma once
// The search the tests work on: the engine's own (its search object and main thread's
// state, uci/etat_moteur.h), the one the interpreter searches with, so that a test can read
// what a "go" left there. Each test starts from a fresh main thread's state (a listener
// renews it before every test); the search object keeps what a test set in it unless
// the test sets it again.
#include <gtest/gtest.h>

#include "search/fil.h"
#include "search/recherche_partagee.h"
#include "uci/demarrage.h"
#include "uci/etat_moteur.h"

inline Recherche& recherche_moteur = etat_moteur().recherche;
inline Fil& fil = etat_moteur().fil;

namespace fil_de_test {
struct Renouvelle : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { renouvelle_moteur(); }
};
inline const bool installe = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Renouvelle);
    return true;
}();
}  // namespace fil_de_test
