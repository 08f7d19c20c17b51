#include "eval/pieces.h"

#include "board/bitboards.h"
#include "board/cles.h"
#include "board/echiquier.h"
#include "eval/evaluation.h"
#include "eval/geometrie.h"
#include "eval/pions.h"

#include <cstdlib>

const int proximite_cavalier[8] = {15, 14, 10, 4, -1, -7, -9, -10};
const int proximite_fou[8] = {15, 14, 10, 4, -1, -7, -9, -10};
const int proximite_tour[8] = {25, 24, 20, 14, 9, 3, 1, 0};

// clang-format off
const TableCases table_danger_roi = [] {
    const TableCases d = {
        8, 5, 6, 8, 8, 6, 5, 8,
        8, 5, 6, 8, 8, 6, 5, 8,
        8, 5, 6, 8, 8, 6, 5, 8,
        8, 5, 6, 8, 8, 6, 5, 8,
        8, 5, 6, 8, 8, 6, 5, 8,
        6, 4, 5, 6, 6, 5, 4, 6,
        5, 2, 3, 5, 5, 3, 2, 5,
        3, 0, 1, 3, 3, 1, 0, 3,
    };
    TableCases t{};
    for (int s = 0; s < 64; s++) t[s] = d[(7 - (s >> 3)) * 8 + (s & 7)];
    return t;
}();
// clang-format on

namespace {
inline int abs_int(int x) { return x < 0 ? -x : x; }

}  // namespace

// Distance counted along the diagonals: 0 when s and k share one.
int ecart_diagonal(int s, int k) {
    int a = abs_int(numero_diagonale_a1h8[s] - numero_diagonale_a1h8[k]);
    int b = abs_int(numero_diagonale_a8h1[s] - numero_diagonale_a8h1[k]);
    return a < b ? a : b;
}

namespace {
// The piece terms, one colour known when compiling, so that the board walk has them
// inline and reads the position once for all its pieces.
template <int couleur>
inline int blocage(const FilEvaluation& fil, int s) {
    // A piece sitting right in front of an enemy passed pawn stops it.
    if (couleur == BLANC) {
        if (s > 55 || fil.pos.plateau[s + 8] != -PION || !(fil.cache_pions.info_pions.passes_noirs & (0x80 >> (s & 7))))
            return 0;
    } else {
        if (s < 8 || fil.pos.plateau[s - 8] != PION || !(fil.cache_pions.info_pions.passes_blancs & (0x80 >> (s & 7))))
            return 0;
    }
    int f = s & 7;
    return (f == 3 || f == 4) ? 6 : 3;
}

template <int couleur>
inline int cavalier(const FilEvaluation& fil, int s) {
    constexpr int ennemi = couleur ^ 1;
    int v = fil.racine_eval.tables_travail[couleur][CAVALIER][s] + proximite_cavalier[distance_roi(s, fil.pos.case_roi[ennemi])];
    int o = fil.racine_eval.tables_travail[couleur][AVANT_POSTES][s];
    if (o) {
        // An outpost counts only where no enemy pawn can ever chase the knight away.
        Bitboard chasseurs = couleur == BLANC ? flancs_avant_blanc[s] & fil.pos.pieces[NOIR][PION]
                                              : flancs_avant_noir[s] & fil.pos.pieces[BLANC][PION];
        if (!chasseurs) {
            v += 9 * o;
            bool defendu = couleur == BLANC ? (fil.pos.plateau[s - 7] == PION || fil.pos.plateau[s - 9] == PION)
                                            : (fil.pos.plateau[s + 7] == -PION || fil.pos.plateau[s + 9] == -PION);
            if (defendu) v += 9;
        }
    }
    Bitboard attaques = attaques_cavalier[s];
    int faibles =
        couleur == BLANC ? fil.cache_pions.info_pions.faibles_noirs : fil.cache_pions.info_pions.faibles_blancs;
    if (attaques & fil.pos.pieces[ennemi][PION] & colonnes_de_octet[faibles]) v += 5;
    if (attaques & fil.pos.pieces[couleur][CAVALIER]) v += 4;
    return v + blocage<couleur>(fil, s);
}

template <int couleur>
inline int fou(const FilEvaluation& fil, int s) {
    int k = fil.pos.case_roi[couleur ^ 1];
    int dd = ecart_diagonal(s, k);
    int v = 3 * compte_bits(attaques_fou(fil.pos, s)) + fil.racine_eval.tables_travail[couleur][FOU][s] + 2 * (4 - dd) +
            proximite_fou[distance_roi(s, k)];
    if (dd == 0 && !(entre[s][k] & fil.pos.pieces[couleur ^ 1][PION])) v += 3;
    return v + blocage<couleur>(fil, s);
}

template <int couleur>
inline int tour(const FilEvaluation& fil, int s) {
    constexpr int ennemi = couleur ^ 1;
    int k = fil.pos.case_roi[ennemi], f = s & 7;
    int v = fil.racine_eval.tables_travail[couleur][TOUR][s];
    Bitboard propres = fil.pos.pieces[couleur][PION], adverses = fil.pos.pieces[ennemi][PION];
    if (fil.racine_eval.phase_jeu != OUVERTURE && ((k & 7) == f || (k >> 3) == (s >> 3)) && !(entre[s][k] & propres)) v += 5;
    Bitboard colonne = masque_colonne[f];
    if (!(propres & colonne)) {
        int faibles =
            couleur == BLANC ? fil.cache_pions.info_pions.faibles_noirs : fil.cache_pions.info_pions.faibles_blancs;
        if (faibles & (0x80 >> f)) v += 4;
        if (!(adverses & colonne)) v += compte_bits(fil.pos.pieces[couleur][TOUR] & colonne) == 2 ? 21 : 16;
        else v += 8;
    }
    constexpr int septieme = couleur == BLANC ? 6 : 1;
    if ((s >> 3) == septieme && compte_bits(fil.pos.pieces[couleur][TOUR] & masque_rangee[septieme]) == 2) v += 23;
    if (fil.racine_eval.phase_jeu == FINALE) {
        // Behind a passed pawn, own or enemy.
        int bit = 0x80 >> f;
        int passes_propres =
            couleur == BLANC ? fil.cache_pions.info_pions.passes_blancs : fil.cache_pions.info_pions.passes_noirs;
        int passes_ennemis =
            couleur == BLANC ? fil.cache_pions.info_pions.passes_noirs : fil.cache_pions.info_pions.passes_blancs;
        if (passes_propres & bit) {
            if (couleur == BLANC ? s < premiere_case(propres & colonne) : s > derniere_case(propres & colonne)) v += 12;
        }
        if (passes_ennemis & bit) {
            if (couleur == BLANC ? s < premiere_case(adverses & colonne) : s > derniere_case(adverses & colonne))
                v += 12;
        }
    }
    return v + proximite_tour[distance_roi(s, k)];
}

template <int couleur>
inline int dame(const FilEvaluation& fil, int s) {
    int k = fil.pos.case_roi[couleur ^ 1];
    int v = fil.racine_eval.tables_travail[couleur][DAME][s];
    int ecart_danger = couleur == BLANC ? fil.eval.danger_roi_noir - fil.eval.danger_roi_blanc
                                        : fil.eval.danger_roi_blanc - fil.eval.danger_roi_noir;
    if (ecart_danger > 5) v += 10;
    v += 2 * (7 - abs_int((s >> 3) - (k >> 3))) - 2 * abs_int((s & 7) - (k & 7));
    if (fil.racine_eval.phase_jeu != OUVERTURE && !(entre[s][k] & fil.pos.pieces[couleur][PION])) v += 5;
    // A queen on the far wing from the enemy king is out of play while pawns block the way.
    int fd = s & 7, fk = k & 7;
    if (fil.pos.nb_pions_blancs + fil.pos.nb_pions_noirs > 4 && ((fd <= 1 && fk >= 5) || (fk <= 2 && fd >= 6))) v -= 10;
    return v + blocage<couleur>(fil, s);
}

template <int couleur>
inline int roi(const FilEvaluation& fil, int s, int ply) {
    // A king that walked to the wing without castling shuts its own rook in.
    if (couleur == BLANC) {
        if (fil.pos.etat_ply[ply].roque_blanc != A_ROQUE && (s == F1 || s == G1) &&
            (fil.pos.plateau[G1] == TOUR || fil.pos.plateau[H1] == TOUR))
            return -40;
    } else {
        if (fil.pos.etat_ply[ply].roque_noir != A_ROQUE && (s == F8 || s == G8) &&
            (fil.pos.plateau[G8] == -TOUR || fil.pos.plateau[H8] == -TOUR))
            return -40;
    }
    return 0;
}

// The walk of one side's pieces, its merit, and its counts.
template <int couleur>
int pieces_camp(FilEvaluation& fil, int ply) {
    int v = 0, n = 0;
    for (Bitboard b = fil.pos.pieces[couleur][CAVALIER]; b; b &= b - 1, n++)
        v += cavalier<couleur>(fil, derniere_case(b));
    fil.eval.nb_cavaliers[couleur] = n;
    n = 0;
    for (Bitboard b = fil.pos.pieces[couleur][FOU]; b; b &= b - 1, n++) v += fou<couleur>(fil, derniere_case(b));
    fil.eval.nb_fous[couleur] = n;
    n = 0;
    for (Bitboard b = fil.pos.pieces[couleur][TOUR]; b; b &= b - 1, n++) v += tour<couleur>(fil, derniere_case(b));
    fil.eval.nb_tours[couleur] = n;
    n = 0;
    for (Bitboard b = fil.pos.pieces[couleur][DAME]; b; b &= b - 1, n++) v += dame<couleur>(fil, derniere_case(b));
    fil.eval.nb_dames[couleur] = n;
    return v + roi<couleur>(fil, fil.pos.case_roi[couleur], ply);
}
}  // namespace

int bonus_blocage(FilEvaluation& fil, int s, int couleur) {
    return couleur == BLANC ? blocage<BLANC>(fil, s) : blocage<NOIR>(fil, s);
}

int evaluation_cavalier(FilEvaluation& fil, int s, int couleur) {
    return couleur == BLANC ? cavalier<BLANC>(fil, s) : cavalier<NOIR>(fil, s);
}
int evaluation_fou(FilEvaluation& fil, int s, int couleur) {
    return couleur == BLANC ? fou<BLANC>(fil, s) : fou<NOIR>(fil, s);
}
int evaluation_tour(FilEvaluation& fil, int s, int couleur) {
    return couleur == BLANC ? tour<BLANC>(fil, s) : tour<NOIR>(fil, s);
}
int evaluation_dame(FilEvaluation& fil, int s, int couleur) {
    return couleur == BLANC ? dame<BLANC>(fil, s) : dame<NOIR>(fil, s);
}
int evaluation_roi(FilEvaluation& fil, int s, int couleur, int ply) {
    return couleur == BLANC ? roi<BLANC>(fil, s, ply) : roi<NOIR>(fil, s, ply);
}

// The board walk of the middle game: every piece but the pawns, recounting them.
int termes_pieces(FilEvaluation& fil, int ply) { return pieces_camp<BLANC>(fil, ply) - pieces_camp<NOIR>(fil, ply); }

int termes_fous(FilEvaluation& fil) {
    int v = 0;
    if (fil.eval.nb_fous[BLANC] == 1)
        v -= 2 * compte_bits(fil.pos.pieces[BLANC][PION] & meme_couleur(premiere_case(fil.pos.pieces[BLANC][FOU])));
    else if (fil.eval.nb_fous[BLANC] == 2) v += 20;
    if (fil.eval.nb_fous[NOIR] == 1)
        v += 2 * compte_bits(fil.pos.pieces[NOIR][PION] & meme_couleur(premiere_case(fil.pos.pieces[NOIR][FOU])));
    else if (fil.eval.nb_fous[NOIR] == 2) v -= 20;
    return v;
}

namespace {
bool mineure(int piece) { return piece == CAVALIER || piece == FOU; }

// Castling and development of one side, as a merit for that side.
int roque_camp(FilEvaluation& fil, int couleur, int racine, int noeud) {
    int x = 0;
    int signe = couleur == BLANC ? 1 : -1;
    auto p = [&](int s) { return fil.pos.plateau[s] * signe; };  // piece type seen from the side
    int d4 = couleur == BLANC ? D4 : D5, c2 = couleur == BLANC ? C2 : C7, e4 = couleur == BLANC ? E4 : E5;
    int c3 = couleur == BLANC ? C3 : C6, d2 = couleur == BLANC ? D2 : D7, d3 = couleur == BLANC ? D3 : D6;
    int e2 = couleur == BLANC ? E2 : E7, e3 = couleur == BLANC ? E3 : E6;
    if (p(d4) == PION && p(c2) == PION && p(e4) != PION && mineure(p(c3))) x += 5;
    if ((p(d2) == PION && fil.pos.plateau[d3]) || (p(e2) == PION && fil.pos.plateau[e3])) x += 5;
    int abri_roi =
        couleur == BLANC ? fil.cache_pions.info_pions.abri_roi_blanc : fil.cache_pions.info_pions.abri_roi_noir;
    int abri_dame =
        couleur == BLANC ? fil.cache_pions.info_pions.abri_dame_blanc : fil.cache_pions.info_pions.abri_dame_noir;
    int colonne_roi = fil.pos.case_roi[couleur] & 7;
    if ((racine & 3) && noeud == A_ROQUE) {
        // Castled to the wing whose pawn cover is the worse of the two.
        if (abri_roi < abri_dame) {
            if (colonne_roi <= 3) x -= 25;
        } else if (colonne_roi >= 4) {
            x -= 25;
        }
    } else if ((racine & 3) && noeud == 0) {
        x -= 40;  // gave up the right to castle without castling
    }
    return x;
}
}  // namespace

int termes_roque(FilEvaluation& fil, int ply) {
    int x = 0;
    if (fil.pos.etat_ply[0].roque_blanc)
        x += roque_camp(fil, BLANC, fil.pos.etat_ply[0].roque_blanc, fil.pos.etat_ply[ply].roque_blanc);
    if (fil.pos.etat_ply[0].roque_noir)
        x -= roque_camp(fil, NOIR, fil.pos.etat_ply[0].roque_noir, fil.pos.etat_ply[ply].roque_noir);
    return x;
}

namespace {
int danger_camp(FilEvaluation& fil, int couleur) {
    int k = fil.pos.case_roi[couleur], f = k & 7;
    int signe = couleur == BLANC ? 1 : -1;
    bool aile_dame = f <= 3;
    int d = table_danger_roi[couleur == BLANC ? k : 63 - k];
    if (couleur == BLANC)
        d += aile_dame ? fil.cache_pions.info_pions.abri_dame_blanc : fil.cache_pions.info_pions.abri_roi_blanc;
    else d += aile_dame ? fil.cache_pions.info_pions.abri_dame_noir : fil.cache_pions.info_pions.abri_roi_noir;
    // A fianchettoed bishop behind the pushed knight's pawn still covers the king.
    int maison, avance, f1, f2, f3;
    if (couleur == BLANC) {
        maison = aile_dame ? B2 : G2, avance = aile_dame ? B3 : G3;
        f1 = aile_dame ? A1 : F1, f2 = maison, f3 = aile_dame ? C1 : H1;
    } else {
        maison = aile_dame ? B7 : G7, avance = aile_dame ? B6 : G6;
        f1 = aile_dame ? A8 : F8, f2 = maison, f3 = aile_dame ? C8 : H8;
    }
    if (fil.pos.plateau[maison] * signe != PION && fil.pos.plateau[avance] * signe == PION &&
        distance_roi(k, maison) == 1 &&
        (fil.pos.plateau[f1] * signe == FOU || fil.pos.plateau[f2] * signe == FOU ||
         fil.pos.plateau[f3] * signe == FOU))
        d -= 4;
    if (f == 3 || f == 4) {
        Bitboard pions = fil.pos.pieces[BLANC][PION] | fil.pos.pieces[NOIR][PION];
        for (int ff = f - 1; ff <= f + 1; ff++)
            if (!(pions & masque_colonne[ff])) d += 6;
    }
    return d;
}
}  // namespace

int evaluation_danger_roi(FilEvaluation& fil) {
    fil.eval.danger_roi_blanc = danger_camp(fil, BLANC);
    fil.eval.danger_roi_noir = danger_camp(fil, NOIR);
    return (fil.pos.unites_noir * fil.eval.danger_roi_noir - fil.pos.unites_blanc * fil.eval.danger_roi_blanc) >> 4;
}

namespace {
// The shelter of the king of `couleur` on k, counted on its own pieces: pawns in front
// and beside it, bishops beside it, and a second rank of pawns when the first is there.
// Nothing once the king has left its three home ranks.
template <int couleur>
int abri_roi(const PositionRecherche& pos, int k) {
    constexpr int avant = couleur == BLANC ? 8 : -8;
    if (couleur == BLANC ? k >= 48 : k <= 15) return 0;
    // The king's neighbours on its own rank and on the rank in front, read as sets.
    const int rangee_roi = k >> 3;
    const Bitboard pions = pos.pieces[couleur][PION], fous = pos.pieces[couleur][FOU];
    const Bitboard cotes = attaques_roi[k] & masque_rangee[rangee_roi];
    const Bitboard devant_roi = attaques_roi[k] & masque_rangee[rangee_roi + (couleur == BLANC ? 1 : -1)];
    const Bitboard centre = masque_case[k + avant];
    int a = compte_bits(pions & devant_roi) + compte_bits((pions | fous) & cotes) + ((pions & centre) != 0) +
            ((fous & centre) != 0);
    if ((pions & devant_roi) || (fous & centre)) a += 2 + ((pions & masque_case[k + 2 * avant]) != 0);
    return a;
}

// Enemy attacks on the squares around a king, weighted where the king's side
// has no other defender and where the enemy queen joins in. The enemy's attackers are
// looked up first, with its own sliders only: most zone squares have none, and a
// defender is looked for only on the squares that are attacked.
template <int couleur>
int attaques_autour(const PositionRecherche& pos) {
    constexpr int adverse = couleur ^ 1;
    const Bitboard* const pions_contre = couleur == BLANC ? attaquants_pion_noir : attaquants_pion_blanc;
    const Bitboard* const pions_pour = couleur == BLANC ? attaquants_pion_blanc : attaquants_pion_noir;
    const Bitboard ennemis = pos.occupation[adverse], amis = pos.occupation[couleur];
    const Bitboard roi_e = masque_case[pos.case_roi[adverse]], pions_e = pos.pieces[adverse][PION],
                   cavaliers_e = pos.pieces[adverse][CAVALIER], dame_e = pos.pieces[adverse][DAME];
    const Bitboard tours_e = pos.tours_dames & ennemis, fous_e = pos.fous_dames & ennemis;
    const Bitboard pions_a = pos.pieces[couleur][PION], cavaliers_a = pos.pieces[couleur][CAVALIER];
    const Bitboard tours_a = pos.tours_dames & amis, fous_a = pos.fous_dames & amis;
    int a = 0;
    for (Bitboard zone = attaques_roi[pos.case_roi[couleur]]; zone; zone &= zone - 1) {
        const int s = derniere_case(zone);
        Bitboard att = (attaques_roi[s] & roi_e) | (attaques_cavalier[s] & cavaliers_e) | (pions_contre[s] & pions_e);
        if (attaques_tour_vide[s] & tours_e) att |= attaques_tour(pos, s) & tours_e;
        if (attaques_fou_vide[s] & fous_e) att |= attaques_fou(pos, s) & fous_e;
        if (!att) continue;
        const int n = compte_bits(att);
        a += n;
        // Our own king does not count as a defender.
        const bool defendue = (pions_pour[s] & pions_a) || (attaques_cavalier[s] & cavaliers_a) ||
                              ((attaques_tour_vide[s] & tours_a) && (attaques_tour(pos, s) & tours_a)) ||
                              ((attaques_fou_vide[s] & fous_a) && (attaques_fou(pos, s) & fous_a));
        if (!defendue) a += 1;
        if (n > 1 && (att & dame_e)) a += 2;
    }
    return a;
}

template <int couleur>
int danger_abri_attaques(const PositionRecherche& pos) {
    const int s = abri_roi<couleur>(pos, pos.case_roi[couleur]);
    const int a = attaques_autour<couleur>(pos);
    const int t = a - s / 3;
    return 2 * a + t * t;
}
}  // namespace

int danger_abri_attaques(const PositionRecherche& pos, int couleur) {
    return couleur == BLANC ? danger_abri_attaques<BLANC>(pos) : danger_abri_attaques<NOIR>(pos);
}

int securite_roi(FilEvaluation& fil) {
    return danger_abri_attaques<NOIR>(fil.pos) - danger_abri_attaques<BLANC>(fil.pos);
}
