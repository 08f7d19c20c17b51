/*
 * Offers the book tests a one-time board table setup, scratch directories that are deleted when
 * the test program exits, whole-file write and read helpers, paths to the tool binary and the
 * fixture folder, and an existence check.
 */
#pragma once
// Helpers shared by the book tests: board tables, scratch directories, files, commands.
#include "tests/commun/tables.h"
#include "tests/commun/processus.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "board/bitboards.h"
#include "board/cles.h"

// The flag is raised before construit_tables runs, so every later call returns at once; each test
// calls this before it touches a position.
inline void prepare_tables() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    construit_tables();
}

// A fresh directory under the build tree, removed when the test program ends.
inline std::string repertoire_temporaire(const std::string& nom) {
    static std::vector<std::string> crees;
    static bool nettoyage = false;
    if (!nettoyage) {
        nettoyage = true;
        // Registered once, after crees is constructed, so the handler runs before crees is
        // destroyed; the error_code overload keeps remove_all from throwing during exit.
        std::atexit([] {
            std::error_code e;
            for (const auto& d : crees) std::filesystem::remove_all(d, e);
        });
    }
    // mkdtemp overwrites the six X characters in place with a unique suffix, which is why the
    // string's writable buffer is passed rather than a copy.
    std::string modele = std::string(TALVOR_BINARY_DIR) + "/tmp-book-" + nom + "-XXXXXX";
    char* r = mkdtemp(modele.data());
    // An empty string means the directory could not be made; callers test for it with empty().
    if (!r) return std::string();
    crees.push_back(r);
    return r;
}

// If the file cannot be opened, nothing is written and nothing is reported.
inline void ecrit_fichier(const std::string& chemin, const std::string& contenu) {
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return;
    std::fwrite(contenu.data(), 1, contenu.size(), f);
    std::fclose(f);
}

inline std::string lit_fichier(const std::string& chemin) {
    std::string r;
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return r;
    char bloc[65536];
    // Reads 64 KiB blocks until fread returns 0; a missing file and an empty file both give "".
    for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, f)) > 0;) r.append(bloc, n);
    std::fclose(f);
    return r;
}


inline std::string outil() { return std::string(TALVOR_BINARY_DIR) + "/talvor-tools"; }
inline std::string donnees(const std::string& nom) {
    return std::string(TALVOR_SOURCE_DIR) + "/tests/book/donnees/" + nom;
}
// F_OK asks only whether the path exists, not whether it can be read or run.
inline bool existe(const std::string& chemin) { return access(chemin.c_str(), F_OK) == 0; }
