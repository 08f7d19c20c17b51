#pragma once
// Running other programs from the tests: a shell command's output, and Stockfish's
// legal-move list ("go perft 1"), an oracle we did not write.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

// Standard output of a shell command (standard error discarded unless redirected).
inline std::string sortie_commande(const std::string& commande, int* statut = nullptr) {
    std::string r;
    std::FILE* p = popen(commande.c_str(), "r");
    if (!p) return r;
    char bloc[65536];
    for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, p)) > 0;) r.append(bloc, n);
    int s = pclose(p);
    if (statut) *statut = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

// The legal moves of a position as Stockfish lists them; `position` is what follows
// the word "position".
inline std::vector<std::string> coups_legaux_stockfish(const std::string& position,
                                                       const std::string& stockfish = "/usr/games/stockfish") {
    std::vector<std::string> coups;
    const std::string sortie =
        sortie_commande("printf 'position " + position + "\\ngo perft 1\\nquit\\n' | " + stockfish + " 2>/dev/null");
    std::size_t debut = 0;
    while (debut < sortie.size()) {
        std::size_t fin = sortie.find('\n', debut);
        if (fin == std::string::npos) fin = sortie.size();
        const std::string l = sortie.substr(debut, fin - debut);
        const std::size_t d = l.find(": ");
        if (d >= 4 && d <= 5 && l.find(' ') == d + 1) coups.push_back(l.substr(0, d));
        debut = fin + 1;
    }
    return coups;
}
