#pragma once
// Reading games in PGN for the book and classification tools. Moves are resolved on the
// search position (plateau, etat_ply[0]) with the move generator, so a reader must not
// run while a search does.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "board/types.h"

// ---- one position, moved forward a move at a time ----

// The start position, White to move, all rights.
void pgn_position_depart();
// A FEN position (placement, side, castling, en passant); false when it has no king of
// each colour, or the side not to move is in check.
bool pgn_position_fen(const char* fen);
// Side to move of the reader's position.
int pgn_camp();
// The legal moves of the side to move, in generation order.
int pgn_coups_legaux(Coup* coups, int max);
// The legal move a SAN text names ("Nbd7", "exd6", "O-O", "0-0-0", "e8=Q", "e8Q",
// with or without check and annotation marks), or 0 when it names none or several.
Coup pgn_resout_san(const char* san);
// The legal move of a coordinate text ("e2e4", "e7e8q"), or 0.
Coup pgn_resout_coordonnees(const char* texte);
// The SAN text of a legal move ("Nbd7", "exd6", "O-O", "e8=Q", with '+' or '#').
std::string pgn_san(Coup m);
// Plays a legal move (from pgn_resout_*) and passes the turn.
void pgn_joue(Coup m);
// The book key of the current position.
std::uint64_t pgn_cle();

// ---- whole games ----

enum ResultatPgn { RESULTAT_INCONNU, GAIN_BLANC, GAIN_NOIR, PARTIE_NULLE };

struct PartiePgn {
    long ligne = 0;            // line of the game's first tag or move
    int elo_blanc = 0;         // 0 when the tag is missing or not a number
    int elo_noir = 0;
    ResultatPgn resultat = RESULTAT_INCONNU;  // the termination marker, else the Result tag
    bool depart_standard = true;              // no FEN tag, or the FEN of the start position
    std::string fen;                          // the FEN tag when there is one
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
// comes back with lisible false; the reader is then at the next game.
bool lit_partie_pgn(LecteurPgn& lecteur, PartiePgn& partie, int limite_demi_coups);

// `nombre` games of random legal moves, at least `min_ply` plies each, in SAN with
// ratings and a result; the same seed gives the same games.
void ecrit_parties_au_hasard(std::FILE* f, long long nombre, std::uint64_t graine, int min_ply);
