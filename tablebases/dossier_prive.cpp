/*
 * Makes a private folder in the system's temporary directory, empties it and places files in it by
 * name. Its path lives in chemin, which cree fills only on success and efface clears after
 * removing the folder and its contents.
 */
#include "tablebases/dossier_prive.h"

#include <random>
#include <system_error>

bool DossierPrive::cree() {
    efface();
    std::error_code erreur;
    const std::filesystem::path temporaire = std::filesystem::temp_directory_path(erreur);
    if (erreur) return false;
    std::random_device alea;
    // A random name is drawn up to eight times. create_directory returns false on a name that
    // already exists, so the loop draws again.
    for (int essai = 0; essai < 8 && chemin.empty(); essai++) {
        const std::filesystem::path d = temporaire / (prefixe + std::to_string(alea()));
        if (std::filesystem::create_directory(d, erreur)) chemin = d;
    }
    return !chemin.empty();
}

void DossierPrive::efface() {
    std::error_code erreur;
    if (!chemin.empty()) std::filesystem::remove_all(chemin, erreur);
    chemin.clear();
}

bool DossierPrive::lie(const std::filesystem::path& source, const std::string& nom) const {
    const std::filesystem::path lien = chemin / nom;
    std::error_code erreur;
    std::filesystem::create_symlink(source, lien, erreur);
    if (!erreur) return true;
    // The error is cleared before each fallback, so the hard link and the copy are judged only by
    // their own result.
    erreur.clear();
    std::filesystem::create_hard_link(source, lien, erreur);
    if (!erreur) return true;
    erreur.clear();
    return std::filesystem::copy_file(source, lien, erreur) && !erreur;
}
