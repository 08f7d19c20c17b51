#include "book/classification.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/echiquier.h"
#include "platform/emplacements.h"

CodePosition* table_classification = nullptr;
std::size_t nb_classifications = 0;
char nom_ouverture[TAILLE_NOM_OUVERTURE] = "";

namespace {

// The names come from the folder the table came from: the working directory's, or
// the installed ones.
std::string chemin_texte;

constexpr const char NOM_TABLE[] = "eco.bib";
constexpr const char NOM_TEXTE[] = "eco.txt";
constexpr int TAILLE_LIGNE = 512;  // one read: at most 511 characters and the zero

// The records are sorted from the greatest code down.
int compare_codes(const CodePosition& a, const CodePosition& b) {
    return std::memcmp(a.octets, b.octets, TAILLE_CODE_POSITION);
}

std::uint32_t numero_entree(const CodePosition& r) {
    return std::uint32_t(r.octets[28]) | std::uint32_t(r.octets[29]) << 8 | std::uint32_t(r.octets[30]) << 16 |
           std::uint32_t(r.octets[31]) << 24;
}

// Could a pawn of `camp` take en passant on `ep`? Same rule as the book key.
bool prise_en_passant_possible(PositionRecherche& pos, int ep, int camp) {
    if (ep >= 64) return false;
    int f = colonne(ep);
    if (camp == BLANC)
        return (f > 0 && ep - 9 >= 0 && pos.plateau[ep - 9] == PION) ||
               (f < 7 && ep - 7 >= 0 && pos.plateau[ep - 7] == PION);
    return (f < 7 && ep + 9 < 64 && pos.plateau[ep + 9] == -PION) ||
           (f > 0 && ep + 7 < 64 && pos.plateau[ep + 7] == -PION);
}

}  // namespace

void charge_classification() {
    libere_classification();
    const std::string chemin = chemin_lecture(NOM_TABLE);
    chemin_texte = chemin.substr(0, chemin.size() - std::strlen(NOM_TABLE)) + NOM_TEXTE;
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return;
    long longueur = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) longueur = std::ftell(f);
    std::rewind(f);
    std::size_t n = longueur > 0 ? std::size_t(longueur) / sizeof(CodePosition) : 0;
    if (n > 0) {
        auto* table = static_cast<CodePosition*>(std::malloc(n * sizeof(CodePosition)));
        if (table && std::fread(table, sizeof(CodePosition), n, f) == n) {
            table_classification = table;
            nb_classifications = n;
        } else {
            std::free(table);
        }
    }
    std::fclose(f);
}

void libere_classification() {
    std::free(table_classification);
    table_classification = nullptr;
    nb_classifications = 0;
}

void code_position(PositionRecherche& pos, CodePosition& code, int camp, int ply) {
    std::memset(code.octets, 0, sizeof code.octets);
    int n = 0;
    for (int s = 0; s < 64; s++) {
        int p = pos.plateau[s];
        if (!p) continue;
        code.octets[s >> 3] |= std::uint8_t(1u << (s & 7));
        int nibble = p > 0 ? p : -p + 8;
        // 32 pieces at most fill the 16 bytes; a board with more is not a chess position.
        if (n < 32) code.octets[8 + n / 2] |= std::uint8_t(n % 2 ? nibble << 4 : nibble);
        n++;
    }
    const EtatPly& e = pos.etat_ply[ply];
    std::uint8_t drapeaux = 0;
    if (e.roque_blanc & DROIT_PETIT_ROQUE) drapeaux |= 1;
    if (e.roque_blanc & DROIT_GRAND_ROQUE) drapeaux |= 4;
    if (e.roque_noir & DROIT_PETIT_ROQUE) drapeaux |= 2;
    if (e.roque_noir & DROIT_GRAND_ROQUE) drapeaux |= 8;
    if (camp == NOIR) drapeaux |= 16;
    code.octets[24] = drapeaux;
    if (prise_en_passant_possible(pos, e.en_passant, camp)) {
        code.octets[26] = e.en_passant;
        code.octets[27] = 0;
    }
}

bool classe_position(const CodePosition& code, char* nom, std::size_t taille) {
    if (!table_classification) return false;
    std::size_t bas = 0, haut = nb_classifications;
    const CodePosition* trouve = nullptr;
    while (bas < haut) {
        std::size_t milieu = bas + (haut - bas) / 2;
        int c = compare_codes(table_classification[milieu], code);
        if (c == 0) {
            trouve = &table_classification[milieu];
            break;
        }
        // Decreasing order: a record greater than the code lies before it.
        if (c > 0)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    if (!trouve) return false;
    std::uint32_t g = numero_entree(*trouve);
    std::FILE* f = std::fopen(chemin_texte.c_str(), "r");
    if (!f) return false;
    char ligne[TAILLE_LIGNE];
    for (std::uint64_t i = 0; i < 3ull * g; i++)
        if (!std::fgets(ligne, sizeof ligne, f)) {
            std::fclose(f);
            return false;
        }
    bool lu = false;
    for (int i = 0; i < 3 && std::fgets(ligne, sizeof ligne, f); i++) {
        lu = true;
        std::size_t deja = std::strlen(nom);
        // The name is cut at the buffer's end instead of overflowing it.
        if (deja + 1 < taille) std::snprintf(nom + deja, taille - deja, "%s", ligne);
    }
    std::fclose(f);
    return lu;
}
