// "setoption" with every option name and an arbitrary value word, through the
// interpreter; then "uci" announces the options and "isready" must still be served.
#include <string>

#include "fuzz/harnais.h"

namespace {
const char* const noms[] = {
    "Ponder",        "Hash",          "NalimovCache",  "NalimovPath",   "LogFile",
    "OwnBook",       "BookDirectory", "ClearHash",     "MultiPV",       "TBCompresse",
    "TBQuiescence",  "InternalIterativeDeepening",     "SingularExtension",
    "KingSafetyExtension",            "Tournament",    "Apprentissage", "Futility",
    "PawnStorming",  "LimitedQuiescence",              "Threads",       "Unknown",
    "SyzygyPath",    "SyzygyProbeDepth",               "Syzygy50MoveRule",             "SyzygyProbeLimit",
    "UCI_LimitStrength", "UCI_Elo",
};
constexpr int NB_NOMS = sizeof noms / sizeof noms[0];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 1 || taille > 4096) return 0;
    std::string nom = noms[donnees[0] % NB_NOMS];
    std::string valeur(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    // One command, and the value the guards below read: a line break would smuggle in a
    // second setoption, and a zero byte (a blank to the interpreter) would hide the
    // number from convertit_entier (a 20 GB Hash got through that way).
    valeur = valeur.substr(0, valeur.find_first_of(std::string("\r\n\0", 3)));
    // Table sizes cost what they say: keep them small. The first number in the value,
    // whatever blanks stand before it.
    const std::size_t chiffre = valeur.find_first_of("0123456789");
    const int nombre = chiffre == std::string::npos ? 0 : convertit_entier(valeur.c_str() + chiffre);
    if (nom == "Hash" && nombre > 8) return 0;
    if (nom == "Threads" && nombre > 4) return 0;
    harnais::etat_initial();
    std::string entree = "setoption name " + nom + " value " + valeur + "\nuci\nisready\n";
    harnais::entree_standard(reinterpret_cast<const std::uint8_t*>(entree.data()), entree.size());
    harnais::interprete();
    return 0;
}
