// A minute of the soak test of the command reader (tests/longues/soak_uci.py runs it for
// ten): random malformed and cut lines, binary bytes, long words and valid commands, each
// batch followed by "isready", which must be answered in time, with no crash.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <cstdio>
#include <string>

#include "tests/commun/processus.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVOR_SOUS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVOR_SOUS_SANITIZER 1
#endif

#ifdef TALVOR_SOUS_SANITIZER
// The sanitizers slow the search tenfold, and with it the polls that serve "isready";
// on a loaded two-core machine ThreadSanitizer once took over 3 s (a hang still fails,
// and the soak script then shows the threads' stacks).
constexpr const char* DELAI = "10";
#else
constexpr const char* DELAI = "1";
#endif

}  // namespace

TEST(Soak, AMinuteOfMalformedInputAndIsreadyAlwaysAnswered) {
    int statut = -1;
    const std::string sortie = sortie_commande(std::string("python3 '") + TALVOR_SOURCE_DIR +
                                                   "/tests/longues/soak_uci.py' --engine '" + TALVOR_BINARY_DIR +
                                                   "/talvor' --seconds 60 --timeout " + DELAI + " 2>&1",
                                               &statut);
    if (statut == 127) MANQUE("python3 is needed");
    EXPECT_EQ(statut, 0) << sortie;
    EXPECT_NE(sortie.find("soak passed"), std::string::npos) << sortie;
    const auto bilan = sortie.find("batches ");
    if (bilan != std::string::npos) std::printf("%s", sortie.substr(bilan).c_str());
}
