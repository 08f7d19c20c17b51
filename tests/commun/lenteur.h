#pragma once
// How many times slower than the optimised build this test program runs: a wall-clock
// bound of a test is written for the optimised build and multiplied by it, so that the
// sanitizer and debug builds (and their CI machines) do not fail on time alone, while a
// hang still fails.
#include <chrono>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVOR_TEST_SOUS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVOR_TEST_SOUS_SANITIZER 1
#endif

#if defined(TALVOR_TEST_SOUS_SANITIZER)
constexpr int LENTEUR_BUILD = 10;  // the soak's measure: ThreadSanitizer on a loaded two-core machine
#elif !defined(NDEBUG)
constexpr int LENTEUR_BUILD = 4;
#else
constexpr int LENTEUR_BUILD = 1;
#endif

// A bound of `ms` milliseconds in the optimised build, in this build.
constexpr std::chrono::milliseconds delai_build(int ms) { return std::chrono::milliseconds(ms * LENTEUR_BUILD); }
