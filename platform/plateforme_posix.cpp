#include "platform/plateforme.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

void prepare_processus() { std::signal(SIGPIPE, SIG_IGN); }

namespace {
bool octets_en_tampon() {
#if defined(__GLIBC__)
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    return false;
#endif
}

bool blanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

int entree_disponible() {
    // Only a word counts as waiting: the line end left behind by the last command
    // must not send the search into a read that blocks until the next command.
    // Blanks that are already there are taken out of the input; the word reader
    // would skip them anyway.
    for (;;) {
        // An end of input already met is still the end: the reader must see it again.
        if (std::feof(stdin)) return 1;
        // A stream without a descriptor (in memory) never blocks: read on.
        if (!octets_en_tampon() && fileno(stdin) >= 0) {
            pollfd p{};
            p.fd = fileno(stdin);
            p.events = POLLIN;
            if (poll(&p, 1, 0) <= 0) return 0;
            // POLLERR/POLLNVAL: the input is gone; report it so the reader meets the end.
            if (p.revents & (POLLERR | POLLNVAL)) return 1;
            if (!(p.revents & (POLLIN | POLLHUP))) return 0;
        }
        // Bytes are buffered or readable, or the pipe is closed: this does not block.
        int c = std::getc(stdin);
        if (c == EOF) return 1;
        if (!blanc(c)) {
            std::ungetc(c, stdin);
            return 1;
        }
    }
}

FichierProjete projette_fichier(const char* chemin) {
    FichierProjete f;
    int fd = open(chemin, O_RDONLY);
    if (fd < 0) return f;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            f.donnees = static_cast<const unsigned char*>(p);
            f.taille = static_cast<std::size_t>(st.st_size);
        }
    }
    close(fd);
    return f;
}

void libere_projection(FichierProjete& f) {
    if (f.donnees) munmap(const_cast<unsigned char*>(f.donnees), f.taille);
    f = FichierProjete{};
}

namespace {
constexpr std::size_t GRANDE_PAGE = std::size_t(2) << 20;
inline std::size_t en_grandes_pages(std::size_t octets) { return (octets + GRANDE_PAGE - 1) & ~(GRANDE_PAGE - 1); }
}  // namespace

void* alloue_grande_table(std::size_t octets) {
    if (octets < GRANDE_PAGE) return std::calloc(octets, 1);
    const std::size_t utiles = en_grandes_pages(octets);
    // One page more than needed, so that an aligned block fits; the ends are given back.
    const std::size_t total = utiles + GRANDE_PAGE;
    if (total < utiles) return nullptr;
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const std::uintptr_t debut = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligne = (debut + GRANDE_PAGE - 1) & ~std::uintptr_t(GRANDE_PAGE - 1);
    if (aligne > debut) munmap(p, aligne - debut);
    if (debut + total > aligne + utiles)
        munmap(reinterpret_cast<void*>(aligne + utiles), debut + total - aligne - utiles);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligne), utiles, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligne);
}

void libere_grande_table(void* table, std::size_t octets) {
    if (!table) return;
    if (octets < GRANDE_PAGE) std::free(table);
    else munmap(table, en_grandes_pages(octets));
}

std::int64_t memoire_disponible() {
    // Linux says what it can give without swapping (free memory and the caches it can
    // drop); elsewhere the free pages are the nearest figure.
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char ligne[256];
        long long ko = -1;
        while (std::fgets(ligne, sizeof ligne, f))
            if (std::sscanf(ligne, "MemAvailable: %lld kB", &ko) == 1) break;
        std::fclose(f);
        if (ko >= 0) return std::int64_t(ko) * 1024;
    }
#if defined(_SC_AVPHYS_PAGES)
    const long pages = sysconf(_SC_AVPHYS_PAGES), taille = sysconf(_SC_PAGESIZE);
    if (pages > 0 && taille > 0) return std::int64_t(pages) * taille;
#endif
    return -1;
}

std::int64_t temps_processeur_ms() {
    rusage r{};
    if (getrusage(RUSAGE_SELF, &r) != 0) return 0;
    const auto en_ms = [](const timeval& t) { return std::int64_t(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return en_ms(r.ru_utime) + en_ms(r.ru_stime);
}

const char* repertoire_courant() {
    static char chemin[4096];
    if (!getcwd(chemin, sizeof chemin)) chemin[0] = 0;
    return chemin;
}

std::tm heure_locale() {
    std::time_t t = std::time(nullptr);
    std::tm r{};
    localtime_r(&t, &r);
    return r;
}

bool est_repertoire(const char* chemin) {
    struct stat st {};
    return stat(chemin, &st) == 0 && S_ISDIR(st.st_mode);
}

bool cree_repertoire(const char* chemin) { return mkdir(chemin, 0700) == 0; }

FonctionBibliotheque fonction_bibliotheque_chargee(const char* bibliotheque, const char* nom) {
    void* module = dlopen(bibliotheque, RTLD_NOW | RTLD_NOLOAD);
    return module ? reinterpret_cast<FonctionBibliotheque>(dlsym(module, nom)) : nullptr;
}

namespace {
void (*rappel_interruption)() = nullptr;
extern "C" void sur_interruption(int) {
    if (rappel_interruption) rappel_interruption();
}
}  // namespace

void installe_interruption(void (*rappel)()) {
    rappel_interruption = rappel;
    struct sigaction action {};
    action.sa_handler = sur_interruption;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool erreur_est_terminal() { return isatty(2) != 0; }
