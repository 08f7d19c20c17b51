#pragma once
// Reading games in PGN for the book and classification tools. Moves are resolved on the
// position of book/san.h, so a reader must not run while a search does.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "board/types.h"
#include "book/san.h"

struct PositionRecherche;

enum ResultatPgn { RESULTAT_INCONNU, GAIN_BLANC, GAIN_NOIR, PARTIE_NULLE };

struct PartiePgn {
    long ligne = 0;            // line of the game's first tag or move
    int elo_blanc = 0;         // 0 when the tag is missing or not a number
    int elo_noir = 0;
    ResultatPgn resultat = RESULTAT_INCONNU;  // the termination marker, else the Result tag
    bool depart_standard = true;              // no FEN tag, or the FEN of the start position
    std::string fen;                          // the FEN tag when there is one
    // A Variant tag of Chess960, or a FEN tag whose castling field names files (Shredder-FEN).
    bool echecs960 = false;
    int demi_coups = 0;                       // plies of the main line, all of them
    std::vector<Coup> coups;                  // the resolved plies (at most the limit)
    std::vector<std::uint64_t> cles;          // key after each resolved ply
    std::vector<std::pair<std::string, std::string>> tags;  // only when the reader keeps them
    bool lisible = true;
    std::string erreur;                       // why it is not
};

struct LecteurPgn {
    std::FILE* fichier = nullptr;
    bool proprietaire = false;
    std::vector<char> tampon;
    std::size_t position = 0, fin = 0;
    bool fin_fichier = false;
    long ligne = 1;
    bool debut_ligne = true;
    std::uint64_t octets_lus = 0;
    bool garde_tags = false;  // fill PartiePgn::tags
};

// "-" reads standard input. False when the file cannot be opened.
bool ouvre_pgn(LecteurPgn& lecteur, const char* chemin);
void ferme_pgn(LecteurPgn& lecteur);
// The next game, its main line resolved up to `limite_demi_coups` plies (the rest is
// read and counted only). False at the end of the input. A game that cannot be read
// comes back with lisible false; the reader is then at the next game. A move is SAN or,
// failing that, a legal coordinate move ("e2e4", "e7e8q", Chess960 castling "e1h1").
bool lit_partie_pgn(PositionRecherche& pos, LecteurPgn& lecteur, PartiePgn& partie, int limite_demi_coups);
