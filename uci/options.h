#pragma once
// UCI options: one table (options.cpp) gives each option's name, type, default, range
// and what setting it does; the announcements sent after "uci", the parsing of
// "setoption" and the values held to their range all come from it. The option
// variables live with the subsystem that reads them, initialised from the named
// defaults that the table announces; this file only sets them and calls their owners'
// routines.

#include <cstdint>

struct BilanTables;

// The Hash size, in megabytes, that "uci" announces as the default and that start-up
// gives the tables.
constexpr int HASH_MO_DEFAUT = 1;
constexpr std::int64_t OCTETS_HASH_DEFAUT = std::int64_t(HASH_MO_DEFAUT) << 20;

// OwnBook: the book is wanted (also read by BookDirectory, which reopens it).
extern int option_bibliotheque;

// The "option name ..." lines of the "uci" reply, in their order.
void annonce_options();

// Everything after the word "setoption" on its line: "name", the option name up to the
// word "value" (compared without regard to case), and the value, the rest of the line
// with its inner blanks; then applies it. A missing value is an empty one.
void traite_setoption(const char* reste);

// What the announcements promise before any "setoption": the book of the book
// directory in use, as if OwnBook had been set to its default (start-up calls it).
void ouvre_livre_par_defaut();

// What a tablebase set-up found, told to the interface as info strings.
void dit_bilan_tables(const BilanTables& bilan);
