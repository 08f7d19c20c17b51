#pragma once
// Endgame tablebases: the engine's side of the bridge to the probing kit
// (tablebases/kit.h). Setting it up from NalimovPath and NalimovCache, turning
// the search position into the kit's piece counts and square lists, and turning
// the kit's value into an engine score.
//
// The search probes at the top of its nodes, after a capture or a promotion and with
// five men or fewer: `sonde_finale` in search/recherche.cpp, which also keeps the
// counters sondes_tb and succes_tb.

#include "tablebases/bilan.h"

struct PositionRecherche;

// Largest table size taken up by the last NalimovPath (3, 4 or 5); 0 when there
// are no tablebases, and then the search never probes.
extern int tb_pieces_max;

// Size in bytes of the cache handed to the kit (NalimovCache x 1048576).
extern int taille_cache_tb;
constexpr int MO_CACHE_TB_DEFAUT = 1;  // NalimovCache's

// The cache buffer handed to the kit; freed and replaced on every set-up.
extern unsigned char* cache_tb;

// Piece counts, in this order: White pawns, knights, bishops, rooks, queens,
// then Black's the same.
constexpr int NB_COMPTES_TB = 10;

// A side's square list: entry 0 the king, 4-7 pawns, 8-11 knights, 12-15
// bishops, 16-19 rooks, 20-23 queens, each group filled from its first entry;
// the rest stays 0.
constexpr int TAILLE_LISTE_TB = 24;
constexpr int LISTE_TB_ROI = 0;
constexpr int liste_tb_groupe(int type) { return 4 * type; }  // PION .. DAME

// NalimovCache: replaces the cache buffer at once (before or after any path).
void fixe_cache_tables_finales(int octets);

// NalimovPath: takes up the tables of the directory and hands the kit a fresh
// cache; returns what it found, pieces_max being 0 (no tables) or 3, 4, 5, which is
// tb_pieces_max. A missing directory or one without tables gives 0.
BilanTables init_tables_finales(const char* chemin);

// Probes the search position with camp to move. 1 and the score for the side to
// move in *score (0 draw, else in the mate band: +29999 mates with the next
// move, -30000 is mated now), or 0 when the tables do not know the position.
int sonde_tables_finales(PositionRecherche& pos, int camp, int* score);

// One probe from counts and square lists; en_passant 0 means none.
int sonde_table(const int comptes[NB_COMPTES_TB], const int liste_blanche[TAILLE_LISTE_TB],
                const int liste_noire[TAILLE_LISTE_TB], int camp, int en_passant, int* score);
