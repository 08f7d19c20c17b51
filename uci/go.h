#pragma once
// Between "go" and the engine's answer: the search, the move played into the
// game record, "bestmove", and the after-move bookkeeping.

// Runs the search on the game record's position and answers "bestmove".
void cherche_et_joue();

// 1 from "go" until its "bestmove" has been written. Commands that would disturb
// a running search (position, go, setoption, uci, ucinewgame) are kept by the
// command interpreter while it is set, and carried out afterwards.
extern int recherche_en_cours;

// Installs the front end's routines in the search's hooks (search/crochets.h).
struct Recherche;
void installe_crochets(Recherche& r);
