/*
 * Runs an opening book split across two files. A file of sorted 8-byte position keys is mapped
 * into memory and searched by bisection, and the index found addresses a 40-byte record in a
 * separate statistics file, which is read by seeking on each call. ouvre_bibliotheque must map the
 * keys first; every lookup answers -1 while vue_cles is empty. coup_bibliotheque expects the root
 * moves already generated at ply 0. It plays each one, looks up the resulting key and weights the
 * moves found by games and score. It then draws one at random in proportion to weight, or takes
 * the heaviest when option_tournoi is set.
 */
#include "book/bibliotheque.h"

#include <cstdio>
#include <cstring>

#include "board/cles.h"
#include "board/echiquier.h"
#include "board/generation.h"
#include "board/joue.h"
#include "board/texte_coup.h"
#include "book/classification.h"
#include "platform/interface.h"
#include "platform/plateforme.h"

char repertoire_bibliotheque[TAILLE_REPERTOIRE] = "";
// Set to 1 only when the key file is mapped, and back to 0 by a close or by a failed open.
int recherches_depuis_livre = 0;
int option_tournoi = TOURNOI_DEFAUT;
// The count of whole 8-byte keys in the mapping; trailing bytes are ignored.
std::size_t nb_cles_bibliotheque = 0;

// FIDE table: rating difference for a score of 50 %, 51 %, ... 100 %.
const int ecart_elo[51] = {
      0,   7,  14,  21,  29,  36,  43,  50,  57,  65,
     72,  80,  87,  95, 102, 110, 117, 125, 133, 141,
    149, 158, 166, 175, 184, 193, 202, 211, 220, 230,
    240, 251, 262, 273, 284, 296, 309, 322, 336, 351,
    366, 383, 401, 422, 444, 470, 501, 538, 589, 677,
    800,
};

namespace {

FichierProjete vue_cles;  // the key file, mapped while the book is open

constexpr const char NOM_STATISTIQUES[] = "Encyclopedie.bib";
// Record layout: key at 0, then 32-bit games, wins, losses and reserve at 8 to 20, two floats at
// 24 and 28, two 32-bit counts at 32 and 36.
constexpr int TAILLE_ENREGISTREMENT = 40;

// Reads little-endian byte by byte, so neither host byte order nor alignment matters.
std::uint32_t lit32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t lit64(const unsigned char* p) { return lit32(p) | std::uint64_t(lit32(p + 4)) << 32; }

float lit_flottant(const unsigned char* p) {
    std::uint32_t bits = lit32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Seeks beyond 2 GB too: big books have more than 50 million records.
bool cherche_octet(std::FILE* f, std::uint64_t position) {
#if defined(_WIN32)
    return _fseeki64(f, static_cast<long long>(position), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// Full path of a book file; false when it does not fit the path buffer.
bool chemin_livre(char (&chemin)[TAILLE_CHEMIN_LIVRE], const char* repertoire, const char* nom) {
    // snprintf returns the length it would have written, so n at or above the buffer size means
    // the path was cut.
    int n = std::snprintf(chemin, sizeof chemin, "%s/%s", repertoire, nom);
    return n >= 0 && n < TAILLE_CHEMIN_LIVRE;
}

// The start position with White to move and all four rights: the one root that need
// not be in the key file.
bool est_position_depart(PositionRecherche& pos, int camp) {
    if (camp != 0) return false;
    for (int s = 0; s < 64; s++)
        if (pos.plateau[s] != position_depart[s]) return false;
    return (pos.etat_ply[0].roque_blanc & 3) == 3 && (pos.etat_ply[0].roque_noir & 3) == 3;
}

}  // namespace

// Share of the games: a win is worth one, a draw a half.
float poids_candidat(const StatistiquesPosition& st, std::uint64_t total) {
    // Moves played in at most 9 % of the candidates' games, or never won, weigh 0. Example: total
    // 1000 gives seuil 90; 200 games with 80 wins and 60 losses give 60 draws, s = 80 + 30 = 110,
    // r = 0.55 and weight 200 x 0.166 = 33.3, so a high score counts far more than a high game
    // count.
    std::uint64_t seuil = 9 * total / 100;
    if (st.parties <= seuil || st.gains < 1) return 0.0f;
    long long nulles = (long long)st.parties - st.gains - st.pertes;
    long long s = (long long)st.gains + nulles / 2;
    float r = float(s) / float(st.parties);
    return float(st.parties) * (r * r * r);
}

bool fixe_repertoire_bibliotheque(const char* repertoire) {
    char essai[TAILLE_CHEMIN_LIVRE];
    // The longer of the two file names decides.
    if (std::strlen(repertoire) >= TAILLE_REPERTOIRE || !chemin_livre(essai, repertoire, NOM_STATISTIQUES)) {
        // On failure the previous directory stays in force and is reported.
        ecrit_interface("info string BookDirectory trop long, repertoire conserve : %s\n", repertoire_bibliotheque);
        return false;
    }
    std::snprintf(repertoire_bibliotheque, sizeof repertoire_bibliotheque, "%s", repertoire);
    return true;
}

namespace {

void libere_cles() {
    if (vue_cles.donnees) libere_projection(vue_cles);
    // Resetting to an empty mapping makes cherche_cle_bibliotheque answer -1 until the next
    // successful open.
    vue_cles = FichierProjete{};
    nb_cles_bibliotheque = 0;
}

}  // namespace

void ouvre_bibliotheque() {
    recherches_depuis_livre = 0;
    // The classification is loaded even when the key file then fails to map.
    charge_classification();
    libere_cles();  // opened twice: the old mapping goes
    char chemin[TAILLE_CHEMIN_LIVRE];
    if (!chemin_livre(chemin, repertoire_bibliotheque, NOM_FICHIER_CLES)) return;
    vue_cles = projette_fichier(chemin);
    if (!vue_cles.donnees) return;
    nb_cles_bibliotheque = vue_cles.taille / 8;
    recherches_depuis_livre = 1;
}

void ferme_bibliotheque() {
    libere_cles();
    libere_classification();
    recherches_depuis_livre = 0;
}

long long cherche_cle_bibliotheque(std::uint64_t cle) {
    if (!vue_cles.donnees) return -1;
    // First of the keys not below `cle`: with duplicates, always the first of them.
    std::size_t bas = 0, haut = nb_cles_bibliotheque;
    // Keys must be sorted ascending. Example: keys 3, 5, 5, 9 and cle 5 narrow haut to 2, then 1,
    // while bas rises to 1, so the first 5 is found.
    while (bas < haut) {
        std::size_t milieu = bas + (haut - bas) / 2;
        if (lit64(vue_cles.donnees + 8 * milieu) < cle)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    if (bas < nb_cles_bibliotheque && lit64(vue_cles.donnees + 8 * bas) == cle) return (long long)bas;
    return -1;
}

bool lit_statistiques(std::size_t indice, StatistiquesPosition& st) {
    st = StatistiquesPosition{};
    char chemin[TAILLE_CHEMIN_LIVRE];
    if (!chemin_livre(chemin, repertoire_bibliotheque, NOM_STATISTIQUES)) return false;
    // The statistics file is opened and closed on each call; any failure leaves st zeroed.
    std::FILE* f = std::fopen(chemin, "rb");
    if (!f) return false;
    unsigned char octets[TAILLE_ENREGISTREMENT];
    bool lu = cherche_octet(f, std::uint64_t(indice) * TAILLE_ENREGISTREMENT) &&
              std::fread(octets, 1, sizeof octets, f) == sizeof octets;
    std::fclose(f);
    if (!lu) return false;
    st.cle = lit64(octets);
    st.parties = lit32(octets + 8);
    st.gains = lit32(octets + 12);
    st.pertes = lit32(octets + 16);
    st.reserve = lit32(octets + 20);
    st.somme_elo = lit_flottant(octets + 24);
    st.somme_elo_adverse = lit_flottant(octets + 28);
    st.nb_elo = lit32(octets + 32);
    st.nb_elo_adverse = lit32(octets + 36);
    return true;
}

namespace {

// Score percentage of the side that played the move; false when there are no games.
bool pourcentage(const StatistiquesPosition& st, float& p) {
    if (st.parties == 0) return false;
    long long nulles = (long long)st.parties - st.gains - st.pertes;
    // Draws count half. Example: 10 games, 5 wins, 2 losses, 3 draws give (3 + 10) x 50 / 10 = 65
    // %.
    p = float(nulles + 2 * (long long)st.gains) * 50.0f / float(st.parties);
    return true;
}

// Truncation toward zero; values a sane file cannot hold (corrupt floats) give 0.
int tronque(float v) { return v > -2.0e9f && v < 2.0e9f ? int(v) : 0; }

int ecart_pour(float p) {
    // The whole points above or below 50 % index the table, mirrored for losing scores: p = 65
    // gives t = 15 and +110, p = 35 gives -110, and exactly 50 gives 0.
    int t = tronque(p - 50.0f);
    // A corrupt record can claim more wins than games; stay inside the table.
    if (t > 50) t = 50;
    if (t < -50) t = -50;
    return p > 50.0f ? ecart_elo[t] : -ecart_elo[-t];
}

}  // namespace

int performance_elo(const StatistiquesPosition& st) {
    // With no games p stays at 50, so the performance equals the opponents' average rating, or 0
    // without opponent ratings.
    float p = 50.0f;
    pourcentage(st, p);
    int adverse = st.nb_elo_adverse ? tronque(st.somme_elo_adverse / float(st.nb_elo_adverse)) : 0;
    return adverse + ecart_pour(p);
}

void formate_statistiques(char* ligne, std::size_t taille, const StatistiquesPosition& st) {
    char pour[64], elo[32], perf[32];
    long long nulles = (long long)st.parties - st.gains - st.pertes;
    float p;
    bool connu = pourcentage(st, p);
    // Unknown values print as '?' rather than dividing by zero.
    if (connu)
        std::snprintf(pour, sizeof pour, "%.1f%%", p);
    else
        std::snprintf(pour, sizeof pour, "?%%");
    if (st.nb_elo)
        std::snprintf(elo, sizeof elo, "%d", tronque(st.somme_elo / float(st.nb_elo)));
    else
        std::snprintf(elo, sizeof elo, "?");
    if (connu && st.nb_elo_adverse)
        std::snprintf(perf, sizeof perf, "%d", performance_elo(st));
    else
        std::snprintf(perf, sizeof perf, "?");
    std::snprintf(ligne, taille, "N=%d %s (%d,%d,%d) Elo=%s Elo Perf=%s\n", int(st.parties), pour, int(st.gains),
                  int(nulles), int(st.pertes), elo, perf);
}

void ecrit_statistiques_bibliotheque(const StatistiquesPosition& st) {
    char ligne[TAILLE_LIGNE_STATISTIQUES];
    formate_statistiques(ligne, sizeof ligne, st);
    ecrit_interface("%s", ligne);
}

int cherche_candidats(PositionRecherche& pos, int camp, CandidatLivre* candidats, int max_candidats,
                      std::uint64_t& total) {
    int n = 0;
    total = 0;
    // Only the root moves stored between debut_coups[0] and debut_coups[1] are tried, and at most
    // max_candidats are kept.
    for (int i = pos.debut_coups[0]; i < pos.debut_coups[1] && n < max_candidats; i++) {
        Coup m = pos.pile_coups[i];
        joue_coup(pos, camp, 0, m);
        // The key is taken at ply 1 with the other side to move, the position the book stores
        // after the move.
        long long indice = cherche_cle_bibliotheque(cle_complete(pos, 1, camp ^ 1));
        if (indice >= 0) {
            CandidatLivre& c = candidats[n++];
            c.coup = m;
            // A missing record weighs nothing rather than inventing statistics.
            if (!lit_statistiques(std::size_t(indice), c.statistiques)) c.statistiques = StatistiquesPosition{};
            total += c.statistiques.parties;
        }
        // Unmade with the same arguments, so pos is back at the root before the next move.
        dejoue_coup(pos, camp, 0, m);
    }
    // Weights wait for the loop because each threshold depends on the total of all candidates'
    // games.
    for (int i = 0; i < n; i++) candidats[i].poids = poids_candidat(candidats[i].statistiques, total);
    return n;
}

Coup coup_bibliotheque(PositionRecherche& pos, int camp) {
    // The book knows standard games only.
    if (!vue_cles.donnees || roques_partie.echecs960) return 0;
    // A root that is neither the start position nor in the key file yields no move, before any
    // candidate is tried.
    if (!est_position_depart(pos, camp) && cherche_cle_bibliotheque(cle_complete(pos, 0, camp)) < 0) return 0;
    static CandidatLivre candidats[MAX_CANDIDATS];
    std::uint64_t total;
    int n = cherche_candidats(pos, camp, candidats, MAX_CANDIDATS, total);
    float somme = 0.0f;
    for (int i = 0; i < n; i++) somme += candidats[i].poids;
    // The negated comparison also rejects a sum that is not a number.
    if (n == 0 || !(somme > 0.0f)) return 0;

    // The draw scales alea16()'s value by the weight sum; a move is chosen at the first running
    // sum that passes the draw.
    float tirage = float(alea16()) * somme * 1.5259022e-5f;
    float cumul = 0.0f, plus_lourd = -1.0f;
    Coup choisi = 0, meilleur = 0;
    for (int i = 0; i < n; i++) {
        const CandidatLivre& c = candidats[i];
        // Zero-weight moves are neither printed nor chosen.
        if (!(c.poids > 0.0f)) continue;
        cumul += c.poids;
        char texte[6], statistiques[TAILLE_LIGNE_STATISTIQUES];
        texte_coup(c.coup, texte);
        formate_statistiques(statistiques, sizeof statistiques, c.statistiques);
        ecrit_interface("info string %s [%.1f%%] : %s", texte, 100.0f * c.poids / somme, statistiques);
        // Strict comparison keeps the first of equal weights as the heaviest.
        if (c.poids > plus_lourd) {
            plus_lourd = c.poids;
            meilleur = c.coup;
        }
        // With option_tournoi set no draw is taken; the heaviest move is returned, as it also is
        // when the draw passes every running sum.
        if (!option_tournoi && choisi == 0 && tirage < cumul) choisi = c.coup;
    }
    return choisi ? choisi : meilleur;
}
