#include "learning/apprentissage.h"

#include "book/bibliotheque.h"
#include "learning/rapports.h"
#include "platform/interface.h"

int option_apprentissage = APPRENTISSAGE_DEFAUT;
std::int32_t scores_apprentissage[NB_SCORES_APPRENTISSAGE] = {};
std::int32_t score_apprentissage = SANS_REFERENCE;

namespace {

// The count of searches is 1 after a book move and grows by one per search without
// one: the k-th search out of book sees k + 1. Learning watches k = 1 to 10.
constexpr int APPRENTISSAGE_PREMIERE_RECHERCHE = 2;
constexpr int APPRENTISSAGE_DERNIERE_RECHERCHE = APPRENTISSAGE_PREMIERE_RECHERCHE + NB_SCORES_APPRENTISSAGE - 1;
bool dans_fenetre_apprentissage() {
    return recherches_depuis_livre >= APPRENTISSAGE_PREMIERE_RECHERCHE &&
           recherches_depuis_livre <= APPRENTISSAGE_DERNIERE_RECHERCHE;
}

// A fall of more than a third of a pawn is worth a look.
constexpr int CHUTE_NOTABLE = 33;

}  // namespace

// The go handler calls only while the option is on; both routines check it as
// well, so that a stray call neither prints nor writes anything.

void note_apprentissage(PositionRecherche& pos, const Echiquier* e, const char* texte_coup, int score, int profondeur) {
    if (!option_apprentissage || !dans_fenetre_apprentissage()) return;
    const int k = recherches_depuis_livre - APPRENTISSAGE_PREMIERE_RECHERCHE;
    scores_apprentissage[k] = score;
    ecrit_interface("info string Apprentissage : %d valeur=%d prof=%d\n", k, score, profondeur);
    if (recherches_depuis_livre == APPRENTISSAGE_DERNIERE_RECHERCHE) {
        if (std::FILE* f = ouvre_rapport("apprentissage.txt")) {
            rapport_apprentissage(pos, e, f, texte_coup);
            ferme_rapport(f);
        }
    }
}

void chute_apprentissage(PositionRecherche& pos, const Echiquier* e, const char* texte_coup, int score,
                         int profondeur) {
    if (!option_apprentissage) return;
    if (!dans_fenetre_apprentissage()) {
        score_apprentissage = SANS_REFERENCE;
        return;
    }
    if (score_apprentissage != SANS_REFERENCE &&
        static_cast<std::int64_t>(score_apprentissage) - score > CHUTE_NOTABLE) {
        ecrit_interface("info string Apprentissage Valeur : %d ---> %d\n", score_apprentissage, score);
        if (std::FILE* f = ouvre_rapport("Position.txt")) {
            rapport_position(pos, e, f, score_apprentissage, texte_coup, score, profondeur);
            ferme_rapport(f);
        }
    }
    score_apprentissage = score;
}
