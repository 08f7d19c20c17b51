#include "uci/go.h"

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/classification.h"
#include "eval/evaluation.h"
#include "learning/apprentissage.h"
#include "platform/interface.h"
#include "search/crochets.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/temps.h"
#include "uci/commandes.h"
#include "uci/fin_partie.h"
#include "uci/journal.h"
#include "uci/sortie.h"
#include "uci/demarrage.h"
#include "uci/etat_moteur.h"

#include <cstring>

int recherche_en_cours = 0;

// During a search: every line already waiting, not one a poll, so that "isready" after a
// burst of lines is answered at once; a bounded number, so that a flood of input cannot
// hold the search.
static void traite_commandes_en_attente() {
    for (int n = 0; n < 64; n++) {
        traite_commande();
        if (arret_recherche || !entree_en_attente()) return;
    }
}

void installe_crochets(Recherche& r) {
    r.crochets.traite_commande = traite_commandes_en_attente;
    r.crochets.affiche_ligne_pv = affiche_ligne_pv;
    r.crochets.affiche_coup_courant = affiche_coup_courant;
    r.crochets.affiche_statistiques = affiche_statistiques;
    r.crochets.annonce_fin_partie = annonce_fin_partie;
    r.crochets.affiche_lignes = affiche_lignes_multiples;
}

// The opening name of the position after the engine's move, when it is known.
static void classe_ouverture() {
    if (roques_partie.echecs960) return;  // the names are those of standard openings
    Fil& fil = etat_moteur().fil;
    CodePosition code;
    code_position(fil.pos, code, partie.courante.trait, 0);
    char nom[TAILLE_NOM_OUVERTURE] = "";
    if (classe_position(code, nom, sizeof nom)) std::memcpy(nom_ouverture, nom, sizeof nom);
}

void cherche_et_joue() {
    Recherche& r = etat_moteur().recherche;
    Fil& fil = etat_moteur().fil;
    recherche_en_cours = 1;
    const int ponder = r.mode_ponder;
    const int camp = partie.courante.trait;
    charge_position(fil.pos, &partie);
    oublie_ligne_principale();
    const int score = cherche_meilleur_coup(r, fil, partie);

    char meilleur[8], reponse[8];
    if (option_apprentissage && score != -MAT) {
        texte_coup(fil.rech.pv[0][0], meilleur);
        note_apprentissage(fil.pos, &partie, meilleur, score, r.profondeur_terminee);
        chute_apprentissage(fil.pos, &partie, meilleur, score, r.profondeur_terminee);
    }
    if (score != -MAT) {
        const Coup m = fil.rech.pv[0][0];
        const Coup suite = fil.rech.longueur_pv[0] >= 2 ? fil.rech.pv[0][1] : 0;
        texte_coup(m, meilleur);
        joue_coup_partie(fil.pos, &partie, depart(m), arrivee(m), lettres_blancs[promotion(m)]);
        charge_position(fil.pos, &partie);
        rappelle_ligne_principale();
        if (option_ponder && suite != 0 && suite != COUP_VIDE)
            ecrit_interface("bestmove %s ponder %s\n", meilleur, texte_coup(suite, reponse));
        else
            ecrit_interface("bestmove %s\n", meilleur);
        // The helpers still unwinding read the tables that the bookkeeping below rebuilds.
        r.aides.attend();
        note_fin_coup(r, ponder);
        // The opening's name prints nothing and may read a file: after the answer.
        classe_ouverture();
    } else {
        // Mate or stalemate on the board: an analysis still waits for its "stop".
        attend_fin_ponder(r);
    }
    prepare_evaluation(fil);
    annonce_fin_partie(fil, 1, score, camp);
    // An interface waits for "bestmove" whatever the position: the null move says
    // there is none to play.
    if (score == -MAT) ecrit_interface("bestmove 0000\n");
    recherche_en_cours = 0;
}
