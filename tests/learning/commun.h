#pragma once
// Shared set-up of the learning tests: a game record built from moves, and a
// fresh working directory per test, since the reports are written there.
#include "tests/commun/position.h"
#include "tests/commun/tables.h"
#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/classification.h"
#include "tests/commun/fil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The game as the go handler sees it: a start position (FEN or the standard one),
// the moves played, the program on the side to move, the search position loaded.
inline void prepare_partie(const std::string& fen, const std::vector<std::string>& coups) {
    initialise_plateau();
    if (fen.empty())
        init_echiquier(&partie, position_depart, BLANC);
    else
        pose_fen(fen.c_str());
    for (const std::string& c : coups) joue_coup_texte(fil.pos, &partie, c.c_str());
    fixe_trait(&partie, partie.courante.trait);
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
}

inline std::string lit_fichier(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string fixture(const char* nom) {
    return lit_fichier(std::filesystem::path(TALVOR_SOURCE_DIR) / "tests/learning/fixtures" / nom);
}

// The date of an entry changes with the clock; fixtures hold this line instead.
inline std::string date_neutre(const std::string& texte) {
    static const std::regex date(R"(Date : \d\d:\d\d \d\d/\d\d/\d{4}\\par\n)");
    return std::regex_replace(texte, date, "Date : HH:MM JJ/MM/AAAA\\par\n");
}

// Each test writes its reports into a directory of its own, removed afterwards.
class RepertoireTemporaire {
public:
    RepertoireTemporaire() {
        ancien_ = std::filesystem::current_path();
        std::string modele = (std::filesystem::temp_directory_path() / "talvor-learning-XXXXXX").string();
        chemin_ = mkdtemp(modele.data());
        std::filesystem::current_path(chemin_);
    }
    ~RepertoireTemporaire() {
        std::filesystem::current_path(ancien_);
        std::error_code ignore;
        std::filesystem::remove_all(chemin_, ignore);
    }
    const std::filesystem::path& chemin() const { return chemin_; }
    bool contient(const char* nom) const { return std::filesystem::exists(chemin_ / nom); }
    std::string contenu(const char* nom) const { return lit_fichier(chemin_ / nom); }

private:
    std::filesystem::path ancien_, chemin_;
};

inline int occurrences(const std::string& texte, const std::string& motif) {
    int n = 0;
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) n++;
    return n;
}

// The user's data folder, where a report goes when the working directory takes none.
// Tests point it at a folder of their own, or at none (no home at all), never at the
// real home; the environment is put back afterwards.
class DossierUtilisateur {
public:
    DossierUtilisateur() {
        for (const char* v : {"HOME", "XDG_DATA_HOME"})
            if (const char* valeur = std::getenv(v)) avant_[v] = valeur;
    }
    ~DossierUtilisateur() {
        for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
            auto it = avant_.find(v);
            if (it != avant_.end()) setenv(v, it->second.c_str(), 1); else unsetenv(v);
        }
    }
    void vers(const std::filesystem::path& donnees) { setenv("XDG_DATA_HOME", donnees.c_str(), 1); }
    void aucun() {
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
    }

private:
    std::map<std::string, std::string> avant_;
};
