#pragma once
// The log "Talvor.log": a compact trace of each search for a person to read, one
// line per principal line shown and a statistics block when the search ends.
#include <cstdio>

struct Fil;

// Appended to while journal_actif is 1. "debug on|off" and the LogFile option open
// and close it through these two routines only.
extern int journal_actif;
constexpr int JOURNAL_DEFAUT = 0;  // the LogFile option's
extern std::FILE* fichier_journal;
void ouvre_journal();  // journal_actif = 1; opens the file unless already open
void ferme_journal();  // journal_actif = 0; closes the file if open

// The trace of a principal line: depth, marker ('>' the search's last line), nodes,
// whole seconds, score in pawns or as a mate, then `coups`, the moves each after a blank.
void journal_ligne_pv(const Fil& fil, int profondeur, int score, char marque, int secondes, const char* coups);
// The statistics block of a finished search (log only).
void affiche_statistiques(const Fil& fil, int score);
