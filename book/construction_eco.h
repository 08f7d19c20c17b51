#pragma once
// Building the classification files "eco.bib" and "eco.txt" from public opening lists:
// Scid's "scid.eco" (and its translations, Latin-1) and pgn-extract's "eco.pgn".
//
// Each entry becomes three lines of "eco.txt": the ECO code, the opening and the variation.
// Names are split so: pgn-extract gives the opening in its Opening tag and the variation in
// Variation (", " and SubVariation appended when there is one). A Scid name is split at its
// first ':' ("Sicilian: Najdorf, 6.a4" gives "Sicilian" and "Najdorf, 6.a4"); a name without
// ':' at its first ',' outside parentheses (the French list: "attaque Grob, gambit Fritz"
// gives "attaque Grob" and "gambit Fritz"); a name with neither is all opening, and the
// variation line is empty. When several entries reach the same position the first one
// in the file names it.
#include <cstdio>
#include <string>
#include <vector>

struct PositionRecherche;

struct EntreeEco {
    std::string code, ouverture, variation;  // Latin-1 text
    std::vector<std::string> coups;           // SAN, from the start position
    long ligne = 0;
};

struct BilanEco {
    std::size_t entrees = 0;      // read from the file
    std::size_t illisibles = 0;   // a move that is not legal: left out
    std::size_t doublons = 0;     // a position already named by an earlier entry
    std::size_t ecrites = 0;      // records of "eco.bib"
};

void separe_nom(const std::string& nom, std::string& ouverture, std::string& variation);
// Reads either format (a file with PGN tags is taken as pgn-extract's). False when the
// file cannot be read.
bool lit_fichier_eco(PositionRecherche& pos, const char* chemin, std::vector<EntreeEco>& entrees, std::FILE* messages);
// Writes "eco.bib" and "eco.txt" into `repertoire`; text in UTF-8 when `utf8`, else in
// Latin-1, which is what the RTF reports expect.
bool construit_eco(PositionRecherche& pos, const char* chemin, const char* repertoire, bool utf8, BilanEco& bilan,
                   std::FILE* messages);
// Latin-1 text as UTF-8; text that is already valid UTF-8 is left as it is.
std::string vers_utf8(const std::string& texte);
