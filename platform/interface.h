#pragma once
// The interface's two directions. Out: one UCI line (or any text meant for the
// interface), a formatted write to standard output followed by a flush; every
// subsystem may print through it. In: whether a command waits, for the search's polls.
#include <cstdint>
#include <cstdio>

#if defined(__GNUC__)
#define TALVOR_FORMAT(a, b) __attribute__((format(printf, a, b)))
#else
#define TALVOR_FORMAT(a, b)
#endif

void ecrit_interface(const char* format, ...) TALVOR_FORMAT(1, 2);
// How many times ecrit_interface has written: whether anything came after a given line.
std::uint64_t lignes_ecrites();
// While on, ecrit_interface writes nothing: a tool that runs the search for itself (the
// game review) keeps its standard output for its own text.
void interface_muette(bool muette);
// The interface muted for the object's life.
struct SortieMuette {
    SortieMuette() { interface_muette(true); }
    ~SortieMuette() { interface_muette(false); }
    SortieMuette(const SortieMuette&) = delete;
    SortieMuette& operator=(const SortieMuette&) = delete;
};

// Non-zero when a command (or the end of input) is waiting on standard input.
int entree_en_attente();
