#pragma once
// Move pickers (lazy, phase by phase, state per ply), the capture-only
// quiescence search and the static exchange evaluator.
#include <cstdint>

#include "board/types.h"

#include "search/recherche.h"

// Phases of the pickers. The caller sets the starting phase before the first call.
enum PhaseSelection {
    PHASE_HASH = 0,            // main picker starts here
    PHASE_PV = 1,
    PHASE_CAPTURES = 2,        // also the starting phase of the quiescence picker
    PHASE_BONNES_CAPTURES = 3,
    PHASE_TUEUR_1 = 4,
    PHASE_TUEUR_2 = 5,
    PHASE_CALMES = 6,          // also the starting phase of the evasion picker
    PHASE_HISTORIQUE = 7,
    PHASE_HISTORIQUE_SUITE = 8,
    PHASE_RESTE = 9,
    PHASE_RACINE = 10,         // the root list
};

struct EtatSelection {
    int phase;
    int bonnes_captures;  // good captures still to hand out
    int curseur;          // index in pile_coups
    int compte;           // history picks left in phase 8
    Coup coup_pv;         // the move handed out in phase 1, 0 if none
};

// One thread's pickers.
struct Selecteurs {
    EtatSelection etat_selection[PLY_MAX];
    int scores_coups[512];  // scratch scores, shared by all plies
};
extern constinit PAR_FIL Selecteurs sel;

// UCI option LimitedQuiescence: stop quiescence six plies below the horizon.
extern int option_quiescence_limitee;

// Piece values for ordering and exchange, by absolute type (the king is "infinite").
extern const int valeur_echange[7];

// Sets the starting phase of the ply's picker.
inline void demarre_selection(int ply, int phase) { sel.etat_selection[ply].phase = phase; }

Coup selection_coup(int camp, int ply, int index);
Coup selection_coup_echec(int camp, int ply, int index);
Coup selection_coup_quiescence(int camp, int ply, int seuil, int index);

// Number of legal evasions listed by selection_coup_echec at the ply.
int nombre_evasions(int ply);

int quiescence(int camp, int ply, int alpha, int beta);

// Material outcome for camp of the capture sequence on `arrivee` that begins with
// the piece on `depart`, sliders behind each capturer joining in.
int echange_statique(int depart, int arrivee, int camp);
