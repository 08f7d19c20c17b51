/*
 * Runs the helper threads of one search and collects what they report. fixe_nombre starts n - 1
 * threads in boucle; each waits on reveil_ until generation_ moves, searches from depart_, then
 * decrements aides_en_cours_, and the last one wakes the main thread on aides_finies_. lance hands
 * out a search only after attend has seen the previous one end, and arrete and attend raise and
 * restore the global stop flag around it. The totals read each helper's counters through the
 * atomic pointers it publishes when it starts.
 */
#include "search/fils.h"

#include "search/fil.h"
#include "search/racine.h"
#include "search/recherche.h"
#include "search/recherche_partagee.h"

// A helper's life: its own state, on the heap (it is large), then one search per generation.
void Aides::boucle(int numero, std::uint64_t vue) {
    const std::unique_ptr<Fil> propre = std::make_unique<Fil>(recherche_, numero);
    Fil& fil = *propre;
    // Published before the first wait, so lance and the totals find it; until then the slot is
    // null and skipped.
    noeuds_aide_[numero] = &fil.compteurs.noeuds_publies;
    succes_tb_aide_[numero] = &fil.compteurs.succes_tb;
    for (;;) {
        {
            std::unique_lock<std::mutex> l(verrou_);
            // `vue` is the generation when the thread was created, so a new helper never runs a
            // search handed out before it existed.
            reveil_.wait(l, [&] { return fin_ || generation_ != vue; });
            if (fin_) return;
            vue = generation_;
        }
        recherche_aide(fil, *depart_);
        std::lock_guard<std::mutex> l(verrou_);
        if (--aides_en_cours_ == 0) aides_finies_.notify_all();
    }
}

void Aides::fixe_nombre(int n) {
    // Clamped: 0 gives 1 (no helper), 300 gives FILS_MAX.
    n = n < 1 ? 1 : n > FILS_MAX ? FILS_MAX : n;
    if (n == nombre_fils()) return;
    // Any change of count ends every helper and starts a fresh set; helper i uses slot i, so slot
    // 0 stays null.
    termine();
    std::lock_guard<std::mutex> l(verrou_);
    fin_ = false;
    for (int i = 1; i < n; i++) fils_.emplace_back(&Aides::boucle, this, i, generation_);
}

void Aides::lance(Fil& fil) {
    if (fils_.empty()) return;
    // Rewriting depart_ while a helper still reads it is avoided by waiting here first.
    attend();
    std::lock_guard<std::mutex> l(verrou_);
    for (std::size_t i = 1; i <= fils_.size(); i++) {
        if (std::atomic<std::int64_t>* c = noeuds_aide_[i].load(std::memory_order_acquire))
            c->store(0, std::memory_order_relaxed);
        if (CompteurFil* c = succes_tb_aide_[i].load(std::memory_order_acquire)) *c = 0;
    }
    prepare_depart_aide(fil, *depart_);
    {
        std::lock_guard<std::mutex> li(verrou_iteration_);
        iteration_.profondeur = 0;
    }
    // Set before generation_ moves, so attend cannot see zero before every helper has finished.
    aides_en_cours_ = static_cast<int>(fils_.size());
    generation_++;
    reveil_.notify_all();
}

void Aides::arrete() {
    // A second call would otherwise save 1 as the flag's earlier value and attend would leave it
    // raised.
    if (fils_.empty() || arret_leve_) return;
    arret_avant_ = arret_recherche;
    arret_leve_ = true;
    arret_recherche = 1;
}

void Aides::attend() {
    if (fils_.empty()) return;
    std::unique_lock<std::mutex> l(verrou_);
    aides_finies_.wait(l, [this] { return aides_en_cours_ == 0; });
    if (arret_leve_) arret_recherche = arret_avant_;
    arret_leve_ = false;
}

void Aides::termine() {
    {
        std::lock_guard<std::mutex> l(verrou_);
        if (fils_.empty()) return;
        fin_ = true;
        if (aides_en_cours_ > 0) arret_recherche = 1;
    }
    reveil_.notify_all();
    for (std::thread& t : fils_) t.join();
    fils_.clear();
    if (arret_leve_) arret_recherche = arret_avant_;
    arret_leve_ = false;
    for (int i = 0; i < FILS_MAX; i++) {
        noeuds_aide_[i] = nullptr;
        succes_tb_aide_[i] = nullptr;
    }
}

void Aides::note_iteration(int profondeur, int score, const Coup* pv, int longueur) const {
    std::lock_guard<std::mutex> l(verrou_iteration_);
    // A depth equal to the kept one does not replace it; the line is cut to the 64 moves pv holds.
    if (profondeur <= iteration_.profondeur) return;
    iteration_.profondeur = profondeur;
    iteration_.score = score;
    iteration_.longueur = longueur < 64 ? longueur : 64;
    for (int i = 0; i < iteration_.longueur; i++) iteration_.pv[i] = pv[i];
}

IterationAide Aides::iteration_la_plus_profonde() const {
    std::lock_guard<std::mutex> l(verrou_iteration_);
    return iteration_;
}

std::int64_t Aides::noeuds_total(const Fil& fil) const {
    std::int64_t n = fil.compteurs.noeuds;
    for (std::size_t i = 1; i <= fils_.size(); i++)
        if (const std::atomic<std::int64_t>* c = noeuds_aide_[i].load(std::memory_order_acquire))
            n += c->load(std::memory_order_relaxed);
    return n;
}

std::int64_t Aides::succes_tb_total(const Fil& fil) const {
    std::int64_t n = fil.compteurs.succes_tb;
    for (std::size_t i = 1; i <= fils_.size(); i++)
        if (const CompteurFil* c = succes_tb_aide_[i].load(std::memory_order_acquire)) n += *c;
    return n;
}

std::int64_t noeuds_total(const Fil& fil) { return fil.recherche.aides.noeuds_total(fil); }
std::int64_t succes_tb_total(const Fil& fil) { return fil.recherche.aides.succes_tb_total(fil); }
