// A minute of the soak test of the command reader (tests/longues/soak_uci.py runs it for
// ten): random malformed and cut lines, binary bytes, long words and valid commands, each
// batch followed by "isready", which must be answered in time, with no crash.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <cstdio>
#include <string>

#include "tests/commun/lenteur.h"
#include "tests/commun/processus.h"

// "isready" is given a second, times the build's slowness: the sanitizers slow the
// search tenfold, and with it the polls that serve it; on a loaded two-core machine
// ThreadSanitizer once took over 3 s (a hang still fails, and the soak script then shows
// the threads' stacks).
TEST(Soak, AMinuteOfMalformedInputAndIsreadyAlwaysAnswered) {
    int statut = -1;
    const std::string sortie = sortie_commande(
        std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/longues/soak_uci.py' --engine '" + TALVOR_BINARY_DIR +
            "/talvor' --seconds 60 --timeout " + std::to_string(LENTEUR_BUILD) + " 2>&1",
        &statut);
    if (statut == 127) MANQUE("python3 is needed");
    EXPECT_EQ(statut, 0) << sortie;
    EXPECT_NE(sortie.find("soak passed"), std::string::npos) << sortie;
    const auto bilan = sortie.find("batches ");
    if (bilan != std::string::npos) std::printf("%s", sortie.substr(bilan).c_str());
}
