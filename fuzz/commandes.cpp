// The command interpreter fed arbitrary bytes as its standard input, from the state of
// a fresh process each time.
//
// Bounded work per input: every line (ended by LF or CR, as the interpreter reads it) that
// holds the word "go" gets " depth 1" to " depth 3" at its end (the last keyword wins), so
// a search costs a few thousand nodes; a ponder
// search then still waits for "ponderhit" or "stop" and reads the rest of the input
// while it waits, as it would during a long search. Inputs that ask for large hash
// tables are left out: they would fuzz the machine's memory, not the parsing.
#include <cctype>
#include <string>

#include "fuzz/harnais.h"

namespace {

// As the interpreter reads a line: a zero byte is a blank too.
bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0; }

bool ligne_avec_go(const std::string& ligne) {
    for (std::size_t i = ligne.find("go"); i != std::string::npos; i = ligne.find("go", i + 1))
        if ((i == 0 || blanc(ligne[i - 1])) && (i + 2 == ligne.size() || blanc(ligne[i + 2]))) return true;
    return false;
}

std::string borne_recherches(const std::string& texte) {
    std::string r;
    std::size_t debut = 0;
    while (debut <= texte.size()) {
        std::size_t fin = texte.find_first_of("\r\n", debut);
        bool derniere = fin == std::string::npos;
        std::string ligne = texte.substr(debut, derniere ? std::string::npos : fin - debut);
        r += ligne;
        if (ligne_avec_go(ligne)) r += " depth " + std::to_string(1 + ligne.size() % 3);
        if (derniere) break;
        r += texte[fin];
        debut = fin + 1;
    }
    return r;
}

bool grande_table(std::string texte) {
    // Option names match whatever their case.
    for (char& c : texte) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = texte.find("hash"); i != std::string::npos; i = texte.find("hash", i + 1)) {
        // The first number on the rest of the line, however far the value stands.
        std::size_t chiffre = texte.find_first_of("0123456789", i);
        if (chiffre != std::string::npos && chiffre < texte.find_first_of("\r\n", i) &&
            convertit_entier(texte.c_str() + chiffre) > 8)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    // Short enough that no line is cut before the depth added at its end.
    if (taille > 4000) return 0;
    std::string texte(reinterpret_cast<const char*>(donnees), taille);
    if (grande_table(texte)) return 0;
    texte = borne_recherches(texte);
    harnais::etat_initial();
    harnais::entree_standard(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
    harnais::interprete();
    return 0;
}
