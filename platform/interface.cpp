#include "platform/interface.h"

#include <atomic>
#include <cctype>
#include <cstdarg>

#include "platform/plateforme.h"

// Atomic: a line written from another thread must not be a data race.
static std::atomic<std::uint64_t> ecritures{0};
static std::atomic<bool> muette{false};

void interface_muette(bool m) { muette.store(m, std::memory_order_relaxed); }

std::uint64_t lignes_ecrites() { return ecritures.load(std::memory_order_relaxed); }

void ecrit_interface(const char* format, ...) {
    ecritures.fetch_add(1, std::memory_order_relaxed);
    if (muette.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

// Blanks are not a command: the line end that the word reader leaves behind, or an
// empty line, would otherwise send the search into the reader to wait there for a
// word that has not come. They are dropped here; the reader skips them anyway.
int entree_en_attente() {
    while (entree_disponible()) {
        const int c = std::getc(stdin);
        if (c == EOF) return 1;  // the reader must meet the end of the input
        if (!std::isspace(c)) {
            std::ungetc(c, stdin);
            return 1;
        }
    }
    return 0;
}
