// tubes PROGRAM [ARGUMENTS...]
// Starts PROGRAM the way a Windows GUI starts an engine: its standard input and output
// are anonymous pipes of our own (CreatePipe), whatever handles we were given. What we
// read is passed on to it, what it writes comes back on our output, and the end of our
// input closes its input. Our exit status is its exit status.
// Under Wine this is how talvor.exe meets pipes it can peek, as on Windows.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Copies one handle into the other until the source ends; then closes the destination.
void recopie(HANDLE source, HANDLE destination) {
    char tampon[4096];
    DWORD lus = 0;
    while (ReadFile(source, tampon, sizeof tampon, &lus, nullptr) && lus > 0) {
        for (DWORD fait = 0; fait < lus;) {
            DWORD ecrits = 0;
            if (!WriteFile(destination, tampon + fait, lus - fait, &ecrits, nullptr)) return;
            fait += ecrits;
        }
    }
    CloseHandle(destination);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::printf("usage: tubes PROGRAM [ARGUMENTS...]\n"
                    "Runs PROGRAM with anonymous pipes as its standard input and output, as a\n"
                    "Windows GUI runs an engine, and relays our input and output to them.\n");
        return argc < 2 ? 2 : 0;
    }
    SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
    HANDLE son_entree = nullptr, vers_son_entree = nullptr, sa_sortie = nullptr, de_sa_sortie = nullptr;
    if (!CreatePipe(&son_entree, &vers_son_entree, &heritable, 0) ||
        !CreatePipe(&de_sa_sortie, &sa_sortie, &heritable, 0)) {
        std::fprintf(stderr, "tubes: no pipe\n");
        return 2;
    }
    // Our ends stay ours: the child must not hold them open.
    SetHandleInformation(vers_son_entree, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(de_sa_sortie, HANDLE_FLAG_INHERIT, 0);

    std::string ligne;
    for (int i = 1; i < argc; i++) {
        if (i > 1) ligne += ' ';
        ligne += '"';
        ligne += argv[i];
        ligne += '"';
    }
    STARTUPINFOA demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = son_entree;
    demarrage.hStdOutput = sa_sortie;
    demarrage.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION processus{};
    if (!CreateProcessA(nullptr, ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &demarrage, &processus)) {
        std::fprintf(stderr, "tubes: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(son_entree);
    CloseHandle(sa_sortie);

    std::thread(recopie, GetStdHandle(STD_INPUT_HANDLE), vers_son_entree).detach();
    recopie(de_sa_sortie, GetStdHandle(STD_OUTPUT_HANDLE));
    WaitForSingleObject(processus.hProcess, INFINITE);
    DWORD statut = 1;
    GetExitCodeProcess(processus.hProcess, &statut);
    return static_cast<int>(statut);
}
