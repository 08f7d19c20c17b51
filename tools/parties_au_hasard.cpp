/*
 * Writes PGN games made of random legal moves, drawn from an xorshift64* generator whose single
 * state lives at file scope. ecrit_parties_au_hasard seeds that state. It then asks
 * partie_au_hasard for each game and retries until a game reaches min_ply. It wraps each game's
 * movetext in tags whose ratings come from the same generator. partie_au_hasard plays on the
 * engine's position from position_moteur and resets it to the start each time, so games share that
 * position and that state and must be made one after another.
 */
#include "tools/parties_au_hasard.h"

#include <string>

#include "board/generation.h"
#include "book/san.h"
#include "uci/demarrage.h"
#include "eval/evaluation.h"

namespace {

// xorshift64*: reproducible games for a given seed.
std::uint64_t etat_hasard;
std::uint64_t hasard() {
    etat_hasard ^= etat_hasard >> 12;
    etat_hasard ^= etat_hasard << 25;
    etat_hasard ^= etat_hasard >> 27;
    return etat_hasard * 0x2545F4914F6CDD1Dull;
}

// One game of random legal moves, as SAN movetext; empty when it ended before min_ply.
std::string partie_au_hasard(int min_ply, std::string& resultat) {
    FilEvaluation& fil = position_moteur();
    pgn_position_depart(fil.pos);
    std::string texte;
    static Coup legaux[COUPS_MAX_POSITION];
    // A game aims at min_ply to min_ply+79 plies; only mate or stalemate stops it sooner.
    int longueur = min_ply + int(hasard() % 80);
    resultat = "";
    for (int ply = 0; ply < longueur; ply++) {
        int n = pgn_coups_legaux(fil.pos, legaux, COUPS_MAX_POSITION);
        if (n == 0) {
            if (ply < min_ply) return "";
            break;  // mate (already marked) or stalemate
        }
        Coup m = legaux[hasard() % n];
        if (ply % 2 == 0) texte += std::to_string(ply / 2 + 1) + ". ";
        std::string san = pgn_san(fil.pos, m);
        texte += san + ((ply + 1) % 16 ? " " : "\n");
        // A '#' means the mover gave mate: even plies are White's moves, so a mate on ply 0 gives
        // 1-0.
        if (san.back() == '#') resultat = ply % 2 == 0 ? "1-0" : "0-1";
        pgn_joue(fil.pos, m);
    }
    if (resultat.empty() && pgn_coups_legaux(fil.pos, legaux, COUPS_MAX_POSITION) == 0) resultat = "1/2-1/2";
    if (resultat.empty()) {
        const char* issues[] = {"1-0", "0-1", "1/2-1/2"};
        resultat = issues[hasard() % 3];
    }
    return texte + resultat + "\n";
}

}  // namespace

void ecrit_parties_au_hasard(std::FILE* f, long long nombre, std::uint64_t graine, int min_ply) {
    // Shifts and xors keep a zero state at zero forever, hence the check on the next line.
    etat_hasard = 0x9E3779B97F4A7C15ull ^ (graine * 0xD1B54A32D192ED03ull);
    if (etat_hasard == 0) etat_hasard = 1;
    for (long long g = 1; g <= nombre; g++) {
        std::string resultat, texte;
        // A game that ended before min_ply comes back empty and is drawn again; the generator has
        // moved on, so the retry is a different game.
        while ((texte = partie_au_hasard(min_ply, resultat)).empty()) {
        }
        std::fprintf(f,
                     "[Event \"Random games\"]\n[Round \"%lld\"]\n[White \"A\"]\n[Black \"B\"]\n"
                     "[Result \"%s\"]\n[WhiteElo \"%d\"]\n[BlackElo \"%d\"]\n\n%s\n",
                     g, resultat.c_str(), 1800 + int(hasard() % 1000), 1800 + int(hasard() % 1000), texte.c_str());
    }
}
