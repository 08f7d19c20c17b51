#pragma once
// One UCI line (or any text meant for the interface): a formatted write to
// standard output followed by a flush. Every subsystem may print through it.
#include <cstdio>

#if defined(__GNUC__)
#define TALVOR_FORMAT(a, b) __attribute__((format(printf, a, b)))
#else
#define TALVOR_FORMAT(a, b)
#endif

void ecrit_interface(const char* format, ...) TALVOR_FORMAT(1, 2);
