// Endgame tablebases, the engine's side: set-up from the options, the search
// position as counts and square lists, and the kit's value as an engine score.
#include "tablebases/tables_finales.h"

#include "board/bitboards.h"
#include "board/types.h"
#include "tablebases/kit.h"

#include <new>

int tb_pieces_max = 0;
int taille_cache_tb = MO_CACHE_TB_DEFAUT * 1048576;
unsigned char* cache_tb = nullptr;

namespace {

// Frees the old buffer and hands the kit a new one of taille_cache_tb bytes;
// when it cannot be had the kit goes on without its value cache.
void remplace_cache() {
    delete[] cache_tb;
    cache_tb = taille_cache_tb > 0 ? new (std::nothrow) unsigned char[taille_cache_tb] : nullptr;
    tb_fixe_cache(cache_tb, cache_tb ? taille_cache_tb : 0);
}

// One side's pieces into its counts and list; false when a group would overflow.
bool remplit_camp(const Bitboard* pieces, int roi, int* comptes, int* liste) {
    liste[LISTE_TB_ROI] = roi;
    for (int type = PION; type <= DAME; type++) {
        Bitboard b = pieces[type - PION];
        int n = 0;
        while (b) {
            const int s = premiere_case(b);
            b ^= masque_case[s];
            if (n == 4) return false;
            liste[liste_tb_groupe(type) + n++] = s;
        }
        comptes[type - PION] = n;
    }
    return true;
}

}  // namespace

void fixe_cache_tables_finales(int octets) {
    taille_cache_tb = octets;
    remplace_cache();
}

BilanTables init_tables_finales(const char* chemin) {
    BilanTables bilan(FamilleTables::GAVIOTA);
    tb_pieces_max = bilan.pieces_max = tb_initialise(chemin, bilan);
    remplace_cache();
    return bilan;
}

int sonde_tables_finales(PositionRecherche& pos, int camp, int* score) {
    const Bitboard blancs[5] = {pos.pieces[BLANC][PION], pos.pieces[BLANC][CAVALIER], pos.pieces[BLANC][FOU],
                                pos.pieces[BLANC][TOUR], pos.pieces[BLANC][DAME]};
    const Bitboard noirs[5] = {pos.pieces[NOIR][PION], pos.pieces[NOIR][CAVALIER], pos.pieces[NOIR][FOU],
                               pos.pieces[NOIR][TOUR], pos.pieces[NOIR][DAME]};
    int comptes[NB_COMPTES_TB] = {};
    int liste_blanche[TAILLE_LISTE_TB] = {};
    int liste_noire[TAILLE_LISTE_TB] = {};
    if (!remplit_camp(blancs, pos.case_roi[BLANC], comptes, liste_blanche) ||
        !remplit_camp(noirs, pos.case_roi[NOIR], comptes + 5, liste_noire))
        return 0;
    return sonde_table(comptes, liste_blanche, liste_noire, camp, 0, score);
}

int sonde_table(const int comptes[NB_COMPTES_TB], const int liste_blanche[TAILLE_LISTE_TB],
                const int liste_noire[TAILLE_LISTE_TB], int camp, int en_passant, int* score) {
    int table = tb_indice_table(comptes);
    if (table == 0) return 0;
    const int* premiere = liste_blanche;
    const int* seconde = liste_noire;
    int echange = 0;
    if (table < 0) {
        // The table has the colours the other way round: Black plays White's part.
        table = -table;
        premiere = liste_noire;
        seconde = liste_blanche;
        camp ^= 1;
        echange = 1;
    }
    if (!tb_table_disponible(table, camp)) return 0;
    const int case_en_passant = en_passant == 0 ? 128 : en_passant;
    const FonctionIndexTb fonction = tb_fonction_index(table, camp);
    if (!fonction) return 0;
    const int r = tb_lit_valeur(table, camp, fonction(premiere, seconde, case_en_passant, echange));
    if (r == TB_INCONNU) return 0;
    // A win in n moves becomes 30001 - 2n (29999 mates with the next move), a
    // loss in n moves 2n - 30000: the engine's mate scores for those plies.
    *score = r == 0 ? 0 : r > 0 ? 2 * r - 35533 : 2 * r + 35532;
    return 1;
}
