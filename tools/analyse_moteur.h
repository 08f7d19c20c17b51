#pragma once
// The review's one door into the search: every call to the search made by
// "talvor-tools analyse" goes through here, so that a change of the search's interface
// is met in this file alone. Runs in the process, on the engine's own search, tables
// and threads.
#include "board/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReglagesMoteur {
    // The effort of each position: the first one given of these, movetime by default.
    std::int64_t movetime_ms = 0;
    int profondeur = 0;
    std::int64_t noeuds = 0;
    int fils = 1;
    int hash_mo = 64;
    std::string syzygy;  // a path of Syzygy tables, or empty
};

// What the search says of one position, from the side to move.
struct ResultatMoteur {
    bool sans_coup = false;  // no legal move: mated (en_echec) or stalemate
    bool en_echec = false;
    bool mat = false;        // valeur counts moves to mate (negative: the side to move is mated)
    int valeur = 0;          // centipawns, or moves to mate
    std::vector<Coup> pv;    // the best line, its first move first
    std::int64_t noeuds = 0;
    int profondeur = 0;
};

// Once, before any search: tables, threads, hash and tablebases. False with the reason
// when the tablebases given cannot be used.
bool prepare_moteur(const ReglagesMoteur& reglages, std::string& erreur);
// The effort alone, for a process whose engine is already set up (fuzzing); the
// search then reads no input and prints no line, as after prepare_moteur.
void regle_effort(const ReglagesMoteur& reglages);
// Between games: a new game's tables (nothing learnt from one game leaks into the next).
void nouvelle_partie_moteur();
// Searches the position after the first `k` plies of `coups` from `fen` (the start
// position when empty), castling as in Chess960 when `echecs960`. Prints nothing.
ResultatMoteur cherche_position_partie(const std::string& fen, const std::vector<Coup>& coups, int k,
                                       bool echecs960 = false);
// Safe in a signal handler: the search under way stops at its next poll.
void arrete_moteur();
// Whether the book has the position of the book key `cle` (the book's own keys, as the
// PGN reader gives them after each move).
bool position_du_livre(std::uint64_t cle);
