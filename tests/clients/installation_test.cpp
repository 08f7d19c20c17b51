// "cmake --install" puts the engine, the tools and the opening names where a GUI and a
// person find them, and the installed programs work from there.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include "tests/commun/processus.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../uci/moteur.h"

namespace {

bool existe(const std::string& chemin) {
    struct stat st {};
    return stat(chemin.c_str(), &st) == 0 && st.st_size > 0;
}

std::string sortie_de(const std::string& commande) { return sortie_commande(commande); }

}  // namespace

TEST(Installation, InstallsEngineToolsAndOpeningNames) {
    std::string prefixe = std::string(TALVOR_BINARY_DIR) + "/essai_installation";
    ASSERT_EQ(std::system(("rm -rf '" + prefixe + "'").c_str()), 0);
    std::string commande = "cmake --install '" + std::string(TALVOR_BINARY_DIR) + "' --prefix '" + prefixe +
                           "' > '" + prefixe + ".log' 2>&1";
    ASSERT_EQ(std::system(commande.c_str()), 0) << "cmake --install failed";
    EXPECT_TRUE(existe(prefixe + "/bin/talvor"));
    EXPECT_TRUE(existe(prefixe + "/bin/talvor-tools"));
    EXPECT_TRUE(existe(prefixe + "/share/doc/talvor/README.md"));
    EXPECT_TRUE(existe(prefixe + "/share/doc/talvor/LICENSE"));
    EXPECT_TRUE(existe(prefixe + "/share/man/man6/talvor.6.gz"));
    EXPECT_TRUE(existe(prefixe + "/share/man/man6/talvor-tools.6.gz"));

    // The installed engine answers a GUI.
    Moteur m({prefixe + "/bin/talvor"}, prefixe);
    m.envoie("uci\nisready\n");
    EXPECT_FALSE(m.jusqua("uciok").empty());
    EXPECT_EQ(m.ligne(), "readyok");
    m.envoie("quit\n");
    EXPECT_EQ(m.attend_fin(), 0);

    if (!existe("/usr/share/scid/data/scid.eco") && !existe("/usr/share/pgn-extract/eco.pgn"))
        MANQUE("no opening list on this machine (scid-data or pgn-extract)");
    std::string donnees = prefixe + "/share/talvor";
    ASSERT_TRUE(existe(donnees + "/eco.bib"));
    ASSERT_TRUE(existe(donnees + "/eco.txt"));
    // The Ruy Lopez is named by every public opening list.
    std::string nom = sortie_de("'" + prefixe + "/bin/talvor-tools' eco classify --dir '" + donnees +
                                "' e4 e5 Nf3 Nc6 Bb5");
    EXPECT_NE(nom.find("C60"), std::string::npos) << nom;
}
