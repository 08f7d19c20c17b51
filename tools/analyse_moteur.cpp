// The review's door into the search (tools/analyse_moteur.h): a search object of its
// own, out of book and with no hooks, so that nothing reads the input or prints lines
// while the review searches.
#include "tools/analyse_moteur.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "book/bibliotheque.h"
#include "search/fil.h"
#include "search/hash.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"
#include "tablebases/syzygy.h"
#include "uci/demarrage.h"
#include "uci/sortie.h"
#include "platform/interface.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

ReglagesMoteur reglages_pris;

// The review's search and its main thread, zeroed as the front end's are; ended
// (helpers joined) with the process.
struct MoteurRevue {
    Recherche recherche;
    Fil fil{recherche};
};
MoteurRevue& moteur() {
    static const std::unique_ptr<MoteurRevue> m = [] {
        std::unique_ptr<MoteurRevue> p(new MoteurRevue());
        p->recherche.avec_livre = false;
        return p;
    }();
    return *m;
}

constexpr int PLIS_AVANT_REPRISE = TAILLE_PARTIE - 2 * NB_ETATS_PLY - 8;

// The game record up to ply k, as "position ... moves" leaves it.
void place_partie(const std::string& fen, const std::vector<Coup>& coups, int k, bool echecs960) {
    Fil& fil = moteur().fil;
    // The FEN reader and installe_roques read the option; the search then plays castling
    // by roques_partie alone.
    const bool option = option_chess960;
    option_chess960 = option || echecs960;
    init_echiquier(&partie, position_depart, BLANC);
    if (!fen.empty()) {
        lit_epd(fen.c_str());
        restaure_echiquier(&partie);
    }
    for (int i = 0; i < k && i < static_cast<int>(coups.size()); i++) {
        const Coup m = coups[i];
        // A long game restarts, as "position ... moves" does in play, keeping the
        // positions since its last irreversible move: the search keeps room for its own
        // keys, and for a forced move's search of the position after it.
        if (partie.nb_coups >= PLIS_AVANT_REPRISE) reprend_echiquier(&partie);
        joue_coup_partie(fil.pos, &partie, depart(m), arrivee(m), promotion(m) ? lettres_noirs[promotion(m)] : ' ');
    }
    option_chess960 = option;
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
}

LimitesGo limites_des_reglages() {
    LimitesGo l;
    if (reglages_pris.profondeur > 0) {
        l.profondeur = reglages_pris.profondeur;
        l.duree_fixe_ms = -1;
    } else if (reglages_pris.noeuds > 0) {
        l.noeuds = reglages_pris.noeuds;
        l.duree_fixe_ms = -1;
    } else {
        l.duree_fixe_ms = reglages_pris.movetime_ms > 0 ? reglages_pris.movetime_ms : 1000;
    }
    return l;
}

}  // namespace

bool prepare_moteur(const ReglagesMoteur& reglages, std::string& erreur) {
    reglages_pris = reglages;
    {
        SortieMuette muette;
        initialise_programme();
    }
    alloue_hash(static_cast<std::int64_t>(reglages.hash_mo) << 20);
    moteur().recherche.aides.fixe_nombre(reglages.fils);
    option_multipv = 1;
    if (!reglages.syzygy.empty()) {
        SortieMuette muette;
        const BilanTables bilan = init_syzygy(reglages.syzygy.c_str());
        if (bilan.pieces_max == 0) {
            erreur = "no Syzygy tables in " + reglages.syzygy;
            return false;
        }
    }
    return true;
}

void regle_effort(const ReglagesMoteur& reglages) { reglages_pris = reglages; }

void nouvelle_partie_moteur() {
    MoteurRevue& m = moteur();
    m.recherche.aides.attend();
    efface_hash_pions(m.fil);
    efface_hash();
    efface_historique(m.fil);
    m.recherche.score_precedent = 0;
}

ResultatMoteur cherche_position_partie(const std::string& fen, const std::vector<Coup>& coups, int k, bool echecs960) {
    Recherche& recherche = moteur().recherche;
    Fil& fil = moteur().fil;
    ResultatMoteur r;
    place_partie(fen, coups, k, echecs960);
    if (partie.nb_coups >= TAILLE_PARTIE - 2 * NB_ETATS_PLY) return r;
    const int camp = partie.courante.trait;
    r.en_echec = case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1);
    prend_limites_go(recherche, limites_des_reglages(), camp, 0);
    int score;
    {
        SortieMuette muette;
        score = cherche_meilleur_coup(recherche, fil, partie);
        recherche.aides.attend();
    }
    r.noeuds = recherche.aides.noeuds_total(fil);
    r.profondeur = recherche.profondeur_terminee;
    if (score == -MAT) {
        r.sans_coup = true;
        r.mat = r.en_echec;
        r.valeur = 0;
        return r;
    }
    // A lone legal move is answered after one ply, as in play: its position after is
    // searched in its place, so that a forced move into a mate shows the mate.
    if (recherche.coups_legaux_racine == 1 && fil.rech.longueur_pv[0] >= 1) {
        const Coup seul = fil.rech.pv[0][0] & MASQUE_SANS_ECHEC;
        std::vector<Coup> suite(coups.begin(), coups.begin() + k);
        suite.push_back(seul);
        const ResultatMoteur apres = cherche_position_partie(fen, suite, k + 1, echecs960);
        r.noeuds += apres.noeuds;
        r.profondeur = apres.profondeur + 1;
        r.pv.assign(1, seul);
        r.pv.insert(r.pv.end(), apres.pv.begin(), apres.pv.end());
        if (apres.sans_coup) {
            r.mat = apres.mat;
            r.valeur = apres.mat ? 1 : 0;
        } else if (apres.mat) {
            r.mat = true;
            r.valeur = apres.valeur > 0 ? -apres.valeur : 1 - apres.valeur;
        } else {
            r.valeur = -apres.valeur;
        }
        return r;
    }
    score = score_affiche(fil, score);
    if (std::abs(score) >= SEUIL_AFFICHAGE_MAT) {
        r.mat = true;
        r.valeur = coups_avant_mat(score);
    } else {
        r.valeur = score;
    }
    for (int i = 0; i < fil.rech.longueur_pv[0] && i < 64; i++) {
        const Coup m = fil.rech.pv[0][i];
        if (m == 0 || m == COUP_VIDE) break;
        r.pv.push_back(m & MASQUE_SANS_ECHEC);
    }
    return r;
}

void arrete_moteur() { arret_recherche.store(1, std::memory_order_relaxed); }

bool position_du_livre(std::uint64_t cle) { return nb_cles_bibliotheque > 0 && cherche_cle_bibliotheque(cle) >= 0; }
