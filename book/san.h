#pragma once
// One position for reading games, moved forward a move at a time, and the move texts
// of PGN (SAN) and UCI (coordinates) on it. Moves are resolved on the search position
// (plateau, etat_ply[0]) with the move generator, so this must not run while a search
// does.
#include <cstdint>
#include <string>

#include "board/types.h"

struct PositionRecherche;

// The start position, White to move, all rights. Both set how castling is played
// (roques_partie) from the position: Chess960 when `echecs960` or UCI_Chess960 is on,
// or when a castling rook or king stands off its standard square.
void pgn_position_depart(PositionRecherche& pos, bool echecs960 = false);
// A FEN position (placement, side, castling, en passant), read by the engine's one FEN
// reader (lit_fen); false, leaving the position as it was, unless the text is a strict
// FEN of a position the engine can search from. With `echecs960`, K and Q name the
// outermost rooks (X-FEN), as with UCI_Chess960 on.
bool pgn_position_fen(PositionRecherche& pos, const char* fen, bool echecs960 = false);
// Side to move of the reader's position.
int pgn_camp();
// The legal moves of the side to move, in generation order.
int pgn_coups_legaux(PositionRecherche& pos, Coup* coups, int max);
// The legal move a SAN text names ("Nbd7", "exd6", "O-O", "0-0-0", "e8=Q", "e8Q",
// with or without check and annotation marks), or 0 when it names none or several.
Coup pgn_resout_san(PositionRecherche& pos, const char* san);
// The legal move of a coordinate text ("e2e4", "e7e8q"), or 0.
Coup pgn_resout_coordonnees(PositionRecherche& pos, const char* texte);
// The SAN text of a legal move ("Nbd7", "exd6", "O-O", "e8=Q", with '+' or '#').
std::string pgn_san(PositionRecherche& pos, Coup m);
// Plays a legal move (from pgn_resout_*) and passes the turn.
void pgn_joue(PositionRecherche& pos, Coup m);
// The book key of the current position.
std::uint64_t pgn_cle(PositionRecherche& pos);
