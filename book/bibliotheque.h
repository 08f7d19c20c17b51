#pragma once
// The opening book: a sorted file of position keys ("Talvor.bib"), mapped read-only
// while the book is on, and a parallel file of game statistics ("Encyclopedie.bib").
#include <cstddef>
#include <cstdint>

#include "board/types.h"

struct PositionRecherche;

// One record of "Encyclopedie.bib", 40 bytes, little-endian. Record i belongs to key i.
struct StatistiquesPosition {
    std::uint64_t cle;             // 0: not used by the lookup; our builder stores the key here
    std::uint32_t parties;         // 8: N, games that reached the position
    std::uint32_t gains;           // 12: W, won by the side that played the move leading here
    std::uint32_t pertes;          // 16: L, lost by that side; draws are N - W - L
    std::uint32_t reserve;         // 20: not used
    float somme_elo;               // 24: ratings of the players who played the move
    float somme_elo_adverse;       // 28: ratings of their opponents
    std::uint32_t nb_elo;          // 32: how many ratings in somme_elo
    std::uint32_t nb_elo_adverse;  // 36: how many ratings in somme_elo_adverse
};
static_assert(sizeof(StatistiquesPosition) == 40, "the statistics record is 40 bytes on disk");

// The key file's name, in the book directory.
constexpr char NOM_FICHIER_CLES[] = "Talvor.bib";

constexpr int TAILLE_REPERTOIRE = 260;   // BookDirectory field, terminating zero included
constexpr int TAILLE_CHEMIN_LIVRE = 128; // a full book file path, terminating zero included

// Directory of the book files (BookDirectory); the front end puts the working directory
// here at start-up.
extern char repertoire_bibliotheque[TAILLE_REPERTOIRE];
// The searches counted from the book: 0 while no book is open, 1 once one is opened and
// after each book move, then one more per search without one (the count also runs
// without a book: learning counts the searches out of book with it).
extern int recherches_depuis_livre;
// The root asks the book while the count lies in this window (the book's line is lost
// after a few searches out of it).
constexpr int LIVRE_PREMIERE_RECHERCHE = 1;
constexpr int LIVRE_DERNIERE_RECHERCHE = 4;
inline bool livre_consultable() {
    return recherches_depuis_livre >= LIVRE_PREMIERE_RECHERCHE && recherches_depuis_livre <= LIVRE_DERNIERE_RECHERCHE;
}
// UCI option "Tournament": always play the heaviest candidate instead of drawing one.
extern int option_tournoi;
constexpr int TOURNOI_DEFAUT = 0;
// Number of keys in the mapped key file.
extern std::size_t nb_cles_bibliotheque;
// FIDE rating difference dp for a score of 50 % ... 100 %, by whole percent.
extern const int ecart_elo[51];

// BookDirectory: stores the directory when every book path built from it fits;
// otherwise keeps the previous one, says so with an "info string" and returns false.
bool fixe_repertoire_bibliotheque(const char* repertoire);

void ouvre_bibliotheque();
void ferme_bibliotheque();

// A move of the root move list (ply 0 of the move stack) for `camp`, or 0 when the book
// has nothing to say. Prints one "info string" line per candidate of positive weight.
Coup coup_bibliotheque(PositionRecherche& pos, int camp);

// "N=.. p% (W,D,L) Elo=.. Elo Perf=..\n", the end of a candidate's line.
void ecrit_statistiques_bibliotheque(const StatistiquesPosition& statistiques);

// ---- pieces shared with the book tools ----

constexpr int MAX_CANDIDATS = 256;              // more than any position has legal moves
constexpr int TAILLE_LIGNE_STATISTIQUES = 192;  // longest statistics text, line end included

struct CandidatLivre {
    Coup coup;
    StatistiquesPosition statistiques;  // zero when "Encyclopedie.bib" lacks the record
    float poids;
};

// The moves of the root move list that lead to a book position, in list order, with
// their records and weights; `total` is the sum of their game counts.
int cherche_candidats(PositionRecherche& pos, int camp, CandidatLivre* candidats, int max_candidats,
                      std::uint64_t& total);
// N x r^3 with r the share of points, or 0 for a move played in at most 9 % of the
// games or never won with.
float poids_candidat(const StatistiquesPosition& statistiques, std::uint64_t total);
void formate_statistiques(char* ligne, std::size_t taille, const StatistiquesPosition& statistiques);
// Index of `cle` among the mapped keys, or -1. With duplicate keys any one of them.
long long cherche_cle_bibliotheque(std::uint64_t cle);
// Reads record `indice` of "Encyclopedie.bib"; false when the file or the record is missing.
bool lit_statistiques(std::size_t indice, StatistiquesPosition& statistiques);
// Rating performance: opponents' average plus the FIDE difference of the score.
int performance_elo(const StatistiquesPosition& statistiques);
