/*
 * Chooses the paths of the engine's files. A read takes the working directory's file, else the
 * system folder's. A write tries the working directory, then a per-user folder named by the
 * environment, made level by level when missing. Readability is tested only by opening the file in
 * binary read mode and closing it.
 */
#include "platform/emplacements.h"

#include "platform/plateforme.h"

#include <cstdlib>

#ifndef TALVOR_REPERTOIRE_SYSTEME
// Empty unless the build defines it, and chemin_lecture then never looks past the working
// directory.
#define TALVOR_REPERTOIRE_SYSTEME ""
#endif

std::string repertoire_systeme = TALVOR_REPERTOIRE_SYSTEME;

namespace {

bool lisible(const std::string& chemin) {
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// An absolute path from the environment, or "": the XDG rules ignore relative ones.
std::string variable_absolue(const char* nom) {
    const char* v = std::getenv(nom);
    if (!v || !v[0]) return "";
#ifdef _WIN32
    return v;
#else
    // Off Windows only a value starting with '/' counts; on Windows any non-empty one does.
    return v[0] == '/' ? v : "";
#endif
}

}  // namespace

std::string repertoire_utilisateur(GenreFichier genre) {
#ifdef _WIN32
    (void)genre;
    const std::string base = variable_absolue("LOCALAPPDATA");
    return base.empty() ? "" : base + "\\Talvor";
#else
    const bool journal = genre == GenreFichier::journal;
    std::string base = variable_absolue(journal ? "XDG_STATE_HOME" : "XDG_DATA_HOME");
    if (base.empty()) {
        const std::string maison = variable_absolue("HOME");
        if (maison.empty()) return "";
        // For example HOME=/home/x with no XDG_STATE_HOME gives /home/x/.local/state/talvor for
        // the log.
        base = maison + (journal ? "/.local/state" : "/.local/share");
    }
    return base + "/talvor";
#endif
}

std::string chemin_lecture(const char* nom) {
    if (lisible(nom) || repertoire_systeme.empty()) return nom;
    std::string systeme = repertoire_systeme + '/' + nom;
    return lisible(systeme) ? systeme : nom;
}

std::FILE* ouvre_ecriture(const char* nom, const char* mode, GenreFichier genre, std::string* chemin) {
    // The working directory first, so that a session there finds its files where it
    // always did.
    if (std::FILE* f = std::fopen(nom, mode)) {
        if (chemin) *chemin = nom;
        return f;
    }
    const std::string dossier = repertoire_utilisateur(genre);
    // No usable variable, or a folder that cannot be made, ends the attempt with null.
    if (dossier.empty() || !cree_repertoires(dossier)) return nullptr;
    const std::string ailleurs = dossier + '/' + nom;
    std::FILE* f = std::fopen(ailleurs.c_str(), mode);
    if (f && chemin) *chemin = ailleurs;
    return f;
}

bool cree_repertoires(const std::string& chemin) {
    if (chemin.empty()) return false;
    // Each level from the top down; a level that exists already is fine.
    for (std::size_t i = 1; i <= chemin.size(); i++) {
        // i runs up to the size itself, so the full path is made last: for "/a/b" it makes "/a",
        // then "/a/b". Failures are ignored, and the final check decides.
        if (i < chemin.size() && !est_separateur(chemin[i])) continue;
        cree_repertoire(chemin.substr(0, i).c_str());
    }
    return est_repertoire(chemin.c_str());
}
