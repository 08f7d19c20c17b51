#pragma once
// Position learning: over the first ten searches after the book, announce each
// score and file them in "apprentissage.txt"; whenever a score falls by more than
// a third of a pawn below the previous one, file the position in "Position.txt".
//
// Called by the go handler after every search whose score is not -30000, only
// while option_apprentissage is on, in this order:
//     note_apprentissage(&partie, texte, score, profondeur_terminee);
//     chute_apprentissage(&partie, texte, score, profondeur_terminee);
// `texte` is the best move as coordinate text ("e2e4", "e7e8q"), `score` the
// search's score from the engine's side, both before the move is played into
// the record. Both read the book counter recherches_depuis_livre and never change it.
#include <cstdint>

struct PositionRecherche;

struct Echiquier;

// Apprentissage option: 0 off (start-up value), 1 on. Set by setoption.
extern int option_apprentissage;
constexpr int APPRENTISSAGE_DEFAUT = 0;

// Score of the k-th search out of book at index k - 1. Never cleared, only overwritten.
constexpr int NB_SCORES_APPRENTISSAGE = 10;  // searches watched after the book
extern std::int32_t scores_apprentissage[NB_SCORES_APPRENTISSAGE];

// Score the next search is compared with; SANS_REFERENCE when there is none.
// A new game and "go infinite" set it back to SANS_REFERENCE.
constexpr std::int32_t SANS_REFERENCE = 30001;
extern std::int32_t score_apprentissage;

// Records the score of a search among the first ten out of book, and files
// the ten-scores report after the tenth.
void note_apprentissage(PositionRecherche& pos, const Echiquier* e, const char* texte_coup, int score, int profondeur);

// Compares the score with the previous learning search and files a report
// when it fell by more than 33; then the score becomes the reference.
void chute_apprentissage(PositionRecherche& pos, const Echiquier* e, const char* texte_coup, int score, int profondeur);
