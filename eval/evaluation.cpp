/*
 * Computes the static score of the search position for the side asked. It adds material and the
 * minor-piece imbalance first, then the pawn, passed-pawn, castling and king-safety terms, then
 * either the board walk (middle game) or the ending's piece terms. Two lazy exits skip work when
 * the score is far outside the alpha-beta window. A per-thread cache, keyed by position and
 * castling states, lets a position met again reuse its positional parts. prepare_evaluation must
 * run at each root before any call, because it recounts pieces, fixes the phase, builds the
 * working tables and empties the caches whose scores depend on them; helper threads use
 * prepare_evaluation_aide instead.
 */
#include "eval/evaluation.h"

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "eval/finale.h"
#include "eval/pieces.h"
#include "eval/pions.h"
#include "eval/tables_position.h"

#include <cstdint>
#include <cstring>


// A minor piece is worth more than the pawns that make up its value, unless the
// heavier pieces are unbalanced too.
int desequilibre(int min_blanc, int min_noir, int lourds_blanc, int lourds_noir) {
    if (min_blanc == min_noir) return 0;
    int ecart = lourds_blanc - lourds_noir;
    if (ecart < 0) ecart = -ecart;
    // A heavy-unit gap (rook 1, queen 2) above 2 cancels the bonus; with equal heavy units,
    // whoever has more minors gets the 100.
    if (ecart > 2) return 0;
    if (ecart == 0) return min_blanc > min_noir ? 100 : -100;
    // Otherwise the extra minors must outnumber the heavy gap: minors 3 to 1 with heavy units 2
    // and 3 give ecart 1, and 3 > 1 + 1 gives +100, while minors 2 to 1 give 0.
    if (min_blanc > min_noir + ecart) return 100;
    if (min_noir > min_blanc + ecart) return -100;
    return 0;
}

void efface_cache_evaluation(FilEvaluation& fil) { std::memset(fil.cache_evaluation, 0, sizeof fil.cache_evaluation); }

namespace {
// The key of the cache: the pieces, and the castling states the castling and king
// terms read at this node (has castled, rights left).
std::uint64_t cle_evaluation(const FilEvaluation& fil, int ply) {
    // Both castling states go into one value; adding 1 before the multiply makes a state of 0
    // still change the key.
    const std::uint64_t roques = fil.pos.etat_ply[ply].roque_blanc | (fil.pos.etat_ply[ply].roque_noir << 3);
    // The top bit set: 0 stays the mark of an empty entry.
    return (fil.pos.cle_position ^ ((roques + 1) * 0x9E3779B97F4A7C15ULL)) | (std::uint64_t(1) << 63);
}

// The int16 range without -32768, which is PIECES_ABSENTES, so a stored value can never read as
// the not-computed mark.
bool tient_en_16_bits(int v) { return v >= -32767 && v <= 32767; }

// The board walk's recount of the pieces, for a position whose walk is taken from the cache.
void recompte_pieces(FilEvaluation& fil) {
    // A cache hit on the pieces part skips termes_pieces, which sets these counts; recounting them
    // leaves the state as the walk would have left it.
    for (int c = 0; c < 2; c++) {
        fil.eval.nb_cavaliers[c] = compte_bits(fil.pos.pieces[c][CAVALIER]);
        fil.eval.nb_fous[c] = compte_bits(fil.pos.pieces[c][FOU]);
        fil.eval.nb_tours[c] = compte_bits(fil.pos.pieces[c][TOUR]);
        fil.eval.nb_dames[c] = compte_bits(fil.pos.pieces[c][DAME]);
    }
}
}  // namespace

int evaluation(FilEvaluation& fil, int camp, int alpha, int beta, int ply) {
    int m = fil.pos.materiel_blanc - fil.pos.materiel_noir;
    DrapeauxFinale drapeaux;
    // Positions where neither side can mate score 0 before any other term.
    if (materiel_insuffisant(fil.pos)) return 0;

    int min_blanc = compte_bits(fil.pos.pieces[BLANC][CAVALIER] | fil.pos.pieces[BLANC][FOU]),
        min_noir = compte_bits(fil.pos.pieces[NOIR][CAVALIER] | fil.pos.pieces[NOIR][FOU]);
    int lourds_blanc = compte_bits(fil.pos.pieces[BLANC][TOUR]) + 2 * compte_bits(fil.pos.pieces[BLANC][DAME]);
    int lourds_noir = compte_bits(fil.pos.pieces[NOIR][TOUR]) + 2 * compte_bits(fil.pos.pieces[NOIR][DAME]);
    m += desequilibre(min_blanc, min_noir, lourds_blanc, lourds_noir);
    // The flags are set only in minor-piece endings without rooks or queens; elsewhere they keep
    // their defaults, which change nothing below.
    if (fil.racine_eval.phase_jeu == FINALE && lourds_blanc == 0 && lourds_noir == 0 && min_blanc + min_noir <= 2)
        drapeaux_finale(fil, drapeaux);

    // First lazy exit: material alone is far outside the window.
    int s = camp ? -m : m;
    // Returns a bound moved by the margin: s = 500, margin 200 and beta 250 give 300, which is
    // still at least beta.
    if (s - fil.eval.marge_paresseuse >= beta) return s - fil.eval.marge_paresseuse;
    if (s + fil.eval.marge_paresseuse <= alpha) return s + fil.eval.marge_paresseuse;
    fil.eval.compteur_evaluations++;

    const std::uint64_t cle = cle_evaluation(fil, ply);
    // TAILLE_CACHE_EVALUATION is 2^14, so the mask takes the key's low 14 bits as the slot;
    // another position on the same slot replaces this one.
    EntreeEvaluation& entree = fil.cache_evaluation[cle & (TAILLE_CACHE_EVALUATION - 1)];
    const bool connue = entree.verification == cle;
    int p;
    if (connue) {
        // The pawn caches and their counters move as the full evaluation would move them.
        score_pions(fil);
        p = entree.avant_pieces;
        // Restoring the danger values matters because the queen term of the board walk reads them.
        fil.eval.danger_roi_blanc = entree.danger_roi_blanc;
        fil.eval.danger_roi_noir = entree.danger_roi_noir;
    } else {
        p = score_pions(fil);
        if (fil.cache_pions.info_pions.passes_blancs | fil.cache_pions.info_pions.passes_noirs)
            p += evaluation_pions_passes(fil);
        p += bonus_pions_exterieurs(fil);
        if (fil.racine_eval.phase_jeu != FINALE) p += termes_roque(fil, ply);
        // King danger and king safety are scored only while both sides keep more than 12 units;
        // otherwise both are set to zero, so the queen term and the cache never see a stale
        // danger.
        if (fil.pos.unites_blanc > 12 && fil.pos.unites_noir > 12) {
            p += 2 * evaluation_danger_roi(fil) + securite_roi(fil);
        } else {
            fil.eval.danger_roi_blanc = fil.eval.danger_roi_noir = 0;
        }
        // Cleared first, so a result that does not fit in 16 bits leaves the slot empty.
        entree.verification = 0;
        if (tient_en_16_bits(p) && tient_en_16_bits(fil.eval.danger_roi_blanc) &&
            tient_en_16_bits(fil.eval.danger_roi_noir)) {
            entree.verification = cle;
            entree.avant_pieces = std::int16_t(p);
            entree.pieces = PIECES_ABSENTES;
            entree.danger_roi_blanc = std::int16_t(fil.eval.danger_roi_blanc);
            entree.danger_roi_noir = std::int16_t(fil.eval.danger_roi_noir);
        }
    }
    // The board walk (or the ending's piece terms), from the cache when it has it.
    auto partie_pieces = [&](auto calcule) {
        // The cached walk is reused only while the entry still belongs to this key and its walk
        // has been stored.
        if (entree.verification == cle && entree.pieces != PIECES_ABSENTES) {
            recompte_pieces(fil);
            return int(entree.pieces);
        }
        const int x = calcule();
        // The walk is stored only if the entry holds this key, that is, after a hit or after the
        // store above succeeded.
        if (entree.verification == cle) {
            if (x != PIECES_ABSENTES && tient_en_16_bits(x)) entree.pieces = std::int16_t(x);
        }
        return x;
    };

    if (fil.racine_eval.phase_jeu == FINALE) {
        p += partie_pieces([&] { return evaluation_finale(fil); });
        int r = m + p;
        // If the side ahead in material is flagged as unable to win, the score drops to 0.
        // Same-coloured bishops halve it by an arithmetic shift, so -3 becomes -2.
        if ((!drapeaux.blanc_peut_gagner && m > 0) || (!drapeaux.noir_peut_gagner && m < 0)) r = 0;
        if (drapeaux.fous_meme_couleur) r >>= 1;
        int absolu = p < 0 ? -p : p;
        // The lazy margin grows to the largest positional part seen, so later first exits leave
        // only when still safe by that much.
        if (absolu >= fil.eval.marge_paresseuse) fil.eval.marge_paresseuse = absolu;
        return camp ? -r : r;
    }

    // Second lazy exit, before the board walk, which costs the most.
    s = camp ? -(m + p) : m + p;
    // Returns the exact current sum, not a bound, when it misses the window by more than the fixed
    // margin.
    if (s + MARGE_SORTIE_RAPIDE < alpha || s - MARGE_SORTIE_RAPIDE > beta) {
        fil.eval.sorties_rapides++;
        return s;
    }

    p += partie_pieces([&] { return termes_pieces(fil, ply) + termes_fous(fil); });
    // The tempo is added in White's view; the sign flips with camp at the return.
    p += camp == BLANC ? 5 : -5;  // tempo
    int r = m + p;
    int absolu = p < 0 ? -p : p;
    if (absolu >= fil.eval.marge_paresseuse) fil.eval.marge_paresseuse = absolu;
    return camp ? -r : r;
}

namespace {
int phase_racine(FilEvaluation& fil) {
    // Either side below 15 units is the ending (a queen and a rook alone make 15).
    if (fil.pos.unites_blanc < 15 || fil.pos.unites_noir < 15) return FINALE;
    int roque = fil.pos.camp_programme == BLANC ? fil.pos.etat_ply[0].roque_blanc : fil.pos.etat_ply[0].roque_noir;
    // Opening while fewer than 20 history entries, or fewer than 40 while either of the low two
    // bits of the program side's castling state is set.
    if (fil.pos.indice_historique < 20 || (fil.pos.indice_historique < 40 && (roque & 3))) return OUVERTURE;
    return MILIEU;
}
}  // namespace

namespace {
void compte_pieces(FilEvaluation& fil) {
    fil.pos.nb_pions_blancs = compte_bits(fil.pos.pieces[BLANC][PION]);
    fil.pos.nb_pions_noirs = compte_bits(fil.pos.pieces[NOIR][PION]);
    fil.eval.nb_cavaliers[BLANC] = compte_bits(fil.pos.pieces[BLANC][CAVALIER]);
    fil.eval.nb_cavaliers[NOIR] = compte_bits(fil.pos.pieces[NOIR][CAVALIER]);
    fil.eval.nb_fous[BLANC] = compte_bits(fil.pos.pieces[BLANC][FOU]);
    fil.eval.nb_fous[NOIR] = compte_bits(fil.pos.pieces[NOIR][FOU]);
    fil.eval.nb_tours[BLANC] = compte_bits(fil.pos.pieces[BLANC][TOUR]);
    fil.eval.nb_tours[NOIR] = compte_bits(fil.pos.pieces[NOIR][TOUR]);
    fil.eval.nb_dames[BLANC] = compte_bits(fil.pos.pieces[BLANC][DAME]);
    fil.eval.nb_dames[NOIR] = compte_bits(fil.pos.pieces[NOIR][DAME]);
    for (int c = 0; c < 2; c++) {
        // Units are rook 5, queen 10 and minor 3; a full army gives 5*(2+2)+3*4 = 32.
        int unites = 5 * (fil.eval.nb_tours[c] + 2 * fil.eval.nb_dames[c]) +
                     3 * (fil.eval.nb_cavaliers[c] + fil.eval.nb_fous[c]);
        (c == BLANC ? fil.pos.unites_blanc : fil.pos.unites_noir) = unites;
    }
}
}  // namespace

void prepare_evaluation(FilEvaluation& fil) {
    compte_pieces(fil);
    // Cached scores carry the previous root's tables, so they cannot be reused.
    efface_cache_evaluation(fil);
    RacineEvaluation& r = fil.racine_eval;
    r.materiel_racine =
        (fil.pos.unites_blanc - fil.pos.unites_noir + fil.pos.nb_pions_blancs - fil.pos.nb_pions_noirs) * 100;

    int phase = phase_racine(fil);
    bool efface = false;
    // A new phase empties the pawn hash; efface records that, so the table check below does not
    // empty it a second time.
    if (phase != r.phase_jeu) {
        efface_hash_pions(fil);
        efface = true;
        r.phase_jeu = phase;
    }
    construit_tables_travail(fil);
    // Pawn scores carry the pawn working tables (the storm overlay moves with the
    // castling rights and the king's wing): results made with other tables go.
    bool memes_tables = true;
    for (int c = 0; c < 2; c++)
        if (std::memcmp(r.tables_pions_memorisees[c], r.tables_travail[c][PION], sizeof r.tables_pions_memorisees[c]))
            memes_tables = false;
    if (!memes_tables) {
        if (!efface) efface_hash_pions(fil);
        for (int c = 0; c < 2; c++)
            std::memcpy(r.tables_pions_memorisees[c], r.tables_travail[c][PION], sizeof r.tables_pions_memorisees[c]);
    }
    // Computed only after construit_tables_travail, since it sums the new working tables.
    r.position_racine = somme_position(fil);
    if (fil.pos.nb_pions_blancs || fil.pos.nb_pions_noirs) evaluation_pions(fil);
    else score_pions(fil);
}

void prepare_evaluation_aide(FilEvaluation& fil) {
    compte_pieces(fil);
    // The helper resets its margin and empties both caches unconditionally, because it makes no
    // phase or table comparison of its own.
    fil.eval.marge_paresseuse = MARGE_PARESSEUSE_INITIALE;
    efface_hash_pions(fil);
    efface_cache_evaluation(fil);
    if (fil.pos.nb_pions_blancs || fil.pos.nb_pions_noirs) evaluation_pions(fil);
    else score_pions(fil);
}
