// Where the engine's files live: the working directory first, the installed files when
// it lacks one, the user's XDG folders when it takes no new file.
#include "platform/emplacements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string lit(const std::string& chemin) {
    std::string r;
    if (std::FILE* f = std::fopen(chemin.c_str(), "rb")) {
        char t[256];
        for (std::size_t n; (n = std::fread(t, 1, sizeof t, f)) > 0;) r.append(t, n);
        std::fclose(f);
    }
    return r;
}

void ecrit(const std::string& chemin, const std::string& texte) {
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    ASSERT_NE(f, nullptr) << chemin;
    std::fputs(texte.c_str(), f);
    std::fclose(f);
}

// A scratch folder as the working directory, a system folder and a home of our own, and
// the environment and the system folder put back afterwards.
class Emplacements : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = TALVOR_BINARY_DIR "/tmp-emplacements-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        racine = modele;
        travail = racine + "/travail";
        systeme = racine + "/systeme";
        maison = racine + "/maison";
        for (const std::string& d : {travail, systeme, maison}) fs::create_directory(d);
        char t[4096];
        ancien = getcwd(t, sizeof t) ? t : ".";
        ASSERT_EQ(chdir(travail.c_str()), 0);
        systeme_avant = repertoire_systeme;
        repertoire_systeme = systeme;
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const char* valeur = std::getenv(v);
            environnement.emplace_back(v, valeur ? std::optional<std::string>(valeur) : std::nullopt);
        }
        setenv("HOME", maison.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
    }
    void TearDown() override {
        EXPECT_EQ(chdir(ancien.c_str()), 0);
        repertoire_systeme = systeme_avant;
        for (const auto& [v, valeur] : environnement)
            valeur ? setenv(v.c_str(), valeur->c_str(), 1) : unsetenv(v.c_str());
        std::error_code e;
        fs::remove_all(racine, e);
    }
    // The working directory becomes one where no file can be made, even by root: a
    // folder removed while the process stands in it.
    void travail_sans_ecriture() {
        const std::string perdu = racine + "/perdu";
        fs::create_directory(perdu);
        ASSERT_EQ(chdir(perdu.c_str()), 0);
        fs::remove(perdu);
    }

    std::string racine, travail, systeme, maison, ancien, systeme_avant;
    std::vector<std::pair<std::string, std::optional<std::string>>> environnement;
};

TEST_F(Emplacements, ReadsTheWorkingDirectorysFileFirstThenTheInstalledOne) {
    struct Cas {
        bool ici, installe, systeme_connu;
        std::string attendu;  // "nom", or "systeme" for the installed file
    };
    const Cas cas[] = {
        {true, true, true, "nom"},       // both: the working directory's, as always
        {false, true, true, "systeme"},  // only installed
        {true, false, true, "nom"},
        {false, false, true, "nom"},     // nowhere: the plain name, whose opening fails
        {false, true, false, "nom"},     // a build without a system folder never looks
    };
    for (const Cas& k : cas) {
        fs::remove("eco.bib");
        fs::remove(systeme + "/eco.bib");
        if (k.ici) ecrit("eco.bib", "ici");
        if (k.installe) ecrit(systeme + "/eco.bib", "installe");
        repertoire_systeme = k.systeme_connu ? systeme : "";
        const std::string attendu = k.attendu == "nom" ? "eco.bib" : systeme + "/eco.bib";
        EXPECT_EQ(chemin_lecture("eco.bib"), attendu) << k.ici << k.installe << k.systeme_connu;
    }
}

TEST_F(Emplacements, UserFoldersFollowXdgAndIgnoreRelativePaths) {
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::journal), maison + "/.local/state/talvor");
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::document), maison + "/.local/share/talvor");
    setenv("XDG_STATE_HOME", (racine + "/etat").c_str(), 1);
    setenv("XDG_DATA_HOME", (racine + "/donnees").c_str(), 1);
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::journal), racine + "/etat/talvor");
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::document), racine + "/donnees/talvor");
    // The XDG rules: a relative path is invalid and ignored, as is an empty one.
    setenv("XDG_STATE_HOME", "relatif/etat", 1);
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::journal), maison + "/.local/state/talvor");
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::document), maison + "/.local/share/talvor");
    unsetenv("HOME");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(repertoire_utilisateur(GenreFichier::journal), "");
}

TEST_F(Emplacements, WritesInTheWorkingDirectoryWhenItCan) {
    std::string chemin;
    std::FILE* f = ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal, &chemin);
    ASSERT_NE(f, nullptr);
    std::fputs("ligne\n", f);
    std::fclose(f);
    EXPECT_EQ(chemin, "Talvor.log");
    EXPECT_EQ(lit(travail + "/Talvor.log"), "ligne\n");
    EXPECT_FALSE(fs::exists(maison + "/.local"));  // nothing made in the user's folders
}

TEST_F(Emplacements, WritesInTheUsersFolderWhenTheWorkingDirectoryTakesNoFile) {
    travail_sans_ecriture();
    const std::string etat = racine + "/etat/plus/bas";  // folders missing on the way
    setenv("XDG_STATE_HOME", etat.c_str(), 1);
    for (const char* texte : {"un\n", "deux\n"}) {  // the second run appends
        std::string chemin;
        std::FILE* f = ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal, &chemin);
        ASSERT_NE(f, nullptr);
        std::fputs(texte, f);
        std::fclose(f);
        EXPECT_EQ(chemin, etat + "/talvor/Talvor.log");
    }
    EXPECT_EQ(lit(etat + "/talvor/Talvor.log"), "un\ndeux\n");
    // The folder it made is the user's alone, as the XDG rules ask.
    struct stat st {};
    ASSERT_EQ(stat((etat + "/talvor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Documents go to the data folder, by default under HOME.
    std::string chemin;
    std::FILE* f = ouvre_ecriture("Position.txt", "a+b", GenreFichier::document, &chemin);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(chemin, maison + "/.local/share/talvor/Position.txt");
}

TEST_F(Emplacements, NoWhereToWriteGivesNull) {
    travail_sans_ecriture();
    unsetenv("HOME");
    EXPECT_EQ(ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal), nullptr);
    // A user folder that cannot be made (a file stands in its way): null too.
    ecrit(maison + "/.local", "pas un dossier");
    setenv("HOME", maison.c_str(), 1);
    EXPECT_EQ(ouvre_ecriture("Talvor.log", "a+", GenreFichier::journal), nullptr);
}

}  // namespace
