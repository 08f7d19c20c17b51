#pragma once
// What a test needs from outside the repository: the shared test data (perft, mates,
// openings), found beside the checkout as ../shared/testdata and read in place, and the
// Debian programs and files the tests use as oracles. A person's clone without them
// skips those tests and says what is missing; in CI (CI=true), where everything is
// installed, a missing one fails the test, so that a green run has really run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline std::string chemin_donnees(const char* nom) {
    return std::string(TALVOR_SOURCE_DIR "/../shared/testdata/") + nom;
}

inline bool en_integration_continue() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Ends the test for want of `quoi`: a skip that says so, or a failure in CI.
#define MANQUE(quoi)                                                                               \
    do {                                                                                           \
        if (en_integration_continue()) FAIL() << (quoi) << " (CI=true: the tests must all run)";   \
        GTEST_SKIP() << (quoi);                                                                    \
    } while (0)

// Ends the test when the shared data file `nom` cannot be read.
#define EXIGE_DONNEES(nom)                                                                         \
    do {                                                                                           \
        if (!std::ifstream(chemin_donnees(nom)))                                                   \
            MANQUE(chemin_donnees(nom) + " not found: the shared test data belongs beside the checkout"); \
    } while (0)
