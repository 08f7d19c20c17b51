#pragma once
// The check of a Syzygy table file before the probing code may open it. The probing
// code trusts every offset and count of a file: a file cut short, a damaged header or
// index would make it read outside the file. So the header is parsed here the way
// the probing code will parse it, every count bounded, the sizes it implies must
// give the file's own size, and the index and block-size tables must point inside.
// What is not checked: the compressed bits inside the blocks (a flipped bit there
// gives a wrong value, as in any engine; the published checksums find such files).
#include <cstddef>
#include <cstdint>
#include <string>

// Material of a table name ("KQvKR"): counts by colour and type (index 1 pawn .. 6
// king, as board/types.h). False for a name that is no table of 3 to 7 men.
struct MaterielSyzygy {
    int comptes[2][7] = {};
    int hommes = 0;
};
bool materiel_nom_syzygy(const std::string& nom, MaterielSyzygy& m);

// Checks the bytes of a file named `nom` (without suffix), WDL or DTZ.
bool contenu_syzygy_sain(const std::string& nom, bool dtz, const std::uint8_t* octets, std::size_t taille);

// Where the compressed blocks of a sound file begin: the bytes before are all checked
// (0 for a file that is not sound).
std::size_t debut_blocs_syzygy(const std::string& nom, bool dtz, const std::uint8_t* octets, std::size_t taille);

// The same on a file on disk, reading only what comes before the blocks.
bool fichier_syzygy_sain(const std::string& chemin, const std::string& nom, bool dtz);
