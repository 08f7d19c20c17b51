// The Windows side of the platform layer (a console program started by a GUI
// through pipes, or by hand in a console).
#include "platform/plateforme.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>

namespace {

// What standard input is, decided once at start-up.
enum class Genre { console, tube, fichier };
Genre genre_entree = Genre::fichier;
HANDLE poignee_entree = INVALID_HANDLE_VALUE;

// Bytes already in stdin's own buffer are waiting too, whatever the system says.
bool octets_en_tampon() { return stdin->_cnt > 0; }

bool blanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Some pipes cannot be peeked (under Wine a Unix pipe given as standard input): a
// thread copies them into a pipe of our own, which can, and stdin reads from that.
bool relaie_entree(HANDLE source) {
    HANDLE copie = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copie, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    HANDLE lecture = nullptr, ecriture = nullptr;
    if (!CreatePipe(&lecture, &ecriture, nullptr, 1 << 16)) {
        CloseHandle(copie);
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(lecture), _O_RDONLY | _O_BINARY);
    if (fd < 0 || _dup2(fd, _fileno(stdin)) != 0) {
        if (fd >= 0) _close(fd); else CloseHandle(lecture);
        CloseHandle(ecriture);
        CloseHandle(copie);
        return false;
    }
    _close(fd);
    poignee_entree = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    SetStdHandle(STD_INPUT_HANDLE, poignee_entree);
    std::thread([copie, ecriture] {
        char tampon[4096];
        DWORD lus = 0;
        while (ReadFile(copie, tampon, sizeof tampon, &lus, nullptr) && lus > 0) {
            for (DWORD fait = 0; fait < lus;) {
                DWORD ecrits = 0;
                if (!WriteFile(ecriture, tampon + fait, lus - fait, &ecrits, nullptr)) return;
                fait += ecrits;
            }
        }
        // The end of the input: closing our end lets the reader meet it too.
        CloseHandle(ecriture);
        CloseHandle(copie);
    }).detach();
    return true;
}

}  // namespace

void prepare_processus() {
    // Line ends are read as they come ("\r\n" or "\n"): the reader takes "\r" as a blank.
    _setmode(_fileno(stdin), _O_BINARY);
    poignee_entree = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(poignee_entree, &mode)) {
        // Typed keys only: window and mouse events would count as waiting input.
        genre_entree = Genre::console;
        SetConsoleMode(poignee_entree, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(poignee_entree);
        return;
    }
    const DWORD type = GetFileType(poignee_entree);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR || poignee_entree == nullptr ||
        poignee_entree == INVALID_HANDLE_VALUE) {
        genre_entree = Genre::fichier;  // reading never waits
        return;
    }
    genre_entree = Genre::tube;
    DWORD octets = 0;
    if (!PeekNamedPipe(poignee_entree, nullptr, 0, nullptr, &octets, nullptr) && !relaie_entree(poignee_entree))
        genre_entree = Genre::fichier;  // nothing better: reading is the only test left
}

int entree_disponible() {
    // As on the other systems: only a word counts as waiting, blanks before it are
    // taken out of the input, and the end of the input counts as waiting.
    for (;;) {
        if (std::feof(stdin)) return 1;
        if (!octets_en_tampon()) {
            if (genre_entree == Genre::tube) {
                DWORD octets = 0;
                // A pipe that cannot be peeked any more is broken or closed: the end.
                if (PeekNamedPipe(poignee_entree, nullptr, 0, nullptr, &octets, nullptr) && octets == 0) return 0;
            } else if (genre_entree == Genre::console) {
                // The key-up of the last Enter stays behind: one event is no input.
                DWORD evenements = 0;
                if (!GetNumberOfConsoleInputEvents(poignee_entree, &evenements)) return 1;
                if (evenements <= 1) return 0;
            }
        }
        const int c = std::getc(stdin);
        if (c == EOF) return 1;
        if (!blanc(c)) {
            std::ungetc(c, stdin);
            return 1;
        }
    }
}

FichierProjete projette_fichier(const char* chemin) {
    FichierProjete f;
    HANDLE h = CreateFileA(chemin, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return f;
    LARGE_INTEGER taille{};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &taille) && taille.QuadPart > 0) {
        HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (m) {
            // The view keeps the mapping alive: neither handle is needed past this point.
            f.donnees = static_cast<const unsigned char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
            if (f.donnees) f.taille = static_cast<std::size_t>(taille.QuadPart);
            CloseHandle(m);
        }
    }
    CloseHandle(h);
    return f;
}

void libere_projection(FichierProjete& f) {
    if (f.donnees) UnmapViewOfFile(f.donnees);
    f = FichierProjete{};
}

// Large pages on Windows need a privilege that a GUI's engine does not have: plain
// zeroed memory.
void* alloue_grande_table(std::size_t octets) { return std::calloc(octets, 1); }

void libere_grande_table(void* table, std::size_t) { std::free(table); }

std::int64_t memoire_disponible() {
    MEMORYSTATUSEX etat{};
    etat.dwLength = sizeof etat;
    if (!GlobalMemoryStatusEx(&etat)) return -1;
    return static_cast<std::int64_t>(etat.ullAvailPhys);
}

std::int64_t temps_processeur_ms() {
    FILETIME creation, fin, noyau, utilisateur;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &fin, &noyau, &utilisateur)) return 0;
    // In units of 100 ns.
    const auto en_ms = [](const FILETIME& f) {
        return static_cast<std::int64_t>((std::uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 10000);
    };
    return en_ms(noyau) + en_ms(utilisateur);
}

const char* repertoire_courant() {
    static char chemin[4096];
    const DWORD n = GetCurrentDirectoryA(sizeof chemin, chemin);
    if (n == 0 || n >= sizeof chemin) chemin[0] = 0;
    return chemin;
}

std::tm heure_locale() {
    std::time_t t = std::time(nullptr);
    std::tm r{};
    localtime_s(&r, &t);
    return r;
}

bool est_repertoire(const char* chemin) {
    const DWORD a = GetFileAttributesA(chemin);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool cree_repertoire(const char* chemin) { return CreateDirectoryA(chemin, nullptr) != 0; }

FonctionBibliotheque fonction_bibliotheque_chargee(const char* bibliotheque, const char* nom) {
    const HMODULE module = GetModuleHandleA(bibliotheque);
    return module ? reinterpret_cast<FonctionBibliotheque>(GetProcAddress(module, nom)) : nullptr;
}

namespace {
void (*rappel_interruption)() = nullptr;
BOOL WINAPI sur_interruption(DWORD evenement) {
    if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) return FALSE;
    if (rappel_interruption) rappel_interruption();
    return TRUE;
}
}  // namespace

void installe_interruption(void (*rappel)()) {
    rappel_interruption = rappel;
    SetConsoleCtrlHandler(sur_interruption, TRUE);
}

bool erreur_est_terminal() { return _isatty(2) != 0; }
