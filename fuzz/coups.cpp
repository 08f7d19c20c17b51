// Move texts of a "position" command, arbitrary bytes split at blanks, played into the
// game record from a few starting positions (Chess960 ones among them); then the search position is loaded and its
// moves are generated, made and unmade: after each make the keys are those of the board,
// after each unmake the position is the one before, from any position pseudo-legal play
// reaches; other positions are only required not to crash.
#include <cstring>
#include <string>

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "fuzz/harnais.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {
const char* const departs[] = {
    nullptr,  // the start position
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - -",
};
// Chess960 starts and a middle game with its rights, for a first byte from 0xF0: their
// castling is the king taking its own rook.
const char* const departs_960[] = {
    "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec - 0 1",
    "nrqbbnkr/pppppppp/8/8/8/8/PPPPPPPP/NRQBBNKR w HBhb - 0 1",
    "rk4r1/8/8/8/8/8/8/2RK1R2 w FC ga - 0 1",
    "7k/8/8/8/8/8/8/rR2K3 w B - 0 1",
};
// What make/unmake keep beside the byte board, to compare before and after.
struct Empreinte {
    std::int8_t plateau[64];
    Bitboard ensembles[17];
    std::int8_t rois[2];
    std::uint64_t cle;
    std::uint32_t cle_pions;
    std::int32_t compteurs[6];

    bool operator==(const Empreinte& o) const {
        return std::memcmp(plateau, o.plateau, sizeof plateau) == 0 &&
               std::memcmp(ensembles, o.ensembles, sizeof ensembles) == 0 && rois[0] == o.rois[0] &&
               rois[1] == o.rois[1] && cle == o.cle && cle_pions == o.cle_pions &&
               std::memcmp(compteurs, o.compteurs, sizeof compteurs) == 0;
    }
};

Empreinte empreinte(const PositionRecherche& pos) {
    Empreinte e;
    std::memcpy(e.plateau, pos.plateau, sizeof e.plateau);
    const Bitboard b[17] = {pos.occupation[0],
                            pos.occupation[1],
                            pos.pieces[BLANC][PION],
                            pos.pieces[BLANC][CAVALIER],
                            pos.pieces[BLANC][FOU],
                            pos.pieces[BLANC][TOUR],
                            pos.pieces[BLANC][DAME],
                            pos.pieces[NOIR][PION],
                            pos.pieces[NOIR][CAVALIER],
                            pos.pieces[NOIR][FOU],
                            pos.pieces[NOIR][TOUR],
                            pos.pieces[NOIR][DAME],
                            pos.tours_dames,
                            pos.fous_dames,
                            pos.occupation_90,
                            pos.occupation_a8h1,
                            pos.occupation_a1h8};
    std::memcpy(e.ensembles, b, sizeof b);
    e.rois[0] = pos.case_roi[0];
    e.rois[1] = pos.case_roi[1];
    e.cle = pos.cle_position;
    e.cle_pions = pos.cle_pions;
    const std::int32_t c[6] = {pos.materiel_blanc, pos.materiel_noir, pos.nb_pions_blancs,
                               pos.nb_pions_noirs, pos.unites_blanc,  pos.unites_noir};
    std::memcpy(e.compteurs, c, sizeof c);
    return e;
}
// Is the move text one the generator offers in the record's position? Texts are played
// unchecked, as the engine plays them; from a position no play reaches (a pawn gone
// backwards, a piece moved for the other side) make keeps no promise about the keys.
bool coup_offert(PositionRecherche& pos, const char* texte) {
    if (std::strlen(texte) < 4) return false;
    const int de = 8 * (texte[1] - '1') + (texte[0] - 'a');
    const int vers = 8 * (texte[3] - '1') + (texte[2] - 'a');
    programme_au_trait(&partie);
    charge_position(pos, &partie);
    const int fin = genere_coups(pos, partie.courante.trait, 0);
    for (int k = pos.debut_coups[0]; k < fin; k++)
        if (depart(pos.pile_coups[k]) == de && arrivee(pos.pile_coups[k]) == vers) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    FilEvaluation& fil = position_moteur();
    static bool pret = (harnais::etat_initial(), true);
    (void)pret;
    if (taille < 1 || taille > 8192) return 0;
    init_echiquier(&partie, position_depart, BLANC);
    if (const char* fen = donnees[0] >= 0xF0 ? departs_960[donnees[0] % 4] : departs[donnees[0] % 4]) {
        lit_epd(fen);
        restaure_echiquier(&partie);
    }
    std::string texte(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    std::size_t i = 0;
    bool atteignable = true;  // every text so far was a move the generator offers
    while (i < texte.size()) {
        std::size_t fin = texte.find(' ', i);
        if (fin == std::string::npos) fin = texte.size();
        if (fin > i) {
            if (partie.nb_coups >= PLIS_PARTIE_MAX) break;
            const std::string coup = texte.substr(i, fin - i);
            atteignable = atteignable && coup_offert(fil.pos, coup.c_str());
            joue_coup_texte(fil.pos, &partie, coup.c_str());
        }
        i = fin + 1;
    }
    programme_au_trait(&partie);
    charge_position(fil.pos, &partie);
    int camp = partie.courante.trait;
    int fin = genere_coups(fil.pos, camp, 0);
    const Empreinte avant = empreinte(fil.pos);
    for (int k = fil.pos.debut_coups[0]; k < fin; k++) {
        joue_coup(fil.pos, camp, 0, fil.pos.pile_coups[k]);
        // The keys make keeps move by move are those of the board it leaves.
        const std::uint64_t cle = fil.pos.cle_position;
        const std::uint32_t cle_pions = fil.pos.cle_pions;
        recalcule_cles(fil.pos);
        if (atteignable && (fil.pos.cle_position != cle || fil.pos.cle_pions != cle_pions)) __builtin_trap();
        dejoue_coup(fil.pos, camp, 0, fil.pos.pile_coups[k]);
        // Unmake gives back the board, its sets of squares, keys and material.
        if (atteignable && !(empreinte(fil.pos) == avant)) __builtin_trap();
    }
    ecrit_fen(&partie);
    return 0;
}
