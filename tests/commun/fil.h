#pragma once
// The search thread's state the tests work on: the engine's main thread's own, the one
// the interpreter searches with, so that a test can read what a "go" left there. Each
// test starts from a fresh one (a listener renews it before every test).
#include <gtest/gtest.h>

#include "search/fil.h"
#include "uci/demarrage.h"

inline Fil& fil = fil_moteur();

namespace fil_de_test {
struct Renouvelle : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { renouvelle_fil_moteur(); }
};
inline const bool installe = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Renouvelle);
    return true;
}();
}  // namespace fil_de_test
