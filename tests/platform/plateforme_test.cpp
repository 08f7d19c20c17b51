#include "platform/plateforme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Plateforme, MapsAWholeFileReadOnly) {
    std::string chemin = std::string(TALVOR_BINARY_DIR) + "/projection_test.bin";
    FILE* f = std::fopen(chemin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Talvor", f);
    std::fclose(f);
    FichierProjete p = projette_fichier(chemin.c_str());
    ASSERT_NE(p.donnees, nullptr);
    EXPECT_EQ(p.taille, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.donnees), p.taille), "Talvor");
    libere_projection(p);
    EXPECT_EQ(p.donnees, nullptr);
    std::remove(chemin.c_str());
}

TEST(Plateforme, MissingFileMapsToNothing) {
    FichierProjete p = projette_fichier("/nonexistent/talvor/file");
    EXPECT_EQ(p.donnees, nullptr);
    EXPECT_EQ(p.taille, 0u);
}
