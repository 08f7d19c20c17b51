#pragma once
// Names of parameterised cases. Left alone, GoogleTest numbers them and CTest names
// them by their parameter's raw bytes, pointer addresses that change from one build to
// the next; a case is named instead by its number and a text of its own (its FEN, its
// description), letters and digits kept.
#include <cctype>
#include <cstddef>
#include <string>

inline std::string nom_de_cas(std::size_t numero, const std::string& texte) {
    std::string nom = std::to_string(numero) + "_";
    for (char c : texte) {
        if (nom.size() >= 48) break;
        if (std::isalnum(static_cast<unsigned char>(c)))
            nom += c;
        else if (nom.back() != '_')
            nom += '_';
    }
    while (nom.back() == '_') nom.pop_back();
    return nom;
}

// The last argument of INSTANTIATE_TEST_SUITE_P: each case named by its field `champ`.
#define NOMME_PAR(champ) [](const auto& cas_) { return nom_de_cas(cas_.index, cas_.param.champ); }
