#include "search/fils.h"

#include "search/racine.h"
#include "search/recherche.h"
#include "search/fil.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>


namespace {

std::mutex verrou;
std::condition_variable reveil;     // helpers: a search to start, or the end
std::condition_variable aides_finies;  // main thread: the last helper has stopped
std::vector<std::thread> aides;
std::uint64_t generation = 0;  // searches handed out so far
bool fin = false;
int aides_en_cours = 0;
// Set by arrete_aides, with the flag's value before it.
bool arret_leve = false;
int arret_avant = 0;

// Each helper's counters, for the totals (null until the helper has started).
std::atomic<std::atomic<std::int64_t>*> noeuds_aide[FILS_MAX];
std::atomic<CompteurFil*> succes_tb_aide[FILS_MAX];

// What the main thread hands over: written before a search starts, read-only while it runs.
DepartAide depart_aide;

// A helper's life: its own state, on the heap (it is large), then one search per generation.
void boucle_aide(int numero, std::uint64_t vue) {
    const std::unique_ptr<Fil> propre = std::make_unique<Fil>();
    Fil& fil = *propre;
    fil.numero = numero;
    noeuds_aide[numero] = &fil.compteurs.noeuds_publies;
    succes_tb_aide[numero] = &fil.compteurs.succes_tb;
    for (;;) {
        {
            std::unique_lock<std::mutex> l(verrou);
            reveil.wait(l, [&] { return fin || generation != vue; });
            if (fin) return;
            vue = generation;
        }
        recherche_aide(fil, depart_aide);
        std::lock_guard<std::mutex> l(verrou);
        if (--aides_en_cours == 0) aides_finies.notify_all();
    }
}

// The helpers are joined before the process's objects go, whichever way it ends.
struct Gardien {
    ~Gardien() { termine_fils(); }
} gardien;

}  // namespace

int nombre_fils() { return 1 + static_cast<int>(aides.size()); }

void fixe_nombre_fils(int n) {
    n = n < 1 ? 1 : n > FILS_MAX ? FILS_MAX : n;
    if (n == nombre_fils()) return;
    termine_fils();
    std::lock_guard<std::mutex> l(verrou);
    fin = false;
    for (int i = 1; i < n; i++) aides.emplace_back(boucle_aide, i, generation);
}

void lance_aides(Fil& fil) {
    if (aides.empty()) return;
    attend_aides();
    std::lock_guard<std::mutex> l(verrou);
    for (std::size_t i = 1; i <= aides.size(); i++) {
        if (std::atomic<std::int64_t>* c = noeuds_aide[i].load(std::memory_order_acquire))
            c->store(0, std::memory_order_relaxed);
        if (CompteurFil* c = succes_tb_aide[i].load(std::memory_order_acquire)) *c = 0;
    }
    prepare_depart_aide(fil, depart_aide);
    aides_en_cours = static_cast<int>(aides.size());
    generation++;
    reveil.notify_all();
}

void arrete_aides() {
    if (aides.empty() || arret_leve) return;
    arret_avant = arret_recherche;
    arret_leve = true;
    arret_recherche = 1;
}

void attend_aides() {
    if (aides.empty()) return;
    std::unique_lock<std::mutex> l(verrou);
    aides_finies.wait(l, [] { return aides_en_cours == 0; });
    if (arret_leve) arret_recherche = arret_avant;
    arret_leve = false;
}

void termine_fils() {
    {
        std::lock_guard<std::mutex> l(verrou);
        if (aides.empty()) return;
        fin = true;
        if (aides_en_cours > 0) arret_recherche = 1;
    }
    reveil.notify_all();
    for (std::thread& t : aides) t.join();
    aides.clear();
    if (arret_leve) arret_recherche = arret_avant;
    arret_leve = false;
    for (int i = 0; i < FILS_MAX; i++) {
        noeuds_aide[i] = nullptr;
        succes_tb_aide[i] = nullptr;
    }
}

std::int64_t noeuds_total(const Fil& fil) {
    std::int64_t n = fil.compteurs.noeuds;
    for (std::size_t i = 1; i <= aides.size(); i++)
        if (const std::atomic<std::int64_t>* c = noeuds_aide[i].load(std::memory_order_acquire))
            n += c->load(std::memory_order_relaxed);
    return n;
}

std::int64_t succes_tb_total(const Fil& fil) {
    std::int64_t n = fil.compteurs.succes_tb;
    for (std::size_t i = 1; i <= aides.size(); i++)
        if (const CompteurFil* c = succes_tb_aide[i].load(std::memory_order_acquire)) n += *c;
    return n;
}
