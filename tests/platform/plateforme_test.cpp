#include "platform/plateforme.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Sizes below, at and off the 2 MB page (the hash banks are 24 bytes per entry, so
// rarely a whole number of pages): zero-filled, writable to the last byte, and the
// large ones aligned on 2 MB, released with their size.
TEST(Plateforme, LargeTablesComeZeroedAndAligned) {
    const std::size_t page = std::size_t(2) << 20;
    for (std::size_t octets : {std::size_t(24) * 1024, page, std::size_t(24) << 17, std::size_t(24) << 18}) {
        auto* t = static_cast<unsigned char*>(alloue_grande_table(octets));
        ASSERT_NE(t, nullptr) << octets;
        if (octets >= page) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t) % page, 0u) << octets;
        }
        std::size_t non_nuls = 0;
        for (std::size_t i = 0; i < octets; i += 4096) non_nuls += t[i] != 0;
        EXPECT_EQ(non_nuls + t[octets - 1], 0u) << octets;
        t[0] = t[octets - 1] = 1;
        libere_grande_table(t, octets);
    }
    libere_grande_table(nullptr, page);
}
