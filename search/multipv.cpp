#include "search/racine_interne.h"

#include "search/crochets.h"
#include "search/fil.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"
#include "search/temps.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int option_multipv = MULTIPV_DEFAUT;

// The lines are the main thread's (Recherche::lignes_multiples, lignes_en_cours: those
// of the iteration under way, in the order they were searched).

// A new search: no line yet, and the first one found is shown at once.
void efface_lignes(Recherche& r) {
    for (LigneMultiple& l : r.lignes_multiples) l.longueur = 0;
    r.lignes_affichees_ms = 0;
}

// The lines the user asked for: a chosen strength may search more, to draw among them,
// but those are its own business.
void affiche_lignes(Fil& fil, const LigneMultiple* lignes) {
    Recherche& r = *fil.recherche_principale;
    r.lignes_affichees_ms = temps_ecoule_ms(r);
    r.crochets.affiche_lignes(fil, lignes, std::min(option_multipv, r.nombre_lignes));
}

void note_ligne(Fil& fil, int ligne, int score, int d) {
    LigneMultiple& l = fil.recherche_principale->lignes_en_cours[ligne];
    l.score = score;
    l.profondeur = d;
    l.longueur = 0;
    for (int i = 0; i < fil.rech.longueur_pv[0] && i < 64; i++) {
        if (fil.rech.pv[0][i] == 0 || fil.rech.pv[0][i] == COUP_VIDE) break;
        l.coups[l.longueur++] = fil.rech.pv[0][i];
    }
}

// Line i becomes the search's line (its move is the answer).
void reprend_ligne(Fil& fil, int numero) {
    const LigneMultiple& l = fil.recherche.lignes_multiples[numero];
    for (int i = 0; i < l.longueur; i++) fil.rech.pv[0][i] = l.coups[i];
    fil.rech.pv[0][l.longueur] = 0;
    fil.rech.longueur_pv[0] = l.longueur;
    fil.rech.type_noeud[l.longueur] = NOEUD_NORMAL;
    fil.rech.score_racine = l.score;
}

void reprend_premiere_ligne(Fil& fil) { reprend_ligne(fil, 0); }

// Every line of the iteration is searched: best first, and the root list in that order.
void lignes_terminees(Fil& fil, int d) {
    Recherche& r = *fil.recherche_principale;
    const int nombre_lignes = r.nombre_lignes;
    LigneMultiple* lignes_multiples = r.lignes_multiples;
    std::copy(r.lignes_en_cours, r.lignes_en_cours + nombre_lignes, lignes_multiples);
    std::stable_sort(lignes_multiples, lignes_multiples + nombre_lignes,
                     [](const LigneMultiple& a, const LigneMultiple& b) { return a.score > b.score; });
    fil.racine.premiere_ligne = 0;
    for (int j = nombre_lignes - 1; j >= 0; j--)
        for (int i = 0; i < fil.racine.nombre_coups_racine; i++)
            if (fil.pos.pile_coups[fil.pos.debut_coups[0] + i] == (lignes_multiples[j].coups[0] & MASQUE_SANS_ECHEC)) {
                place_en_tete_racine(fil, i);
                break;
            }
    reprend_premiere_ligne(fil);
    iteration_terminee(fil, d, fil.rech.score_racine);
    affiche_lignes(fil, lignes_multiples);
}

// After `faites` lines of an iteration: those lines, then the last complete iteration's
// lines of the other moves. `sortie` may be lignes_multiples itself.
void fusionne_lignes(const Recherche& r, int faites, LigneMultiple* sortie) {
    const int nombre_lignes = r.nombre_lignes;
    LigneMultiple lignes[MULTIPV_MAX];
    int n = 0;
    for (int i = 0; i < faites; i++) lignes[n++] = r.lignes_en_cours[i];
    for (int i = 0; i < nombre_lignes && n < nombre_lignes; i++) {
        const LigneMultiple& l = r.lignes_multiples[i];
        if (l.longueur == 0) continue;
        bool vue = false;
        for (int j = 0; j < faites; j++)
            vue = vue || (lignes[j].coups[0] & MASQUE_SANS_ECHEC) == (l.coups[0] & MASQUE_SANS_ECHEC);
        if (!vue) lignes[n++] = l;
    }
    for (int i = 0; i < nombre_lignes; i++) sortie[i] = i < n ? lignes[i] : LigneMultiple{};
}

// A deep iteration of several lines can take minutes: a GUI is shown each line as it is
// found, with the other moves' lines of the iteration before, at most once a second.
void affiche_lignes_partielles(Fil& fil, int faites) {
    const Recherche& r = fil.recherche;
    if (temps_ecoule_ms(r) - r.lignes_affichees_ms < r.intervalle_lignes_ms) return;
    LigneMultiple lignes[MULTIPV_MAX];
    fusionne_lignes(r, faites, lignes);
    affiche_lignes(fil, lignes);
}

// Every line's outcome is known: each is a mate, given or received.
bool lignes_resolues(const Recherche& r) {
    for (int i = 1; i < r.nombre_lignes; i++)
        if (std::abs(r.lignes_multiples[i].score) <= SEUIL_MAT) return false;
    return true;
}
