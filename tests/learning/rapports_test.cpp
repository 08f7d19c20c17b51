// RTF reports: the header, both kinds of entry byte for byte, the move layout,
// the diagram characters and the opening name.
#include "learning/apprentissage.h"
#include "learning/rapports.h"
#include "platform/plateforme.h"

#include "commun.h"
#include "search/fil.h"
#include "tests/commun/fil.h"

#include <cstdio>
#include <cstring>

namespace {

const std::vector<std::string> partie_espagnole = {"e2e4", "e7e5", "g1f3", "b8c6",
                                                   "f1b5", "a7a6", "b5a4", "g8f6"};

void fixe_scores(std::initializer_list<int> scores) {
    int k = 0;
    for (int s : scores) scores_apprentissage[k++] = s;
}

std::string ecrit_apprentissage(const char* coup) {
    std::FILE* f = ouvre_rapport("apprentissage.txt");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    rapport_apprentissage(fil.pos, &partie, f, coup);
    ferme_rapport(f);
    return lit_fichier("apprentissage.txt");
}

std::string ecrit_position(int reference, const char* coup, int score, int profondeur) {
    std::FILE* f = ouvre_rapport("Position.txt");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    rapport_position(fil.pos, &partie, f, reference, coup, score, profondeur);
    ferme_rapport(f);
    return lit_fichier("Position.txt");
}

// What follows the FEN line of the last entry: the moves, then the scores or the
// fall, without the brace that closes the document.
std::string apres_fen(const std::string& texte) {
    const std::size_t fen = texte.rfind("FEN : ");
    if (fen == std::string::npos || !texte.ends_with("}")) return "";
    const std::size_t debut = texte.find('\n', fen) + 1;
    return texte.substr(debut, texte.size() - 1 - debut);
}

class Rapports : public ::testing::Test {
protected:
    void SetUp() override {
        libere_classification();
        nom_ouverture[0] = '\0';
        fixe_scores({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        utilisateur.vers(donnees());
    }
    std::filesystem::path donnees() const { return repertoire.chemin() / "donnees"; }
    RepertoireTemporaire repertoire;
    DossierUtilisateur utilisateur;
};

TEST_F(Rapports, HeaderIsWrittenOnlyWhenTheFileIsCreated) {
    const std::string document_vide = fixture("entete.txt") + "}";
    std::FILE* f = ouvre_rapport("Position.txt");
    ASSERT_NE(f, nullptr);
    ferme_rapport(f);
    EXPECT_EQ(repertoire.contenu("Position.txt"), document_vide);

    f = ouvre_rapport("Position.txt");
    ASSERT_NE(f, nullptr);
    ferme_rapport(f);
    EXPECT_EQ(repertoire.contenu("Position.txt"), document_vide);

    prepare_partie("", {"e2e4", "e7e5"});
    ecrit_position(40, "g1f3", 5, 7);
    const std::string texte = ecrit_position(30, "g1f3", -20, 8);
    EXPECT_EQ(texte.rfind(fixture("entete.txt"), 0), 0u);
    EXPECT_EQ(occurrences(texte, "{\\rtf1"), 1);
    EXPECT_EQ(occurrences(texte, "************************************\\par\n"), 2);
    EXPECT_EQ(occurrences(texte, "Valeur : 40 ---> 5 (profondeur : 7)\\par\n"), 1);
    EXPECT_EQ(occurrences(texte, "Valeur : 30 ---> -20 (profondeur : 8)\\par\n"), 1);
    // Entries follow one another; one brace closes the document after the last.
    EXPECT_EQ(occurrences(texte, "}"), occurrences(texte, "{"));
    EXPECT_TRUE(texte.ends_with("Valeur : 30 ---> -20 (profondeur : 8)\\par\n\\par\n}"));
}

// A working directory that takes no file (here one removed under the process, which
// even root cannot write in): the reports go to the user's data folder, one document
// that grows there as it would have in the working directory.
TEST_F(Rapports, ReportsGoToTheUsersDataFolderWhenTheWorkingDirectoryTakesNoFile) {
    const std::filesystem::path perdu = repertoire.chemin() / "perdu";
    std::filesystem::create_directory(perdu);
    std::filesystem::current_path(perdu);
    std::filesystem::remove(perdu);
    prepare_partie("", {"e2e4", "e7e5"});
    for (int i = 0; i < 2; i++) {
        std::FILE* f = ouvre_rapport("Position.txt");
        ASSERT_NE(f, nullptr);
        rapport_position(fil.pos, &partie, f, 40, "g1f3", 5, 7);
        ferme_rapport(f);
    }
    const std::string texte = lit_fichier(donnees() / "talvor" / "Position.txt");
    EXPECT_EQ(texte.rfind(fixture("entete.txt"), 0), 0u);
    EXPECT_EQ(occurrences(texte, "{\\rtf1"), 1);
    EXPECT_EQ(occurrences(texte, "Valeur : 40 ---> 5 (profondeur : 7)\\par\n"), 2);
    EXPECT_TRUE(texte.ends_with("\\par\n}"));
}

TEST_F(Rapports, OpenDocumentWithoutClosingBraceGetsEntriesAndBrace) {
    // As left by a writer that never closed it: the entry goes at the end, then the brace.
    const std::string ancien = fixture("entete.txt") + "************************************\\par\n";
    std::FILE* f = std::fopen("Position.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(ancien.c_str(), f);
    std::fclose(f);
    prepare_partie("", {});
    const std::string texte = ecrit_position(40, "e2e4", 5, 7);
    EXPECT_EQ(texte.rfind(ancien + "************************************\\par\n", 0), 0u);
    EXPECT_TRUE(texte.ends_with("(profondeur : 7)\\par\n\\par\n}"));

    // An empty file, emptied by hand, starts again with the header.
    f = std::fopen("apprentissage.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ecrit_apprentissage("e2e4").rfind(fixture("entete.txt") + "****", 0), 0u);
}

TEST_F(Rapports, TenScoresEntryAfterTwoPliesMatchesFixture) {
    prepare_partie("", {"e2e4", "e7e5"});
    fixe_scores({12, -3, 40, 5, 0, 17, 25, 30, -41, 8});
    EXPECT_EQ(date_neutre(ecrit_apprentissage("g1f3")), fixture("apprentissage_n2.txt"));
}

TEST_F(Rapports, FallEntryAfterEightPliesMatchesFixture) {
    // Black to move first; the white king walks to g1 and loses the castling right.
    prepare_partie("3qk3/8/8/8/8/8/8/R3K3 b Q - 0 1",
                   {"e8f7", "e1f1", "f7e7", "f1g1", "e7e8", "a1a2", "e8f8", "a2a1"});
    EXPECT_EQ(date_neutre(ecrit_position(40, "d8d1", 5, 7)), fixture("position_n8.txt"));
}

TEST_F(Rapports, DateIsTheLocalTimeOfWriting) {
    prepare_partie("", {});
    auto date = [](const std::tm& t) {
        char s[64];
        std::snprintf(s, sizeof s, "Date : %02d:%02d %02d/%02d/%4d\\par\n", t.tm_hour, t.tm_min, t.tm_mday,
                      t.tm_mon + 1, t.tm_year + 1900);
        return std::string(s);
    };
    const std::string avant = date(heure_locale());
    const std::string texte = ecrit_position(40, "e2e4", 5, 3);
    const std::string apres = date(heure_locale());
    EXPECT_TRUE(occurrences(texte, avant) == 1 || occurrences(texte, apres) == 1) << texte;
}

// The game's moves eight plies to a paragraph, then the engine's move, in both kinds of entry.
struct CasDisposition {
    int n;
    const char* coup_moteur;
    const char* dix_scores;  // what follows the FEN line in the ten-scores entry
    const char* chute;       // the same in the fall entry
};

const CasDisposition cas_disposition[] = {
    {0, "e2e4",
     R"(\par
 1. e2e4\par
1  2  3  4  5  6  7  8  9  10 \par
)",
     R"(\par
1. e2e4\par
Valeur : 40 ---> 5 (profondeur : 7)\par
\par
)"},
    {2, "g1f3",
     R"(\par
1. e2e4 e7e5 2. g1f3\par
 1  2  3  4  5  6  7  8  9  10 \par
)",
     R"(\par
1. e2e4 e7e5 2. g1f3\par
Valeur : 40 ---> 5 (profondeur : 7)\par
\par
)"},
    {3, "b8c6",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6\par
 1  2  3  4  5  6  7  8  9  10 \par
)",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6\par
Valeur : 40 ---> 5 (profondeur : 7)\par
\par
)"},
    {8, "e1g1",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 4. b5a4 g8f6\par
 5. e1g1\par
 1  2  3  4  5  6  7  8  9  10 \par
)",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 4. b5a4 g8f6 \par
5. e1g1\par
Valeur : 40 ---> 5 (profondeur : 7)\par
\par
)"},
    {9, "f8e7",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 4. b5a4 g8f6 \par
5. e1g1 f8e7\par
 1  2  3  4  5  6  7  8  9  10 \par
)",
     R"(\par
1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 4. b5a4 g8f6 \par
5. e1g1 f8e7\par
Valeur : 40 ---> 5 (profondeur : 7)\par
\par
)"},
};

TEST_F(Rapports, MovesAreLaidOutEightPliesToAParagraph) {
    std::vector<std::string> coups = partie_espagnole;
    coups.push_back("e1g1");
    for (const CasDisposition& c : cas_disposition) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        prepare_partie("", std::vector<std::string>(coups.begin(), coups.begin() + c.n));
        ASSERT_EQ(partie.nb_coups, c.n);
        EXPECT_EQ(apres_fen(ecrit_apprentissage(c.coup_moteur)), c.dix_scores);
        EXPECT_EQ(apres_fen(ecrit_position(40, c.coup_moteur, 5, 7)), c.chute);
    }
}

// The diagram's eight rank lines, rank 8 first: "\'e7" then a8 ... h8 then "%\par".
std::vector<std::string> rangs_du_diagramme() {
    std::FILE* f = std::tmpfile();
    diagramme(fil.pos, f);
    std::rewind(f);
    std::vector<std::string> lignes;
    char ligne[256];
    while (std::fgets(ligne, sizeof ligne, f)) lignes.push_back(ligne);
    std::fclose(f);
    EXPECT_EQ(lignes.size(), 11u);
    if (lignes.size() != 11u) return {};
    EXPECT_EQ(lignes.front(), "\\plain\\f4\\fs40\\cf0 !\"\"\"\"\"\"\"\"#\\par\n");
    EXPECT_EQ(lignes[9], "/\\'e8\\'e9\\'ea\\'eb\\'ec\\'ed\\'ee\\'ef)\\par\n");
    EXPECT_EQ(lignes[10], "\\plain\\f2\\fs20\\par\n");
    std::vector<std::string> rangs(lignes.begin() + 1, lignes.begin() + 9);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(rangs[i].substr(0, 4), "\\'e" + std::to_string(7 - i));
        EXPECT_EQ(rangs[i].substr(12), "%\\par\n");
    }
    return rangs;
}

char caractere_diagramme(int s) {
    const std::vector<std::string> rangs = rangs_du_diagramme();
    if (rangs.empty()) return '?';
    return rangs[7 - rangee(s)][4 + colonne(s)];
}

TEST(Diagramme, PieceCharactersFollowTheSquareColour) {
    initialise_plateau();
    struct Cas {
        int piece, s;
        char attendu;
    } cas[] = {
        {ROI, G1, 'K'},    {ROI, H1, 'k'},    {-DAME, D8, 'W'},  {VIDE, A1, '+'},   {VIDE, H1, ' '},
        {PION, E4, 'p'},   {PION, D4, 'P'},   {-PION, E5, 'O'},  {-PION, D5, 'o'},  {CAVALIER, B1, 'n'},
        {-CAVALIER, B8, 'M'}, {FOU, C1, 'B'}, {-FOU, C8, 'v'},   {TOUR, A1, 'R'},   {-TOUR, H8, 'T'},
        {-TOUR, A8, 't'},  {DAME, D1, 'q'},   {-ROI, E8, 'l'},   {-ROI, F8, 'L'},   {DAME, C1, 'Q'},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE("piece " + std::to_string(c.piece) + " on square " + std::to_string(c.s));
        std::memset(fil.pos.plateau, 0, sizeof fil.pos.plateau);
        fil.pos.plateau[c.s] = static_cast<std::int8_t>(c.piece);
        EXPECT_EQ(caractere_diagramme(c.s), c.attendu);
    }
}

TEST(Diagramme, EmptyBoardAlternatesFromADarkA1) {
    initialise_plateau();
    std::memset(fil.pos.plateau, 0, sizeof fil.pos.plateau);
    const std::vector<std::string> rangs = rangs_du_diagramme();
    ASSERT_EQ(rangs.size(), 8u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(rangs[i].substr(4, 8), i % 2 == 0 ? " + + + +" : "+ + + + ");
}

TEST_F(Rapports, OpeningNameComesFromTheClassification) {
    // A table of one record, the position after 1. e4 e5, pointing at entry 1 of eco.txt.
    prepare_partie("", {"e2e4", "e7e5"});
    CodePosition code;
    code_position(fil.pos, code, partie.courante.trait, 0);
    code.octets[28] = 1;
    std::FILE* bib = std::fopen("eco.bib", "wb");
    ASSERT_NE(bib, nullptr);
    std::fwrite(&code, sizeof code, 1, bib);
    std::fclose(bib);
    std::FILE* txt = std::fopen("eco.txt", "w");
    ASSERT_NE(txt, nullptr);
    std::fputs("A00\nOuverture irreguliere\n\nC20\nPartie du pion roi\nOuverture ouverte\n", txt);
    std::fclose(txt);
    charge_classification();

    // Each line of the name is a paragraph of its own.
    const char* nom_rtf = "\\plain\\f2\\fs20\\par\nC20\\par\nPartie du pion roi\\par\nOuverture ouverte\\par\n";
    const std::string texte = ecrit_position(40, "g1f3", 5, 7);
    EXPECT_EQ(occurrences(texte, nom_rtf), 1) << texte;
    EXPECT_STREQ(nom_ouverture, "C20\nPartie du pion roi\nOuverture ouverte\n");

    // A position the table does not know keeps the last name found.
    prepare_partie("", {"d2d4", "d7d5"});
    const std::string suite = ecrit_position(40, "c2c4", 5, 7);
    EXPECT_EQ(occurrences(suite, nom_rtf), 2);
    libere_classification();
}

TEST_F(Rapports, OpeningNameIsWrittenAsRtfText) {
    struct Cas {
        const char* nom;
        const char* attendu;
    } cas[] = {
        {"", "\\par\n"},
        {"B90\nSicilienne\nNajdorf\n", "B90\\par\nSicilienne\\par\nNajdorf\\par\n"},
        {"B90\r\nSicilienne\r\nNajdorf\r\n", "B90\\par\nSicilienne\\par\nNajdorf\\par\n"},
        {"A00\nSans fin de ligne", "A00\\par\nSans fin de ligne\\par\n"},
        {"C{1}\\x\n", "C\\{1\\}\\\\x\\par\n"},
    };
    prepare_partie("", {});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::strcpy(nom_ouverture, c.nom);
        const std::string texte = ecrit_position(40, "e2e4", 5, 7);
        const std::size_t debut = texte.rfind("\\plain\\f2\\fs20\\par\n") + 19;
        const std::size_t fin = texte.rfind("Le programme a les ");
        EXPECT_EQ(texte.substr(debut, fin - debut), c.attendu);
        EXPECT_EQ(occurrences(texte, "}"), occurrences(texte, "{"));
    }
}

TEST_F(Rapports, NoStreamWhenTheFileCannotBeCreated) {
    // Neither in the working directory nor in a user's folder, which needs a home.
    utilisateur.aucun();
    // A directory in the way of the report.
    std::filesystem::create_directory("Position.txt");
    EXPECT_EQ(ouvre_rapport("Position.txt"), nullptr);
    // A working directory that no longer exists (permissions do not stop root).
    const std::filesystem::path ici = std::filesystem::current_path();
    std::filesystem::create_directory("disparu");
    std::filesystem::current_path("disparu");
    std::filesystem::remove(ici / "disparu");
    EXPECT_EQ(ouvre_rapport("apprentissage.txt"), nullptr);
    std::filesystem::current_path(ici);
}

}  // namespace
