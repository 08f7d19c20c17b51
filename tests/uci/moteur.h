#pragma once
// The real engine executable, driven through pipes the way an interface drives it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

class Moteur {
public:
    // Starts TALVOR_BINARY_DIR/talvor with `repertoire` as its working directory.
    explicit Moteur(const std::string& repertoire = TALVOR_BINARY_DIR)
        : Moteur({std::string(TALVOR_BINARY_DIR) + "/talvor"}, repertoire) {}
    // Starts another program (arguments included) the same way.
    Moteur(const std::vector<std::string>& commande, const std::string& repertoire) {
        signal(SIGPIPE, SIG_IGN);  // writing to a program that has ended must not end the test
        int vers_moteur[2], depuis_moteur[2];
        if (pipe(vers_moteur) != 0 || pipe(depuis_moteur) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(vers_moteur[0], 0);
            dup2(depuis_moteur[1], 1);
            close(vers_moteur[0]);
            close(vers_moteur[1]);
            close(depuis_moteur[0]);
            close(depuis_moteur[1]);
            if (chdir(repertoire.c_str()) != 0) _exit(126);
            std::vector<char*> arguments;
            for (const std::string& a : commande) arguments.push_back(const_cast<char*>(a.c_str()));
            arguments.push_back(nullptr);
            execv(arguments[0], arguments.data());
            _exit(127);
        }
        close(vers_moteur[0]);
        close(depuis_moteur[1]);
        entree_ = vers_moteur[1];
        sortie_ = depuis_moteur[0];
    }
    // The end of its input ends the engine as "quit" does (its log closed): it is given
    // two seconds for that before it is killed.
    ~Moteur() {
        if (entree_ >= 0) close(entree_);
        if (pid_ > 0 && statut_ < 0 && attend_fin(2000) == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (sortie_ >= 0) close(sortie_);
    }
    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    bool demarre() const { return pid_ > 0 && entree_ >= 0; }

    void envoie(const std::string& texte) {
        std::size_t fait = 0;
        while (fait < texte.size()) {
            ssize_t n = write(entree_, texte.data() + fait, texte.size() - fait);
            if (n <= 0) return;
            fait += static_cast<std::size_t>(n);
        }
    }
    // One command: the line and its line end.
    void commande(const std::string& ligne) { envoie(ligne + "\n"); }
    void ferme_entree() {
        if (entree_ >= 0) close(entree_);
        entree_ = -1;
    }

    // The next whole line (without its line end), or nothing after `delai_ms`.
    std::optional<std::string> ligne(int delai_ms = 5000) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
        for (;;) {
            std::size_t fin = recu_.find('\n');
            if (fin != std::string::npos) {
                std::string l = recu_.substr(0, fin);
                recu_.erase(0, fin + 1);
                lues_.push_back(l);
                return l;
            }
            if (!lit_encore(limite)) return std::nullopt;
        }
    }
    // Every line up to and including the first that starts with `debut`; empty when it
    // does not come within `delai_ms`.
    std::vector<std::string> jusqua(const std::string& debut, int delai_ms = 5000) {
        std::vector<std::string> lignes;
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
        for (;;) {
            int reste = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             limite - std::chrono::steady_clock::now())
                                             .count());
            auto l = ligne(reste > 0 ? reste : 0);
            if (!l) return {};
            lignes.push_back(*l);
            if (l->rfind(debut, 0) == 0) return lignes;
        }
    }
    // The first line that starts with `debut`, or "" when none comes within `delai_ms`.
    std::string attend(const std::string& debut, int delai_ms = 20000) {
        const std::vector<std::string> lignes = jusqua(debut, delai_ms);
        return lignes.empty() ? "" : lignes.back();
    }
    // Whether a line read since the start (or since oublie) starts with `debut`.
    bool a_vu(const std::string& debut) const {
        for (const std::string& l : lues_)
            if (l.rfind(debut, 0) == 0) return true;
        return false;
    }
    void oublie() { lues_.clear(); }
    // All bytes received until the engine closes its output, within `delai_ms`.
    std::string tout(int delai_ms = 5000) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
        while (lit_encore(limite)) {
        }
        std::string r = recu_;
        recu_.clear();
        return r;
    }
    // The exit status once the process has ended (-1 if still running after
    // `delai_ms`, -2 if it was ended by a signal).
    int attend_fin(int delai_ms = 5000) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
        while (std::chrono::steady_clock::now() < limite) {
            int s = 0;
            if (waitpid(pid_, &s, WNOHANG) == pid_) {
                statut_ = WIFEXITED(s) ? WEXITSTATUS(s) : -2;
                return statut_;
            }
            usleep(5000);
        }
        return -1;
    }

private:
    bool lit_encore(std::chrono::steady_clock::time_point limite) {
        int reste = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now())
                .count());
        if (reste < 0) return false;
        pollfd p{sortie_, POLLIN, 0};
        if (poll(&p, 1, reste) <= 0) return false;
        char tampon[65536];
        ssize_t n = read(sortie_, tampon, sizeof tampon);
        if (n <= 0) return false;
        recu_.append(tampon, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int entree_ = -1;
    int sortie_ = -1;
    int statut_ = -1;
    std::string recu_;
    std::vector<std::string> lues_;  // the lines read, for a_vu
};
