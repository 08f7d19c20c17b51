#pragma once
// Syzygy tablebases, read through the Fathom probing code (tbprobe.h): the options,
// the set-up from SyzygyPath, WDL probes for the search and DTZ ranking of the
// root moves. The files themselves are checked by tablebases/syzygy_fichiers.h
// before the probing code may open them.
//
// Syzygy and the Gaviota kit (tables_finales.h) share the work this way: where a
// Syzygy table covers the material, its WDL value decides the game result (with the
// fifty-move rule when Syzygy50MoveRule is on), and Gaviota's distance to mate only
// refines a win or a loss that Syzygy confirms; a Syzygy draw (a cursed win or a
// blessed loss counted as a draw) is never turned into a Gaviota mate. Gaviota alone
// answers the material that no Syzygy table covers. So no position gets two results.
#include <cstdint>

#include "tablebases/bilan.h"

struct PositionRecherche;

struct PositionPartie;

// Options.
extern int syzygy_profondeur_sonde;  // SyzygyProbeDepth, 1 to 100 plies
extern bool syzygy_regle_50;         // Syzygy50MoveRule
extern int syzygy_limite_sonde;      // SyzygyProbeLimit, 0 to 7 men
constexpr int SYZYGY_PROFONDEUR_SONDE_DEFAUT = 1;
constexpr bool SYZYGY_REGLE_50_DEFAUT = true;
constexpr int SYZYGY_LIMITE_SONDE_DEFAUT = 7;

// Largest number of men of the tables taken up by the last SyzygyPath; 0 none.
extern int syzygy_pieces_max;
// Men up to which the search probes: the smaller of the limit and the largest table.
extern int syzygy_cardinalite;

// Scores of a tablebase result: above any evaluation, below every mate score.
constexpr int VALEUR_GAIN_TB = 25000;

// SyzygyProbeLimit.
void fixe_limite_sonde_syzygy(int limite);

// WDL values, for the side to move.
enum ResultatTb : int {
    TB_PERTE = -2,
    TB_PERTE_SAUVEE = -1,  // lost, but drawn by the fifty-move rule
    TB_NULLE = 0,
    TB_GAIN_MAUDIT = 1,    // won, but drawn by the fifty-move rule
    TB_GAIN = 2,
    TB_ECHEC = 99,         // the tables cannot tell
};

// A position as the probing code sees it: bitboards with a1 = bit 0.
struct PositionSyzygy {
    std::uint64_t blancs = 0, noirs = 0, rois = 0, dames = 0, tours = 0, fous = 0, cavaliers = 0, pions = 0;
    unsigned en_passant = 0;  // square passed over by a double step, 0 for none
    unsigned roques = 0;      // castling rights: any makes the position unprobeable
    unsigned regle_50 = 0;    // half-moves since the last capture or pawn move
    bool blanc_au_trait = true;
    int hommes() const;
};

// SyzygyPath: folders separated by ':' (';' on Windows). Takes up the tables found and
// returns what it found, pieces_max being syzygy_pieces_max. Empty drops the tables
// and finds nothing to tell (the options turn a GUI's "<empty>" into no text).
BilanTables init_syzygy(const char* chemins);

// The position of the search at `ply`, with camp to move.
PositionSyzygy position_syzygy_recherche(const PositionRecherche& pos, int camp, int ply);
// A position of the game record.
PositionSyzygy position_syzygy_partie(const PositionPartie& p, unsigned regle_50);

// WDL of the side to move, or TB_ECHEC. Safe from several search threads.
int sonde_wdl(const PositionSyzygy& p);

// WDL and DTZ (plies to the next zeroing move, signed like WDL; 0 in a draw) of the
// side to move; false when the tables cannot tell. Main thread only.
bool sonde_dtz(const PositionSyzygy& p, int& wdl, int& dtz);

// Score of a WDL value for the search at `ply`: a win counts from VALEUR_GAIN_TB
// down by the ply, a cursed win and a blessed loss are draws under the fifty-move rule.
int score_wdl(int wdl, int ply);

// One root move ranked by the tables: from, to (a1 = 0), promotion piece type
// (0 none, else CAVALIER..DAME) and its rank, higher better; `score` for display.
struct CoupClasse {
    int depart, arrivee, promotion;
    int rang;
    int score;
};
constexpr int MAX_COUPS_CLASSES = 256;

// Ranks every legal move of p with the DTZ tables, or with WDL when a DTZ file is
// missing. Returns how many moves (0 when the tables cannot rank them all).
// `repete`: a position has repeated since the last zeroing move.
int classe_coups_racine(const PositionSyzygy& p, bool repete, CoupClasse* coups);
