#pragma once
// A private folder of links to the table files that passed their checks. The probing
// libraries open every file of a name they know in the folder they are given, and a
// damaged one can bring them down at once, so they are shown only such a folder.
#include <filesystem>
#include <string>

struct DossierPrive {
    const char* prefixe;           // of the folder's name in the temporary directory
    std::filesystem::path chemin;  // empty while there is none

    ~DossierPrive() { efface(); }  // the tables' folders live as long as the process
    // A fresh empty folder in place of the last one. False when none can be made.
    bool cree();
    void efface();
    // `source` seen in the folder as `nom`: a link where the system allows one, else a
    // hard link, else a copy (Windows without the right to make links).
    bool lie(const std::filesystem::path& source, const std::string& nom) const;
};
