// talvor-tools: the companion program. Each command registers itself (see tools/commandes.h).
#include "tools/commandes.h"

#include "board/echiquier.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {
// A function-local static exists by the first call, so EnregistreCommande objects in other files
// can register during static initialisation in any order.
std::map<std::string, const CommandeOutil*>& registre() {
    static std::map<std::string, const CommandeOutil*> r;
    return r;
}

void aide_generale() {
    std::printf("Usage: talvor-tools COMMAND [ARGS...]\n\nCommands:\n");
    // std::map keeps the commands sorted by name, so they print alphabetically.
    for (const auto& [nom, c] : registre()) std::printf("  %-10s %s\n", nom.c_str(), c->resume);
    std::printf("\nRun 'talvor-tools COMMAND --help' for the details of a command.\n");
    std::printf("--960 anywhere after COMMAND reads FENs as Chess960 (X-FEN's K and Q: the outermost\n"
                "rook); a Shredder-FEN castling field (HAha) or a king off e1 says so by itself.\n");
}
}  // namespace

// A second command with the same name replaces the first.
EnregistreCommande::EnregistreCommande(const CommandeOutil& c) { registre()[c.nom] = &c; }

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        aide_generale();
        // No command at all is an error (status 1); an explicit request for help succeeds.
        return argc < 2 ? 1 : 0;
    }
    auto it = registre().find(argv[1]);
    if (it == registre().end()) {
        std::fprintf(stderr, "talvor-tools: unknown command '%s'\n\n", argv[1]);
        aide_generale();
        return 1;
    }
    // A --help anywhere after the command wins over its other arguments.
    for (int i = 2; i < argc; i++)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("%s", it->second->aide);
            return 0;
        }
    // --960 is the tools' UCI_Chess960: taken out before the command reads its arguments.
    int n = 2;
    // argv is compacted in place: every word but --960 moves down, so "tb --960 FEN" (argc 4)
    // leaves n at 3 and passes the command one argument.
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--960"))
            option_chess960 = true;
        else
            argv[n++] = argv[i];
    }
    return it->second->execute(n - 2, argv + 2);
}
