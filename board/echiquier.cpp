// The game record and the loading of the search position from it.
#include "board/echiquier.h"

#include "board/cles.h"

#include <cstring>
#include <initializer_list>

Echiquier partie;
RoquesPartie roques_partie;
bool option_chess960 = false;

// The index is 8 x rank + file, starting at a1. Positive codes are White and negative codes are
// Black.
const std::int32_t position_depart[64] = {
     4,  2,  3,  5,  6,  3,  2,  4,
     1,  1,  1,  1,  1,  1,  1,  1,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
    -1, -1, -1, -1, -1, -1, -1, -1,
    -4, -2, -3, -5, -6, -3, -2, -4};


void init_echiquier(Echiquier* e, const std::int32_t cases[64], int trait) {
    // Both positions get full castling rights, corner rooks and no en passant square.
    for (int s = 0; s < 64; s++) e->courante.cases[s] = e->initiale.cases[s] = cases[s];
    for (PositionPartie* p : {&e->courante, &e->initiale}) {
        p->dernier_irreversible = 0;
        p->en_passant = AUCUNE_CASE;
        p->roque_blanc = DROIT_PETIT_ROQUE | DROIT_GRAND_ROQUE;
        p->roque_noir = DROIT_PETIT_ROQUE | DROIT_GRAND_ROQUE;
        p->trait = trait;
        p->tour_roque[BLANC][0] = H1, p->tour_roque[BLANC][1] = A1;
        p->tour_roque[NOIR][0] = H8, p->tour_roque[NOIR][1] = A8;
    }
    // Only the game record sets roques_partie; any other Echiquier leaves it as it is.
    if (e == &partie) installe_roques(e->initiale);
    e->apres_irreversible = e->initiale;
    e->pli_irreversible = 0;
    e->nb_coups = 0;
    e->cles[0] = cle_plateau(e->courante.cases);
    // The program plays the side that is not to move.
    e->camp_programme = trait ^ 1;
}

void installe_roques(const PositionPartie& p) {
    // ailleurs becomes true when a held castling right has its rook off the corner, or the king
    // off the e-file. Example: a white king-side right with its rook on g1 sets it.
    bool ailleurs = false;
    for (int camp : {BLANC, NOIR}) {
        const int droits = camp == BLANC ? p.roque_blanc : p.roque_noir, base = camp == BLANC ? A1 : A8;
        const int roi = camp == BLANC ? ROI : -ROI;
        for (int cote = 0; cote < 2; cote++) {
            const int coin = base + (cote == 0 ? 7 : 0);
            roques_partie.tour[camp][cote] = std::uint8_t(coin);
            // Without the right, the corner stays the rook square and nothing is checked.
            if (!(droits & (cote == 0 ? DROIT_PETIT_ROQUE : DROIT_GRAND_ROQUE))) continue;
            roques_partie.tour[camp][cote] = p.tour_roque[camp][cote];
            if (p.tour_roque[camp][cote] != coin || p.cases[base + 4] != roi) ailleurs = true;
        }
    }
    roques_partie.echecs960 = option_chess960 || ailleurs;
}

void restaure_echiquier(Echiquier* e) {
    if (e == &partie) installe_roques(e->initiale);
    // Every recorded move is dropped, and the key history restarts with the key of the first
    // position.
    e->courante = e->initiale;
    e->apres_irreversible = e->initiale;
    e->pli_irreversible = 0;
    e->nb_coups = 0;
    e->cles[0] = cle_plateau(e->courante.cases);
    e->camp_programme = e->courante.trait ^ 1;
}

void reprend_echiquier(Echiquier* e) {
    // Past fifty moves without an irreversible one the fifty-move rule has drawn the
    // game already: what came before the restart no longer matters.
    constexpr int PLIS_GARDES_MAX = 100;
    const int debut = e->pli_irreversible, garde = e->nb_coups - debut;
    // The record restarts from its current position when no irreversible ply is recorded, when the
    // count is negative, or when more than 100 plies are kept.
    if (debut <= 0 || garde < 0 || garde > PLIS_GARDES_MAX) {
        e->initiale = e->courante;
        e->initiale.dernier_irreversible = 0;
        restaure_echiquier(e);
        return;
    }
    // The regions overlap, hence memmove. There is one more key than moves, since cles[i] is the
    // key after i plies. Example: nb_coups 480 and pli_irreversible 450 move coups[450 ... 479]
    // and cles[450 ... 480] down to index 0, and nb_coups becomes 30.
    std::memmove(e->coups, e->coups + debut, sizeof e->coups[0] * std::size_t(garde));
    std::memmove(e->cles, e->cles + debut, sizeof e->cles[0] * std::size_t(garde + 1));
    e->initiale = e->apres_irreversible;
    e->initiale.dernier_irreversible = 0;
    e->courante.dernier_irreversible = 0;
    e->apres_irreversible = e->initiale;
    e->pli_irreversible = 0;
    e->nb_coups = garde;
    e->camp_programme = e->courante.trait ^ 1;
}

void fixe_trait(Echiquier* e, int trait) {
    e->courante.trait = trait;
    e->camp_programme = trait ^ 1;
}

void programme_au_trait(Echiquier* e) { e->camp_programme = e->courante.trait; }

void charge_position(PositionRecherche& pos, Echiquier* e) {
    copie_position(pos, e);
    // The position's piece key goes to the current slot, so repetition walks from the search see
    // it.
    e->cles[e->nb_coups] = pos.cle_position;
}

void copie_position(PositionRecherche& pos, const Echiquier* e) {
    const PositionPartie& p = e->courante;
    for (int s = 0; s < 64; s++) pos.plateau[s] = std::int8_t(p.cases[s]);
    // Only ply 0 of etat_ply is set; the search fills the later plies.
    pos.etat_ply[0].en_passant = p.en_passant;
    pos.etat_ply[0].roque_blanc = p.roque_blanc;
    pos.etat_ply[0].roque_noir = p.roque_noir;
    pos.etat_ply[0].dernier_irreversible = p.dernier_irreversible;
    pos.camp_programme = e->camp_programme;
    pos.camp_adverse = pos.camp_programme ^ 1;
    recalcule_position(pos);
    // The search's keys follow the game's keys in the history, and repetitions count back to the
    // last irreversible move.
    pos.indice_historique = e->nb_coups;
    pos.debut_repetitions = p.dernier_irreversible;
}
