#pragma once
// Move pickers: lazy, phase by phase, state per ply (the main search's, the
// evasions', quiescence's).
#include <cstdint>

#include "board/echiquier.h"
#include "board/types.h"

#include "search/recherche.h"

struct Fil;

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
    // Quiescence's scores, beside each move of the stack: a ply's list keeps them while
    // the plies below it search.
    int notes_pile[TAILLE_PILE_COUPS];
};

Coup selection_coup(Fil& fil, int camp, int ply, int index);
Coup selection_coup_echec(Fil& fil, int camp, int ply, int index);
// Hands out the captures worth trying, best first (equal scores in generation order),
// one per call, until it answers 0; `seuil` is read at the first call of the ply.
Coup selection_coup_quiescence(Fil& fil, int camp, int ply, int seuil);

// Number of legal evasions listed by selection_coup_echec at the ply.
int nombre_evasions(Fil& fil, int ply);
