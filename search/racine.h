#pragma once
// The root of the search as the rest of the engine sees it: the entry point, book and
// forced answers and the helpers' start (racine.cpp); the list of legal root moves with
// its records (liste_racine.cpp); iterative deepening with an aspiration window and the
// completed line (iterations.cpp); the MultiPV lines (multipv.cpp).
#include "board/echiquier.h"
#include "board/types.h"
#include "eval/tables_position.h"

#include <cstdint>

struct Fil;
struct Recherche;

// One record per legal root move, in step with the root list (ply 0 of pile_coups).
struct EnregistrementRacine {
    Coup coup;
    int note_tri;              // initial ordering score
    bool fait;                 // searched in the current pass of the iteration
    std::uint32_t noeuds_coup; // nodes of the move's last search
    int changements;           // times it became the iteration's best move
};

constexpr int MAX_COUPS_RACINE = 512;

// MultiPV: the root searches its best `lignes` moves at each iteration, each line with
// the moves of the lines before it left out; the search then runs over the root list
// from index premiere_ligne on (EtatRacine). 1 and 0 on helper threads and by default.
constexpr int MULTIPV_MAX = 64;

// Syzygy at the root: whether the tables ranked the root moves of this search (only
// the best-ranked are searched), and the result they give, shown instead of the
// search's score unless the search finds a mate.
struct RacineTables {
    bool classee = false;
    int score = 0;
};

// One thread's root: its list of moves and records, its deepening and its flags.
struct EtatRacine {
    EnregistrementRacine enregistrements_racine[MAX_COUPS_RACINE];
    int nombre_coups_racine;

    int iteration;            // depth of the iteration under way (the limit is the go's depth)
    int score_reference;      // score of the last completed iteration
    int profondeur_pv;        // iteration at which the root line was found (shown with it)

    // Per-iteration flags.
    bool fenetre_ouverte;      // a fail-high re-search is under way
    bool echec_bas_racine;     // the iteration failed low
    bool premier_coup_racine;  // the root is still on its first move

    Coup pv_precedente[64];   // root line of the last completed iteration
    int premiere_ligne;       // MultiPV: the line being searched, as an index in the root list

    RacineTables tables;  // the main thread's; a helper's stays unranked

    // The thread's copy of the game's keys, to which its search appends its own: the
    // game record stays as its owner left it.
    std::uint64_t cles_partie[TAILLE_PARTIE];
};

// UCI option Ponder: a ponder move in the reply; the game-end check at search start is skipped.
extern int option_ponder;
constexpr int PONDER_DEFAUT = 0;

extern int option_multipv;  // UCI option MultiPV, 1 to MULTIPV_MAX
constexpr int MULTIPV_DEFAUT = 1;

// The best lines of the main thread's search, best first (Recherche::lignes_multiples):
// complete at the end of each iteration (lines of the unfinished iteration come first
// when a search is cut short).
struct LigneMultiple {
    int score;
    int profondeur;
    int longueur;  // moves in `coups`
    Coup coups[64];
};

// What a helper thread needs of the main thread's root, copied before the helpers start.
struct DepartAide {
    Echiquier partie;  // the game record, which the main thread goes on to change
    int camp;
    int nombre;  // root moves
    Coup coups[MAX_COUPS_RACINE];
    RacineEvaluation racine_eval;  // the evaluation's root state
    EnregistrementRacine enregistrements[MAX_COUPS_RACINE];
    std::int32_t historique[2][4096];
};
// Main thread: its root, as the helpers take it.
void prepare_depart_aide(Fil& fil, DepartAide& d);
// Helper thread: sets up its own position and tables from the game record and d, then
// deepens over the same root until the stop flag is raised.
void recherche_aide(Fil& fil, const DepartAide& d);

// Searches the current position of `partie` with the search `r` and its main thread
// `fil` (whose position the caller has loaded from partie, charge_position); best move in
// pv[0][0], expected reply in pv[0][1]. -30000 when there is no legal move (the line is
// then untouched). The game record is only read.
int cherche_meilleur_coup(Recherche& r, Fil& fil, const Echiquier& partie);

// The root list of the game's current position, ordered.
void prepare_racine(Fil& fil, const Echiquier& partie);
// Re-orders the root moves after the first by the nodes spent on them.
void trie_racine(Fil& fil);
// Extends the root line from the transposition table from ply i on.
void complete_pv(Fil& fil, int i, int camp);
// Moves root move `index` and its record to the front, shifting the others back.
void place_en_tete_racine(Fil& fil, int index);
// While a ponder search runs, serves input until "ponderhit" or "stop".
void attend_fin_ponder(const Recherche& r);
// Limits and state for a search to a fixed depth from cleared tables, out of book and off
// the clock: the same position then always takes the same nodes (bench, tests).
void prepare_profondeur_fixe(Recherche& r, Fil& fil, int profondeur);

// The score shown for a root score: the tables' result when they ranked the root.
int score_affiche(const Fil& fil, int score);
