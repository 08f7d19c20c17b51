#pragma once
// UCI options: the announcements sent after "uci" and the parsing of "setoption".
// The option variables live with the subsystem that reads them; this file only sets
// them and calls their owners' routines.

#include <cstdint>

// The Hash size that "uci" announces as the default, and that start-up gives the tables.
constexpr std::int64_t OCTETS_HASH_DEFAUT = std::int64_t(1) << 20;

// OwnBook: the book is wanted (also read by BookDirectory, which reopens it).
extern int option_bibliotheque;

// The "option name ..." lines of the "uci" reply, in their order.
void annonce_options();

// Everything after the word "setoption" on its line: "name", the option name up to the
// word "value" (compared without regard to case), and the value, the rest of the line
// with its inner blanks; then applies it. A missing value is an empty one.
void traite_setoption(const char* reste);

// What the announcements promise before any "setoption": the book of the book
// directory in use, as if OwnBook had been set (start-up calls it).
void ouvre_livre_par_defaut();
