/*
 * Writes the result lines an interface sees when a game ends, and tests the fifty-move and
 * repetition draws. annonce_fin_partie checks mate, stalemate, insufficient material and then the
 * draw count from test_nulle, which counts the current key among the game record's keys.
 */
#include "uci/fin_partie.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "eval/finale.h"
#include "platform/interface.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/fil.h"

int annonce_fin_partie(const Fil& fil, int apres_coup, int score, int camp) {
    if (score == MAT - 1) {
        ecrit_interface(camp == BLANC ? "info string ===> 1-0 {White mates}\n"
                                      : "info string ===> 0-1 {Black mates}\n");
        return 1;
    }
    // The search found the engine mated, or the root has no legal move: the engine's king attacked
    // means the other side mates, otherwise stalemate.
    if ((apres_coup == 1 && score == -MAT) || fil.racine.nombre_coups_racine == 0) {
        if (case_attaquee(fil.pos, fil.pos.case_roi[camp], camp ^ 1))
            ecrit_interface(camp == BLANC ? "info string ===> 0-1 {Black mates}\n"
                                          : "info string ===> 1-0 {White mates}\n");
        else
            ecrit_interface("info string ===> 1/2-1/2 {stalemate}\n");
        return 1;
    }
    // Before the engine's move, only mate and positions with no move are announced; the draws are
    // checked only after the reply.
    if (apres_coup == 0) return 1;
    if (materiel_insuffisant(fil.pos)) {
        ecrit_interface("info string ===> 1/2-1/2 {Insufficient material}\n");
        return 1;
    }
    const int n = test_nulle(fil);
    if (n == 1) ecrit_interface("info string ===> 1/2-1/2 {Drawn by 50-move rule}\n");
    if (n >= 3) ecrit_interface("info string ===> 1/2-1/2 {Drawn by 3-fold repetition}\n");
    return 1;
}

int test_nulle(const Fil& fil) {
    const int p = fil.pos.indice_historique, q = fil.pos.debut_repetitions;
    // More than 100 plies since debut_repetitions meets the fifty-move rule: p 130 and q 20 give
    // 110, so 1.
    if (p - q > 100) return 1;
    if (p < q) return 0;
    const int compte = repetitions(partie.cles, fil.pos.cle_position, p, q, TAILLE_PARTIE);
    return compte >= 3 ? compte : 0;
}
