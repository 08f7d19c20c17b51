#pragma once
// What the front end searches with, beside the game record `partie`: the game's search
// (its go limits, clock, lines, hooks and helpers) and the state of its main thread.
#include "search/fil.h"
#include "search/recherche_partagee.h"

struct EtatMoteur {
    Recherche recherche;
    Fil fil{recherche};
};

// The front end's: made on the heap at the first call (zeroed as the old global state
// was: some paths, the book and PGN readers, evaluate without setting every field), and
// never freed: the process ends with it.
EtatMoteur& etat_moteur();
