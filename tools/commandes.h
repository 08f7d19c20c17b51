#pragma once
// A talvor-tools command. Each lives in its own file of tools/ and registers itself
// with a static EnregistreCommande, so adding a command touches no other file.
struct CommandeOutil {
    const char* nom;      // the word on the command line: "perft", "bench"...
    const char* resume;   // one line for the general help
    const char* aide;     // full text printed for --help
    int (*execute)(int argc, char** argv);  // arguments after the command word
};

struct EnregistreCommande {
    explicit EnregistreCommande(const CommandeOutil& c);
};
