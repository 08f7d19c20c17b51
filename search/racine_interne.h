#pragma once
// What the rooms of the root share among themselves, inside search/ only. The root is
// cut in five: the entry point, book and forced answers and the helpers' start
// (racine.cpp); the root list, its ordering and the Syzygy ranking (liste_racine.cpp);
// the iterations with their aspiration windows and the completed line (iterations.cpp);
// the MultiPV lines (multipv.cpp); a chosen strength's budgets and draw (force_racine.cpp).
#include "search/racine.h"

#include <cstdint>

struct Fil;

// The root list (liste_racine.cpp)
void classe_racine_tables(Fil& fil);

// The iterations (iterations.cpp)
int approfondit(Fil& fil, int camp, int premiere, int limite);
int iterations(Fil& fil, int camp, int limite);
void iteration_terminee(Fil& fil, int d, int score);

// The MultiPV lines (multipv.cpp)
void efface_lignes(Recherche& r);
void affiche_lignes(Fil& fil, const LigneMultiple* lignes);
void note_ligne(Fil& fil, int ligne, int score, int d);
void reprend_ligne(Fil& fil, int numero);
void reprend_premiere_ligne(Fil& fil);
void lignes_terminees(Fil& fil, int d);
void fusionne_lignes(const Recherche& r, int faites, LigneMultiple* sortie);
void affiche_lignes_partielles(Fil& fil, int faites);
bool lignes_resolues(const Recherche& r);

// A chosen strength in the search (force_racine.cpp)
int lignes_voulues();
void arme_budgets(Fil& fil);
int tire_ligne_jouee(Fil& fil);
