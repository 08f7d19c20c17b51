#pragma once
// UCI options: the announcements sent after "uci" and the parsing of "setoption".
// The option variables live with the subsystem that reads them; this file only sets
// them and calls their owners' routines.

// OwnBook: the book is wanted (also read by BookDirectory, which reopens it).
extern int option_bibliotheque;

// The nine "option name ..." lines of the "uci" reply, in their order.
void annonce_options();

// Everything after the word "setoption": reads "name", the option name and, except for
// ClearHash, "value" and the value, and applies it.
void traite_setoption();
