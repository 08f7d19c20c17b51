// The engine's entry point: everything happens in the command loop.
#include "uci/demarrage.h"

int main() {
    initialise_programme();
    boucle_principale();
}
