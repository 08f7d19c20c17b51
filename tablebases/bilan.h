#pragma once
// What a tablebase set-up found, for the front end to tell the interface: the set-up
// writes nothing itself, so its findings can be said however the caller speaks (info
// strings for the engine, plain lines for the tools) or kept quiet.
#include <string>
#include <vector>

enum class FamilleTables { GAVIOTA, SYZYGY };

enum class GenreConstat {
    SANS_LECTEUR,               // this build reads no tables; objet: the path given
    PAS_DE_DOSSIER_TEMPORAIRE,  // no private folder could be made: every table left out
    DOSSIER_INTROUVABLE,        // objet: a folder of the path that is not one
    TABLE_ILLISIBLE,            // objet: a file that failed its check, left out
    DTZ_ABSENTE,                // objet: a table's name whose moves are ranked by WDL only
    AUCUNE_TABLE,               // nothing taken up
    TABLES_PRISES,              // the counts of the bilan
};

struct Constat {
    GenreConstat genre;
    std::string objet;
};

struct BilanTables {
    explicit BilanTables(FamilleTables f) : famille(f) {}
    FamilleTables famille;
    int pieces_max = 0;  // men of the largest table taken up; 0 none
    int tables = 0;      // Syzygy: tables taken up,
    int dtz = 0;         // and of those, with their DTZ file
    std::vector<Constat> constats;  // in the order met
};
