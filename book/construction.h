#pragma once
// Building the book files from games: every position of every game up to a ply limit,
// keyed with cle_complete, with the results and ratings of the games that reached it.
// Memory stays bounded: positions gather in a fixed buffer that is sorted, merged and
// spilled to run files beside the output, and the runs are merged at the end.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PositionRecherche;

struct OptionsConstruction {
    int max_demi_coups = 30;           // positions after plies 1 .. this
    std::uint32_t min_parties = 1;     // positions reached by fewer games are left out
    int min_elo = 0;                   // skip a game unless both players are rated this or more
    std::size_t memoire_octets = std::size_t(512) << 20;  // the position buffer
    std::size_t max_runs = 128;        // run files kept at once; more are merged into one
    bool progres = true;               // progress lines on standard error
};

struct BilanConstruction {
    std::uint64_t parties_lues = 0;     // games met in the input
    std::uint64_t parties_gardees = 0;  // games whose positions went into the book
    std::uint64_t illisibles = 0;       // skipped: could not be read
    std::uint64_t sans_resultat = 0;    // skipped: "*" or no result
    std::uint64_t sous_elo = 0;         // skipped: a rating below the minimum
    std::uint64_t autre_depart = 0;     // skipped: started from another position (FEN)
    std::uint64_t positions = 0;        // positions counted, repeats included
    std::uint64_t cles_ecrites = 0;     // records in the files
    std::uint64_t cles_ecartees = 0;    // distinct positions below the minimum of games
    std::uint64_t fichiers_temporaires = 0;
    std::uint64_t octets_lus = 0;
    double secondes = 0;
};

// Writes "Talvor.bib" and "Encyclopedie.bib" into `repertoire`. Reports unreadable
// games on `messages` (when not null). False when an input or output file fails.
bool construit_livre(PositionRecherche& pos, const char* repertoire, const std::vector<std::string>& fichiers_pgn,
                     const OptionsConstruction& options, BilanConstruction& bilan, std::FILE* messages);
