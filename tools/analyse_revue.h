#pragma once
// The game review's judgement and its two texts, the annotated PGN and the HTML page,
// from a game and the search's verdict on each of its positions. No search here: the
// command (tools/analyse.cpp) fills the positions through tools/analyse_moteur.h.
#include "book/pgn.h"
#include "tools/analyse_moteur.h"

#include <string>
#include <vector>

// Judgements of a move, on its loss of expected score.
enum class Jugement { aucun, imprecision, erreur, gaffe };

// Thresholds on the loss of expected score (per mille of the model's gain + nulle / 2).
constexpr int SEUIL_IMPRECISION = 60;
constexpr int SEUIL_ERREUR = 120;
constexpr int SEUIL_GAFFE = 200;
// A move that gives up this much (a piece for nothing) is a blunder whatever the
// expected score says: a side already lost still hangs its rook.
constexpr int PERTE_CP_GAFFE = 300;
// A queen or rook left to a winning capture is a blunder once the search agrees the move
// cost this much, whatever the win chances had left to lose.
constexpr int PERTE_CP_PIECE_OFFERTE = 150;
// Centipawns as the sites count them: mates and larger scores at this bound.
constexpr int BORNE_CP = 1000;

// The win chance of the public formula, in percent, for a score in centipawns.
double pourcentage_gain_formule(int cp);
// The public move accuracy for a loss of win chance in percent points, 0 to 100.
double precision_coup(double perte_pourcent);

// One reviewed position: the search's verdict before the move of its ply.
struct PositionRevue {
    bool cherchee = false;
    ResultatMoteur r;
    int materiel = 0;  // for the model (uci/wdl.h)
    // The most material the side to move wins by taking a queen or rook of the other
    // side (static exchange, centipawns): what the move before left en prise.
    int prise_offerte = 0;
};

struct CoupRevu {
    Coup coup = 0;
    std::string san;
    bool livre = false;
    Jugement jugement = Jugement::aucun;
    int perte_esperance = 0;  // per mille, >= 0
    int perte_cp = 0;         // centipawns, bounded as the sites do
    double precision = 100;   // move accuracy, 0 to 100
    std::string meilleur_san; // the better line in SAN, when the move is judged
    std::vector<std::string> ligne_san;
    Coup meilleur = 0;
};

struct BilanCamp {
    double precision = 0;  // the side's accuracy
    double perte_moyenne_cp = 0;
    int imprecisions = 0, erreurs = 0, gaffes = 0, coups_juges = 0;
};

struct PartieRevue {
    int numero = 0;
    std::vector<std::pair<std::string, std::string>> tags;
    std::string fen;                    // empty: the start position
    bool echecs960 = false;             // castling as in Chess960 (book/pgn.h)
    std::string resultat = "*";
    std::vector<CoupRevu> coups;        // the plies reviewed
    std::vector<PositionRevue> positions;  // coups.size() + 1
    std::vector<std::string> placements;   // board of each position, FEN placement field
    std::vector<int> traits;               // side to move of each position
    std::string arret;                  // why the review stopped before the game's end
    BilanCamp camps[2];
};

// Sets up a review from the reader's game: moves in SAN, boards, book plies, sides to
// move. `pos` is a reader's position (book/san.h).
void prepare_revue(PositionRecherche& pos, const PartiePgn& p, int numero, int plis_max, PartieRevue& revue);
// Once every position is searched: judgements, better lines, accuracies.
void juge_revue(PositionRecherche& pos, PartieRevue& revue);

// The expected score of the side to move of position i, per mille, from the model.
int esperance_position(const PartieRevue& revue, int i);
// White's, per mille.
int esperance_blanc(const PartieRevue& revue, int i);

std::string pgn_annote(const PartieRevue& revue);
std::string page_html(const PartieRevue& revue, const std::string& effort);
