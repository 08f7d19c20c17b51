#pragma once
// Search output: the "info" lines a GUI shows while the engine searches, the
// principal line with its score, the MultiPV lines and the current move.
#include "board/types.h"
#include "search/recherche.h"

struct Fil;

struct LigneMultiple;

// From this a score is shown as a mate in moves: every score of the mate band, so that
// no mate distance reaches a GUI as centipawns.
constexpr int SEUIL_AFFICHAGE_MAT = SEUIL_MAT + 1;

// UCI option UCI_ShowWDL: "wdl W D L" (per mille, side to move) after every score shown.
extern int option_montre_wdl;
constexpr int MONTRE_WDL_DEFAUT = 0;

void affiche_ligne_pv(const Fil& fil, int profondeur, int score, char marque);
void affiche_coup_courant(Coup coup, int numero);
// MultiPV: one "info multipv i ..." line for each best line of the search, best first.
void affiche_lignes_multiples(const Fil& fil, const LigneMultiple* lignes, int nombre);

// The principal line shown last (line 1 with MultiPV) is the line a GUI keeps when it
// takes the last line received as the engine's: before "bestmove" it is sent again if
// any other line (a mate message, lines 2 and beyond, a learning note) came after it.
void oublie_ligne_principale();    // a new search has shown no line yet
void rappelle_ligne_principale();  // just before "bestmove"
