#pragma once
// Positions of the tablebase tests as the kit's piece counts and square lists,
// read straight from the piece field of a FEN so the tests need no board set-up.
#include "tablebases/tables_finales.h"

#include <cctype>
#include <cstring>
#include <string>

struct PositionTb {
    int comptes[NB_COMPTES_TB] = {};
    int blanche[TAILLE_LISTE_TB] = {};
    int noire[TAILLE_LISTE_TB] = {};
    int trait = 0;
};

inline PositionTb lit_position_tb(const std::string& fen) {
    PositionTb p;
    int rangee = 7, colonne = 0;
    std::size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
        const char c = fen[i];
        if (c == '/') {
            rangee--;
            colonne = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            colonne += c - '0';
        } else {
            const int s = 8 * rangee + colonne++;
            const bool blanc = std::isupper(static_cast<unsigned char>(c));
            int* liste = blanc ? p.blanche : p.noire;
            const int type = int(std::strchr("pnbrqk", std::tolower(static_cast<unsigned char>(c))) - "pnbrqk") + 1;
            if (type == 6) {
                liste[LISTE_TB_ROI] = s;
            } else {
                int& n = p.comptes[(blanc ? 0 : 5) + type - 1];
                liste[liste_tb_groupe(type) + n++] = s;
            }
        }
    }
    p.trait = i + 1 < fen.size() && fen[i + 1] == 'b' ? 1 : 0;
    return p;
}

// The probe of a FEN: 1 and the score, or 0.
inline int sonde_fen(const std::string& fen, int* score) {
    const PositionTb p = lit_position_tb(fen);
    return sonde_table(p.comptes, p.blanche, p.noire, p.trait, 0, score);
}
