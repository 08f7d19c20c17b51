#pragma once
// Search output: the "info" lines, the statistics block and trace in the log
// file, the game-end messages and the draw test behind them.
#include "board/types.h"

#include <cstdio>

struct LigneMultiple;

// The log "Talvor.log", appended to while journal_actif is 1. "debug on|off"
// and the LogFile option open and close it through these two routines only.
extern int journal_actif;
extern std::FILE* fichier_journal;
void ouvre_journal();  // journal_actif = 1; opens the file unless already open
void ferme_journal();  // journal_actif = 0; closes the file if open

void affiche_ligne_pv(int profondeur, int score, char marque);
void affiche_coup_courant(Coup coup, int numero);
// MultiPV: one "info multipv i ..." line for each best line of the search, best first.
void affiche_lignes_multiples(const LigneMultiple* lignes, int nombre);
void affiche_statistiques(int score);
int annonce_fin_partie(int apres_coup, int score, int camp);

// 1 under the fifty-move rule, the repetition count when the current position
// occurred at least three times, else 0.
int test_nulle();
