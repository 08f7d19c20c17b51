// Opening classification: position codes, the decreasing-order lookup, eco.txt, and the
// classification files built from Scid's and pgn-extract's lists.
#include <gtest/gtest.h>
#include "tests/commun/donnees.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "board/echiquier.h"
#include "book/bibliotheque.h"
#include "book/classification.h"
#include "book/construction_eco.h"
#include "book/san.h"
#include "platform/emplacements.h"
#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

namespace {

// Plays the SAN moves from the start and codes the position for the side to move, as the
// classification lookup reads it.
CodePosition code_apres(const std::vector<const char*>& coups) {
    pgn_position_depart(fil.pos);
    for (const char* c : coups) pgn_joue(fil.pos, pgn_resout_san(fil.pos, c));
    CodePosition code;
    code_position(fil.pos, code, pgn_camp(), 0);
    return code;
}

// The code bytes in [de, a).
std::vector<int> octets(const CodePosition& c, int de, int a) {
    return std::vector<int>(c.octets + de, c.octets + a);
}

TEST(Classification, StartPositionCode) {
    prepare_tables();
    CodePosition c = code_apres({});
    // One bit per occupied square, a byte per rank: ranks 1, 2, 7 and 8 are full at the start.
    EXPECT_EQ(octets(c, 0, 8), (std::vector<int>{0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}));
    // 4 2 3 5 6 3 2 4, eight 1, eight 9, 12 10 11 13 14 11 10 12, low half first.
    EXPECT_EQ(octets(c, 8, 24), (std::vector<int>{0x24, 0x53, 0x36, 0x42, 0x11, 0x11, 0x11, 0x11, 0x99, 0x99,
                                                   0x99, 0x99, 0xAC, 0xDB, 0xBE, 0xCA}));
    // Byte 24 holds the flags, 15 for all four castling rights with White to move; bytes 28 to 31
    // hold the entry number, 0 here.
    EXPECT_EQ(octets(c, 24, 32), (std::vector<int>{15, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Classification, EnPassantOnlyWhenAPawnCanTake) {
    prepare_tables();
    CodePosition c = code_apres({"e4"});
    EXPECT_EQ(fil.pos.etat_ply[0].en_passant, 20);  // e3 is the square passed over...
    // 16 in byte 24 marks Black to move; byte 26, the en passant square, stays 0 when no pawn can
    // take.
    EXPECT_EQ(octets(c, 24, 28), (std::vector<int>{15 | 16, 0, 0, 0}));  // ...but not in the code
    // A black pawn on d4 can take on e3.
    ASSERT_TRUE(pgn_position_fen(fil.pos, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    code_position(fil.pos, c, 1, 0);
    // Square numbers count from a1 = 0, so e3 is 4 + 2 × 8 = 20; a6 below is 40.
    EXPECT_EQ(octets(c, 24, 28), (std::vector<int>{15 | 16, 0, 20, 0}));
    // White on a6 needs a pawn on b5; on h6 a pawn on g5 (never across the board's edge).
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1"));
    code_position(fil.pos, c, 0, 0);
    EXPECT_EQ(c.octets[26], 40);
    ASSERT_TRUE(pgn_position_fen(fil.pos, "4k3/8/8/P6p/8/8/8/4K3 w - h6 0 1"));
    code_position(fil.pos, c, 0, 0);
    // The h6 square would need a pawn on g5; the a5 pawn is not counted by wrapping around the
    // board, so byte 26 stays 0.
    EXPECT_EQ(c.octets[26], 0);
}

TEST(Classification, CastlingFlags) {
    prepare_tables();
    struct Cas {
        int blanc, noir, camp, drapeaux;
    };
    // White's bit 1 gives flag 1 and bit 2 flag 4, Black's give 2 and 8; 4 in a side's value adds
    // nothing, so 6 gives 4 and 5 gives 2.
    const Cas cas[] = {{3, 3, 0, 15}, {1, 0, 0, 1}, {2, 0, 0, 4}, {0, 1, 1, 2 | 16}, {0, 2, 0, 8},
                       {4, 4, 0, 0},  {6, 5, 0, 4 | 2}};  // 4 = has castled: no flag
    pgn_position_depart(fil.pos);
    for (const Cas& k : cas) {
        fil.pos.etat_ply[0].roque_blanc = std::uint8_t(k.blanc);
        fil.pos.etat_ply[0].roque_noir = std::uint8_t(k.noir);
        CodePosition c;
        code_position(fil.pos, c, k.camp, 0);
        EXPECT_EQ(c.octets[24], k.drapeaux) << k.blanc << " " << k.noir;
    }
}

// A scratch working directory for the files the engine reads from its own.
struct DansRepertoire {
    std::string ancien;
    // Saves the working directory, falling back to "." when getcwd fails, then changes into dir.
    explicit DansRepertoire(const std::string& dir) {
        char t[4096];
        ancien = getcwd(t, sizeof t) ? t : ".";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Frees the loaded classification before returning to the old directory, so the next test
    // starts with nothing loaded.
    ~DansRepertoire() {
        libere_classification();
        EXPECT_EQ(chdir(ancien.c_str()), 0);
    }
};

// Sorts the codes by memcmp over TAILLE_CODE_POSITION bytes and writes the whole structs one after
// the other.
std::string table(std::vector<CodePosition> codes, bool decroissant) {
    std::sort(codes.begin(), codes.end(), [&](const CodePosition& a, const CodePosition& b) {
        int c = std::memcmp(a.octets, b.octets, TAILLE_CODE_POSITION);
        return decroissant ? c > 0 : c < 0;
    });
    return std::string(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(CodePosition));
}

// The entry number goes into bytes 28 to 31, least significant byte first.
CodePosition avec_entree(CodePosition c, std::uint32_t g) {
    for (int k = 0; k < 4; k++) c.octets[28 + k] = std::uint8_t(g >> (8 * k));
    return c;
}

TEST(Classification, LookupReadsTheEntrysThreeLines) {
    prepare_tables();
    std::string dir = repertoire_temporaire("eco");
    std::vector<CodePosition> codes = {avec_entree(code_apres({}), 0), avec_entree(code_apres({"e4"}), 1),
                                       avec_entree(code_apres({"d4"}), 2), avec_entree(code_apres({"c4"}), 7)};
    // The table is written in decreasing order, the order the lookup searches.
    ecrit_fichier(dir + "/eco.bib", table(codes, true));
    ecrit_fichier(dir + "/eco.txt", "A00\nStart\n\nB00\nKing's pawn\nopening\nD00\nQueen's pawn\n");
    DansRepertoire ici(dir);
    charge_classification();
    ASSERT_EQ(nb_classifications, 4u);
    char nom[TAILLE_NOM_OUVERTURE] = "";
    EXPECT_TRUE(classe_position(code_apres({}), nom));
    EXPECT_STREQ(nom, "A00\nStart\n\n");
    nom[0] = 0;
    EXPECT_TRUE(classe_position(code_apres({"e4"}), nom));
    EXPECT_STREQ(nom, "B00\nKing's pawn\nopening\n");
    // Entry 2 has only two lines left: still found.
    nom[0] = 0;
    EXPECT_TRUE(classe_position(code_apres({"d4"}), nom));
    EXPECT_STREQ(nom, "D00\nQueen's pawn\n");
    // Entry 7 lies beyond the end of eco.txt.
    nom[0] = 0;
    EXPECT_FALSE(classe_position(code_apres({"c4"}), nom));
    EXPECT_FALSE(classe_position(code_apres({"e4", "e5"}), nom));  // not in the table
    EXPECT_STREQ(nom, "");
}

TEST(Classification, IncreasingOrderIsNotFound) {
    prepare_tables();
    std::string dir = repertoire_temporaire("croissant");
    std::vector<CodePosition> codes;
    const char* premiers[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3"};
    for (const char* c : premiers) codes.push_back(avec_entree(code_apres({c}), 0));
    // The same codes in increasing order: both the smallest and the largest are then missed, so
    // the lookup depends on decreasing order.
    ecrit_fichier(dir + "/eco.bib", table(codes, false));
    ecrit_fichier(dir + "/eco.txt", "X\nY\nZ\n");
    DansRepertoire ici(dir);
    charge_classification();
    std::sort(codes.begin(), codes.end(), [](const CodePosition& a, const CodePosition& b) {
        return std::memcmp(a.octets, b.octets, TAILLE_CODE_POSITION) < 0;
    });
    char nom[TAILLE_NOM_OUVERTURE] = "";
    EXPECT_FALSE(classe_position(codes.front(), nom));
    EXPECT_FALSE(classe_position(codes.back(), nom));
}

TEST(Classification, BadFilesOnlyMakeItFail) {
    prepare_tables();
    std::string dir = repertoire_temporaire("mauvais");
    DansRepertoire ici(dir);
    char nom[TAILLE_NOM_OUVERTURE] = "";
    // No eco.bib.
    charge_classification();
    // Without eco.bib the table stays null and every lookup fails.
    EXPECT_EQ(table_classification, nullptr);
    EXPECT_FALSE(classe_position(code_apres({}), nom));
    // A table whose last record is cut: the whole records are used.
    std::string t = table({avec_entree(code_apres({}), 0)}, true);
    // Seven bytes after the one whole record are ignored.
    ecrit_fichier("eco.bib", t + "garbage");
    charge_classification();
    EXPECT_EQ(nb_classifications, 1u);
    // No eco.txt.
    EXPECT_FALSE(classe_position(code_apres({}), nom));
    // Lines too long for the name: it is cut, never overflowed.
    std::string longue(500, 'x');
    ecrit_fichier("eco.txt", longue + "\n" + longue + "\n" + longue + "\n");
    char petit[64];
    std::memset(petit, 0, sizeof petit);
    // The name is cut to the buffer's size minus one and terminated, for the 64-byte buffer and
    // for the full-size one alike.
    EXPECT_TRUE(classe_position(code_apres({}), petit, sizeof petit));
    EXPECT_EQ(std::strlen(petit), sizeof petit - 1);
    EXPECT_TRUE(classe_position(code_apres({}), nom));
    EXPECT_EQ(std::strlen(nom), sizeof nom - 1);
    // Garbage everywhere, and an entry number far beyond the text.
    std::string ordures;
    // 1600 bytes make 50 records of 32 bytes; each is looked up only to show nothing crashes.
    for (int i = 0; i < 32 * 50; i++) ordures += char((i * 131 + 7) & 255);
    ecrit_fichier("eco.bib", ordures);
    charge_classification();
    EXPECT_EQ(nb_classifications, 50u);
    nom[0] = 0;
    for (int i = 0; i < 50; i++) classe_position(table_classification[i], nom), nom[0] = 0;
    // An entry number far beyond the three lines of eco.txt gives no name.
    ecrit_fichier("eco.bib", table({avec_entree(code_apres({}), 0xFFFFFFFFu)}, true));
    charge_classification();
    EXPECT_FALSE(classe_position(code_apres({}), nom));
}

// An installed engine started in a folder without names reads the installed ones; a
// folder with its own names keeps them, text and table from the same folder.
TEST(Classification, InstalledNamesServeWhenTheWorkingDirectoryHasNone) {
    prepare_tables();
    const std::string ici = repertoire_temporaire("eco-ici"), systeme = repertoire_temporaire("eco-systeme");
    const std::string table_depart = table({avec_entree(code_apres({}), 0)}, true);
    ecrit_fichier(systeme + "/eco.bib", table_depart);
    ecrit_fichier(systeme + "/eco.txt", "A00\nInstalled\n\n");
    const std::string avant = repertoire_systeme;
    // repertoire_systeme is swapped for a scratch directory and put back after the block.
    repertoire_systeme = systeme;
    {
        // The scratch working directory has no eco.bib or eco.txt at first, so the installed ones
        // are read.
        DansRepertoire la(ici);
        char nom[TAILLE_NOM_OUVERTURE] = "";
        charge_classification();
        EXPECT_TRUE(classe_position(code_apres({}), nom));
        EXPECT_STREQ(nom, "A00\nInstalled\n\n");
        // Names of its own in the working directory come first.
        ecrit_fichier("eco.bib", table_depart);
        ecrit_fichier("eco.txt", "A00\nOwn\n\n");
        charge_classification();
        nom[0] = 0;
        EXPECT_TRUE(classe_position(code_apres({}), nom));
        EXPECT_STREQ(nom, "A00\nOwn\n\n");
    }
    repertoire_systeme = avant;
}

TEST(Classification, LoadedEvenWhenTheBookIsNot) {
    prepare_tables();
    std::string dir = repertoire_temporaire("sanslivre");
    ecrit_fichier(dir + "/eco.bib", table({avec_entree(code_apres({}), 0)}, true));
    DansRepertoire ici(dir);
    // The book directory does not exist, yet opening still loads the classification from the
    // working directory, and closing the book frees it.
    ASSERT_TRUE(fixe_repertoire_bibliotheque((dir + "/absent").c_str()));
    ouvre_bibliotheque();
    EXPECT_EQ(recherches_depuis_livre, 0);
    EXPECT_NE(table_classification, nullptr);
    ferme_bibliotheque();
    EXPECT_EQ(table_classification, nullptr);
}

TEST(Classification, NameSplitting) {
    struct Cas {
        const char* nom;
        const char* ouverture;
        const char* variation;
    };
    // The cases split at the first colon or at a comma outside parentheses, trimming spaces; a
    // name with neither gives an empty variation.
    const Cas cas[] = {
        {"Sicilian: Najdorf, 6.a4", "Sicilian", "Najdorf, 6.a4"},
        {"Bird: 1...d5 2.Nf3 Nf6 3.g3 g6: 5.d3", "Bird", "1...d5 2.Nf3 Nf6 3.g3 g6: 5.d3"},
        {"attaque Grob, gambit Fritz", "attaque Grob", "gambit Fritz"},
        {"ouverture Clemenz (= Mead, Basman, de Klerk)", "ouverture Clemenz (= Mead, Basman, de Klerk)", ""},
        {"ouverture anglaise, fianchetto roi (cf. A20)", "ouverture anglaise", "fianchetto roi (cf. A20)"},
        {"Start position", "Start position", ""},
        {"  Barnes Opening ", "Barnes Opening", ""},
        {"", "", ""},
    };
    for (const Cas& c : cas) {
        std::string o, v;
        separe_nom(c.nom, o, v);
        EXPECT_EQ(o, c.ouverture) << c.nom;
        EXPECT_EQ(v, c.variation) << c.nom;
    }
}

// Builds from a public list into a scratch directory and classifies there.
std::string classe_avec(const std::string& liste, const std::vector<const char*>& coups, BilanEco* bilan = nullptr) {
    // Returns "(absent)" when the list is not installed, so the callers' skips stay consistent.
    if (!existe(liste)) return "(absent)";
    prepare_tables();
    std::string dir = repertoire_temporaire("liste");
    BilanEco b;
    // Builds eco.bib and eco.txt into dir without UTF-8 conversion; the bilan is copied out for
    // the caller's checks.
    EXPECT_TRUE(construit_eco(fil.pos, liste.c_str(), dir.c_str(), false, b, nullptr));
    if (bilan) *bilan = b;
    DansRepertoire ici(dir);
    charge_classification();
    char nom[TAILLE_NOM_OUVERTURE] = "";
    // Classifies after changing into dir, so the files just built are the ones read.
    return classe_position(code_apres(coups), nom) ? nom : "(not found)";
}

const std::vector<const char*> najdorf = {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6"};

TEST(Classification, FrenchNamesFromScid) {
    const std::string liste = "/usr/share/scid/data/scid_fr.eco";
    if (!existe(liste)) MANQUE("scid-data is not installed");
    BilanEco b;
    // The French list gives Latin-1 bytes, \xe9 for the accented letter, since the build was asked
    // for no UTF-8.
    EXPECT_EQ(classe_avec(liste, najdorf, &b), "B90\nd\xe9" "fense sicilienne\nvariante Najdorf\n");
    EXPECT_EQ(b.illisibles, 0u);
    // Over 2000 entries are written, with no line reported unreadable.
    EXPECT_GT(b.ecrites, 2000u);
    EXPECT_EQ(classe_avec(liste, {"d4", "Nf6", "c4", "e6", "Nc3", "Bb4"}), "E20\nd\xe9" "fense Nimzo-indienne\n\n");
}

TEST(Classification, EnglishNamesFromScidAndPgnExtract) {
    const std::string scid = "/usr/share/scid/data/scid.eco", pgn = "/usr/share/pgn-extract/eco.pgn";
    if (!existe(scid) || !existe(pgn)) MANQUE("scid-data or pgn-extract is not installed");
    BilanEco b;
    // The start position is classified too, with an empty variation line.
    EXPECT_EQ(classe_avec(scid, {}, &b), "A00a\nStart position\n\n");
    EXPECT_EQ(b.illisibles, 0u);
    EXPECT_EQ(classe_avec(scid, najdorf), "B90a\nSicilian\nNajdorf\n");
    EXPECT_EQ(classe_avec(pgn, {"e4", "c5"}, &b), "B20\nSicilian defence\n\n");
    EXPECT_EQ(b.illisibles, 0u);
    EXPECT_EQ(classe_avec(pgn, {"d4", "d5", "c4", "e6"}), "D30\nQueen's gambit declined\n\n");
    // e4 from either list: the en passant square is not in the code, so it is found.
    EXPECT_NE(classe_avec(pgn, {"e4"}), "(not found)");
}

TEST(Classification, Utf8OnRequest) {
    const std::string liste = "/usr/share/scid/data/scid_fr.eco";
    if (!existe(liste)) MANQUE("scid-data is not installed");
    prepare_tables();
    std::string dir = repertoire_temporaire("utf8");
    BilanEco b;
    // The build is run with UTF-8 requested this time.
    ASSERT_TRUE(construit_eco(fil.pos, liste.c_str(), dir.c_str(), true, b, nullptr));
    std::string texte = lit_fichier(dir + "/eco.txt");
    EXPECT_NE(texte.find("d\xc3\xa9" "fense sicilienne"), std::string::npos);
    // vers_utf8 turns the Latin-1 byte into two UTF-8 bytes and leaves text that is already UTF-8
    // unchanged.
    EXPECT_EQ(vers_utf8("d\xe9" "fense"), "d\xc3\xa9" "fense");
    EXPECT_EQ(vers_utf8("d\xc3\xa9" "fense"), "d\xc3\xa9" "fense");
}

}  // namespace
