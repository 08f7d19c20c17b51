#include "search/selectivite.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "eval/evaluation.h"
#include "search/hash.h"
#include "search/racine.h"
#include "search/selection.h"

#include <cstdint>
#include <cstdlib>

constinit PAR_FIL EtatSelectif selectif{};

int option_iid = 1;
int option_extension_singuliere = 0;
int option_extension_roi = 0;

namespace {

// Material without pawns: with little of it, zugzwang makes the null move unsafe deep down.
inline int pieces_sans_pions(int camp) {
    return camp == BLANC ? pos.materiel_blanc - 100 * pos.nb_pions_blancs
                         : pos.materiel_noir - 100 * pos.nb_pions_noirs;
}

inline int bilan_materiel(int camp) {
    return camp == BLANC ? pos.materiel_blanc - pos.materiel_noir : pos.materiel_noir - pos.materiel_blanc;
}

}  // namespace

int essaie_coup_nul(NoeudSelectif& n, int* score) {
    const int ply = n.ply;
    const int camp = n.camp;
    const int p = pieces_sans_pions(camp);
    if (n.resultat_hash == HASH_SANS_NUL || n.menace_mat || ply == 0 || selectif.coup_nul_joue[ply - 1] || n.en_echec)
        return 0;
    if (!(p > PIECES_NUL || n.profondeur < PROFONDEUR_NUL_SANS_PIECES)) return 0;
    if (bilan_materiel(camp) <= n.beta - MARGE_NUL) return 0;

    const int reduction = (n.profondeur > PROFONDEUR_NUL_PROFONDE && p > PIECES_NUL_PROFONDE) ? REDUCTION_NUL_PROFONDE
                                                                                           : REDUCTION_NUL;
    const int nd = n.profondeur - reduction;

    selectif.danger_roi_ply[BLANC][ply] = selectif.danger_roi_ply[BLANC][ply - 1];
    selectif.danger_roi_ply[NOIR][ply] = selectif.danger_roi_ply[NOIR][ply - 1];
    pos.debut_coups[ply + 1] = pos.debut_coups[ply];
    pos.etat_ply[ply + 1] = pos.etat_ply[ply];
    pos.etat_ply[ply + 1].en_passant = AUCUNE_CASE;
    const std::uint64_t cle = pos.cle_position;
    const std::uint32_t cle_p = pos.cle_pions;
    // The slot of the position after the pass holds a key no board has: otherwise the
    // nodes below would compare theirs with whatever an earlier line left there.
    pos.indice_historique++;
    if (unsigned(pos.indice_historique) < unsigned(TAILLE_PARTIE))
        pos.cles_historique[pos.indice_historique] = CLE_COUP_NUL;
    selectif.coup_nul_joue[ply] = 1;
    rech.promotion_jouee[ply] = 0;
    rech.valeur_capture[ply] = 0;
    rech.coup_courant[ply] = COUP_VIDE;
    compteurs.essais_coup_nul++;
    const int suivi = rech.suivi_pv;

    int v;
    if (nd >= 0) {
        v = -recherche(camp ^ 1, nd, ply + 1, -n.beta, -n.beta + 1, 0);
    } else {
        rech.ply_horizon = ply + 1;
        v = -quiescence(camp ^ 1, ply + 1, -n.beta, -n.beta + 1);
    }

    pos.cle_position = cle;
    pos.cle_pions = cle_p;
    rech.suivi_pv = suivi;
    selectif.coup_nul_joue[ply] = 0;
    pos.indice_historique--;
    if (arret_recherche) {
        *score = 0;
        return 1;
    }
    if (v >= n.beta) {
        compteurs.coupures_coup_nul++;
        rech.pv[ply][0] = COUP_VIDE;
        rech.longueur_pv[ply] = ply;
        rech.type_noeud[ply] = NOEUD_COUP_NUL;
        stocke_hash(camp, n.alpha_initial, n.beta, v, 0, n.profondeur, ply, n.menace_mat);
        *score = v;
        return 1;
    }
    // Passing loses to a mate: the side is under a mate threat, search every move deeper.
    if (v < -SEUIL_MENACE_MAT) n.menace_mat = 1;
    return 0;
}

int approfondissement_interne(NoeudSelectif& n) {
    const int ply = n.ply;
    if (!option_iid || ply == 0 || n.en_echec || n.menace_mat || n.profondeur <= PROFONDEUR_IID_MIN ||
        n.alpha_initial + 1 == n.beta || rech.coup_hash[ply] != 0)
        return 0;
    const int suivi = rech.suivi_pv;
    recherche(n.camp, n.profondeur - REDUCTION_IID, ply, n.alpha_initial, n.beta, 0);
    rech.suivi_pv = suivi;
    if (arret_recherche) return 1;
    // Without the check flag, so the pickers recognise it among generated moves.
    rech.coup_hash[ply] = rech.pv[ply][0] & MASQUE_SANS_ECHEC;
    return 0;
}

void teste_singulier(NoeudSelectif& n) {
    if (!option_extension_singuliere) return;
    const Coup stocke = sonde_singulier(n.camp, n.profondeur);
    if (stocke != 0) {
        n.coup_singulier = stocke;
        return;
    }
    if (n.ply > 0 && n.profondeur >= PROFONDEUR_SINGULIERE_MIN && !n.en_echec && phase_jeu != FINALE) {
        n.coup_singulier = coup_singulier(n.alpha, n.camp, n.profondeur, n.ply);
        if (arret_recherche) return;
        stocke_singulier(n.camp, n.coup_singulier & MASQUE_SANS_ECHEC, n.profondeur);
        selectif.drapeaux_extension[n.ply + 1] = 0;
    }
}

Coup coup_singulier(int alpha, int camp, int profondeur, int ply) {
    const int suivi = rech.suivi_pv;
    const Coup hash = rech.coup_hash[ply];
    selectif.drapeaux_extension[ply + 1] = 0;
    demarre_selection(ply, PHASE_HASH);

    int legaux = 0;
    int reussites = 0;
    Coup candidat = 0;
    Coup m;
    for (int index = 0; (m = selection_coup(camp, ply, index)) != 0; index++) {
        rech.valeur_capture[ply] = classe_capture[std::abs(pos.plateau[arrivee(m)])];
        rech.promotion_jouee[ply] = promotion(m);
        joue_coup(camp, ply, m);
        if (case_attaquee(pos.case_roi[camp], camp ^ 1)) {
            dejoue_coup(camp, ply, m);
            continue;
        }
        legaux++;
        if (legaux == 2) rech.suivi_pv = 0;
        if (legaux == 3 && reussites == 0) {
            dejoue_coup(camp, ply, m);
            break;
        }
        const int echec = case_attaquee(pos.case_roi[camp ^ 1], camp) ? 1 : 0;
        rech.coup_courant[ply] = echec ? (m | DRAPEAU_ECHEC) : m;
        // A null window fifty below alpha, four plies shallower.
        const int v = -recherche(camp ^ 1, profondeur - REDUCTION_SINGULIERE, ply + 1, MARGE_SINGULIERE - alpha,
                                 MARGE_SINGULIERE + 1 - alpha, echec);
        if (arret_recherche) {
            dejoue_coup(camp, ply, m);
            rech.suivi_pv = suivi;
            return 0;
        }
        if (v >= alpha - 50) {
            reussites++;
            candidat = rech.coup_hash[ply];
        }
        dejoue_coup(camp, ply, m);
        if (reussites == 2) break;
    }
    rech.suivi_pv = suivi;
    rech.coup_hash[ply] = hash;
    return reussites == 1 ? candidat : 0;
}

namespace {

inline int est(int case_, int code) { return pos.plateau[case_] == code; }

// Pawns and bishops in front of and beside the king shelter it.
int abri_roi(int couleur, int k) {
    const int s = couleur == BLANC ? 1 : -1;  // piece codes of the king's side
    const int pion = PION * s;
    const int fou = FOU * s;
    if (couleur == BLANC ? k > 47 : k < 16) return 0;
    const int avant = couleur == BLANC ? 8 : -8;
    int abri = 0;
    int gauche = 0;
    int droite = 0;
    if (colonne(k) != 0) {
        gauche = est(k + avant - 1, pion);
        abri += gauche + est(k - 1, fou) + est(k - 1, pion);
    }
    if (colonne(k) != 7) {
        droite = est(k + avant + 1, pion);
        abri += droite + est(k + 1, fou) + est(k + 1, pion);
    }
    const int f = pos.plateau[k + avant];
    abri += (f == fou) + 2 * (f == pion);
    if (gauche || droite || f == pion || f == fou) abri += 2 + est(k + 2 * avant, pion);
    return abri;
}

// Enemy pieces bearing on the squares around the king.
int attaque_roi(int couleur, int k) {
    const Bitboard amis = pos.occupation[couleur] & ~masque_case[k];
    const Bitboard ennemis = pos.occupation[couleur ^ 1];
    const Bitboard dames_ennemies = couleur == BLANC ? pos.dames_noires : pos.dames_blanches;
    int attaque = 0;
    for (Bitboard voisins = attaques_roi[k]; voisins;) {
        const int q = premiere_case(voisins);
        voisins &= ~masque_case[q];
        const Bitboard a = attaquants(q);
        const int n = compte_bits(a & ennemis);
        if (n > 0) {
            attaque += n;
            if (!(a & amis)) attaque += 1;
            if (n > 1 && (a & dames_ennemies)) attaque += 2;
        }
    }
    return attaque;
}

}  // namespace

void danger_roi(int ply) {
    for (int couleur = BLANC; couleur <= NOIR; couleur++) {
        const int k = pos.case_roi[couleur];
        const int s = abri_roi(couleur, k);
        const int a = attaque_roi(couleur, k);
        const int t = a - s / 3;
        selectif.danger_roi_ply[couleur][ply] = 2 * a + t * t;
    }
}

int extension(const NoeudSelectif& n, Coup m) {
    const int ply = n.ply;
    const int camp = n.camp;
    const int d = racine.profondeur_max;
    int e = 0;
    if (ply > 0 && rech.valeur_capture[ply - 1] != 0 && rech.valeur_capture[ply] == rech.valeur_capture[ply - 1] &&
        arrivee(m) == arrivee(rech.coup_courant[ply - 1]) && !(selectif.drapeaux_extension[ply - 1] & EXT_RECAPTURE)) {
        e = EXTENSION_RECAPTURE;
        selectif.drapeaux_extension[ply] |= EXT_RECAPTURE;
        compteurs.extensions_recaptures++;
    }
    if (piece(m) == PION && rangee(arrivee(m)) == (camp == BLANC ? 6 : 1)) {
        e += EXTENSION_PION_7E;
        selectif.drapeaux_extension[ply] |= EXT_PION;
    }
    if (n.en_echec && ply <= d + 4 && nombre_evasions(ply) == 1) {
        e += EXTENSION_COUP_UNIQUE;
        selectif.drapeaux_extension[ply] |= EXT_COUP_UNIQUE;
        compteurs.extensions_coup_unique++;
    }
    if (n.menace_mat) {
        e += EXTENSION_MENACE_MAT;
        compteurs.extensions_menace_mat++;
    }
    if (m & DRAPEAU_ECHEC) {
        e += EXTENSION_ECHEC;
        selectif.drapeaux_extension[ply + 1] = EXT_ECHEC;
        compteurs.extensions_echecs++;
    } else {
        selectif.drapeaux_extension[ply + 1] = 0;
    }
    if (option_extension_roi != 0 && phase_jeu != FINALE && ply > 0 && selectif.drapeaux_extension[ply] == 0) {
        danger_roi(ply);
        const int adverse = camp ^ 1;
        if (selectif.danger_roi_ply[adverse][ply] - selectif.danger_roi_ply[adverse][ply - 1] > SEUIL_DANGER_ROI) {
            e += option_extension_roi;
            compteurs.extensions_securite_roi++;
        }
    }
    if (n.coup_singulier != 0 && (m & MASQUE_SANS_ECHEC) == n.coup_singulier) {
        e += EXTENSION_SINGULIERE;
        compteurs.extensions_singulieres++;
    }
    // Far beyond the nominal depth, extensions only half count.
    if (ply > 2 * d) e /= 2;
    return e > EXTENSION_MAX ? EXTENSION_MAX : e;
}
