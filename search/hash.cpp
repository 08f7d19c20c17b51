#include "search/hash.h"

#include "board/cles.h"
#include "platform/interface.h"
#include "platform/plateforme.h"
#include "search/recherche.h"
#include "search/selectivite.h"
#include "search/fil.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// The smallest table, kept aside so that the engine always has one: before the
// first allocation, when memory runs out, or once the tables are released.
constexpr std::uint32_t ENTREES_MIN = 1024;
EntreeHash banques_secours[2][ENTREES_MIN];
}  // namespace

EntreeHash* table_hash[2] = {banques_secours[0], banques_secours[1]};
std::uint32_t entrees_hash = ENTREES_MIN;
std::uint32_t masque_hash = ENTREES_MIN - 1;
std::atomic<int> age_hash{0};
EntreeSinguliere table_singuliers[TAILLE_SINGULIERS];

namespace {

void prend_secours() {
    table_hash[0] = banques_secours[0];
    table_hash[1] = banques_secours[1];
    entrees_hash = ENTREES_MIN;
    masque_hash = ENTREES_MIN - 1;
}

// Two banks of n entries, or none when the memory cannot be had.
bool alloue_banques(std::uint32_t n, EntreeHash* (&banques)[2]) {
    const std::size_t octets = std::size_t(n) * sizeof(EntreeHash);
    banques[0] = static_cast<EntreeHash*>(alloue_grande_table(octets));
    banques[1] = banques[0] ? static_cast<EntreeHash*>(alloue_grande_table(octets)) : nullptr;
    if (!banques[1]) {
        libere_grande_table(banques[0], octets);
        return false;
    }
    return true;
}

// From this many entries a bank (96 MB) clearing is shared among the processor's cores:
// a table of gigabytes is cleared in the time of a fraction of it.
constexpr std::uint32_t ENTREES_EFFACEMENT_PARTAGE = std::uint32_t(1) << 22;

// No search has written the table since it was last cleared.
// Atomic: two searches of one process may start at once.
std::atomic<bool> table_vide{true};

void efface_entrees(std::uint32_t debut, std::uint32_t fin) {
    for (int b = 0; b < 2; b++)
        // Only while no search runs, so plain stores. The rest of the entry stays: a depth
        // left behind still steers the replacement, as it always has.
        for (std::uint32_t i = debut; i < fin; i++) {
            table_hash[b][i].cle = 0;
            table_hash[b][i].drapeaux = 0;
        }
}

// Field by field, relaxed: see EntreeHash.
template <class T>
inline T lit_champ(const T& champ) {
    return std::atomic_ref<T>(const_cast<T&>(champ)).load(std::memory_order_relaxed);
}
template <class T>
inline void ecrit_champ(T& champ, T valeur) {
    std::atomic_ref<T>(champ).store(valeur, std::memory_order_relaxed);
}

inline EntreeHash lit_entree(const EntreeHash& e) {
    EntreeHash r;
    r.cle = lit_champ(e.cle);
    r.coup = lit_champ(e.coup);
    r.note = lit_champ(e.note);
    r.drapeaux = lit_champ(e.drapeaux);
    r.profondeur = lit_champ(e.profondeur);
    r.controle = lit_champ(e.controle);
    return r;
}

inline void ecrit_entree(EntreeHash& e, const EntreeHash& v) {
    ecrit_champ(e.cle, v.cle);
    ecrit_champ(e.coup, v.coup);
    ecrit_champ(e.note, v.note);
    ecrit_champ(e.drapeaux, v.drapeaux);
    ecrit_champ(e.profondeur, v.profondeur);
    ecrit_champ(e.controle, v.controle);
}

// The entry holds this position, all of a piece.
inline bool entree_de(const EntreeHash& e, std::uint64_t cle) {
    return e.cle == cle && e.controle == controle_entree(e);
}

}  // namespace

std::int64_t alloue_hash(std::int64_t octets) {
    if (octets < OCTETS_HASH_MIN) {
        ecrit_interface("info string Il faut au moins 64 Ko\n");
        octets = OCTETS_HASH_MIN;
    }
    if (octets > OCTETS_HASH_MAX) {
        ecrit_interface("info string Hash limite a %lld Mo\n", static_cast<long long>(MO_HASH_MAX));
        octets = OCTETS_HASH_MAX;
    }
    // The largest power of two N, at least 2, with two banks of N entries within the bytes.
    int k = 2;
    while (k < 31 && std::int64_t(48) << k <= octets) k++;
    const std::uint32_t voulues = std::uint32_t(1) << (k - 1);

    EntreeHash* banques[2] = {banques_secours[0], banques_secours[1]};
    // The new banks are had before the old ones go: when the machine cannot give them,
    // the engine plays on with the table it has rather than with none. Memory the system
    // would only promise (it overcommits) counts as memory it cannot give.
    const std::int64_t disponible = memoire_disponible();
    const bool trop = disponible >= 0 && std::int64_t(48) * voulues > disponible;
    if (voulues > ENTREES_MIN && (trop || !alloue_banques(voulues, banques))) {
        ecrit_interface("info string Memoire insuffisante pour %lld Mo : la table de hachage reste a %lld Ko\n",
                        static_cast<long long>(octets >> 20),
                        static_cast<long long>(std::int64_t(48) * entrees_hash / 1024));
        return std::int64_t(48) * entrees_hash;
    }
    libere_hash();
    table_hash[0] = banques[0];
    table_hash[1] = banques[1];
    entrees_hash = voulues > ENTREES_MIN ? voulues : ENTREES_MIN;
    masque_hash = entrees_hash - 1;
    // Written now, while the interface waits for "readyok": the first search would
    // otherwise pay for bringing in every page it touches, on its clock.
    efface_hash();
    return std::int64_t(48) * entrees_hash;
}

void libere_hash() {
    if (table_hash[0] != banques_secours[0]) {
        const std::size_t octets = std::size_t(entrees_hash) * sizeof(EntreeHash);
        libere_grande_table(table_hash[0], octets);
        libere_grande_table(table_hash[1], octets);
    }
    prend_secours();
}

void efface_hash() {
    const unsigned coeurs = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
    if (entrees_hash < ENTREES_EFFACEMENT_PARTAGE || coeurs == 1) {
        efface_entrees(0, entrees_hash);
    } else {
        std::vector<std::thread> fils;
        const std::uint32_t part = entrees_hash / coeurs;
        for (unsigned i = 0; i < coeurs; i++)
            fils.emplace_back(efface_entrees, i * part, i + 1 == coeurs ? entrees_hash : (i + 1) * part);
        for (std::thread& f : fils) f.join();
    }
    table_vide = true;
}

void efface_hash_si_servie() {
    if (!table_vide) efface_hash();
}

int remplissage_hash() {
    // The table has at least 1024 indices. Read while the search threads write.
    const int age = age_hash.load(std::memory_order_relaxed);
    int pleines = 0;
    for (int b = 0; b < 2; b++)
        for (std::uint32_t i = 0; i < 1000; i++) {
            const std::uint16_t d = lit_champ(table_hash[b][i].drapeaux);
            if ((d & (BORNE_EXACTE | BORNE_INF | BORNE_SUP)) && (d & MASQUE_AGE) == age) pleines++;
        }
    return pleines / 2;
}

void vieillit_hash() {
    age_hash.store((age_hash.load(std::memory_order_relaxed) + 1) & 7, std::memory_order_relaxed);
    table_vide = false;  // a search starts, and writes
}

void stocke_hash(const PositionRecherche& pos, int camp, int alpha, int beta, int note, Coup coup, int profondeur,
                 int ply, int menace) {
    std::uint16_t borne = note <= alpha ? BORNE_SUP : note >= beta ? BORNE_INF : BORNE_EXACTE;
    // Mate scores are kept as distances from this node, so they stay true wherever it recurs.
    if (note > SEUIL_MAT) note += ply;
    else if (note < -SEUIL_MAT) note -= ply;
    const int age = age_hash.load(std::memory_order_relaxed);
    EntreeHash nouvelle;
    nouvelle.cle = pos.cle_position;
    nouvelle.coup = coup & MASQUE_SANS_ECHEC;
    nouvelle.note = note;
    nouvelle.drapeaux = std::uint16_t(age | borne | (menace ? MENACE_MAT : 0));
    nouvelle.profondeur = std::uint16_t(profondeur < 0 ? 0 : profondeur);
    nouvelle.controle = controle_entree(nouvelle);

    std::uint32_t i = indice_hash(pos, camp);
    EntreeHash& e0 = table_hash[0][i];
    // Bank 0 keeps the deepest entry of this search; everything else goes to bank 1. The
    // whole of bank 0's entry is read only when it moves there.
    if ((lit_champ(e0.drapeaux) & MASQUE_AGE) == age && profondeur < lit_champ(e0.profondeur)) {
        ecrit_entree(table_hash[1][i], nouvelle);
    } else if (lit_champ(e0.cle) == pos.cle_position) {
        ecrit_entree(e0, nouvelle);
    } else {
        ecrit_entree(table_hash[1][i], lit_entree(e0));
        ecrit_entree(e0, nouvelle);
    }
}

int sonde_hash(const PositionRecherche& pos, int camp, int beta, int profondeur, int ply, int& note, Coup& coup,
               int& menace) {
    std::uint32_t i = indice_hash(pos, camp);
    const EntreeHash* place = &table_hash[0][i];
    if (lit_champ(place->cle) != pos.cle_position) {
        place = &table_hash[1][i];
        if (lit_champ(place->cle) != pos.cle_position) return HASH_ABSENT;
    }
    const EntreeHash lue = lit_entree(*place);
    if (!entree_de(lue, pos.cle_position)) return HASH_ABSENT;
    const EntreeHash* e = &lue;
    coup = e->coup;
    menace = e->drapeaux & MENACE_MAT;
    note = e->note;
    int resultat = HASH_ABSENT;
    // An upper bound below beta from a search as deep as the null move's says it would fail.
    if ((e->drapeaux & BORNE_SUP) && e->profondeur >= profondeur - REDUCTION_NUL && e->note < beta)
        resultat = HASH_SANS_NUL;
    if (e->profondeur < profondeur) return resultat;
    if (note > SEUIL_MAT) note -= ply;
    else if (note < -SEUIL_MAT) note += ply;
    if (e->drapeaux & BORNE_EXACTE) return HASH_EXACT;
    if (e->drapeaux & BORNE_INF) return HASH_BORNE_INF;
    if (e->drapeaux & BORNE_SUP) return HASH_BORNE_SUP;
    return resultat;
}

namespace {
// A singular test stored up to two plies (in eighths) shallower than asked still answers.
constexpr int TOLERANCE_SINGULIERE = 16;
inline std::uint64_t cle_singuliere(const PositionRecherche& pos, int camp) {
    return camp ? ~pos.cle_position : pos.cle_position;
}
}  // namespace

Coup sonde_singulier(const PositionRecherche& pos, int camp, int profondeur) {
    std::uint64_t cle = cle_singuliere(pos, camp);
    const EntreeSinguliere& place = table_singuliers[cle % TAILLE_SINGULIERS];
    EntreeSinguliere e;
    e.cle = lit_champ(place.cle);
    e.coup = lit_champ(place.coup);
    e.profondeur = lit_champ(place.profondeur);
    if ((e.cle ^ donnees_singulieres(e)) == cle && e.profondeur + TOLERANCE_SINGULIERE >= profondeur && e.coup)
        return e.coup;
    return 0;
}

void stocke_singulier(const PositionRecherche& pos, int camp, Coup coup, int profondeur) {
    std::uint64_t cle = cle_singuliere(pos, camp);
    EntreeSinguliere& place = table_singuliers[cle % TAILLE_SINGULIERS];
    EntreeSinguliere e;
    e.coup = coup & MASQUE_SANS_ECHEC;
    e.profondeur = profondeur;
    e.cle = cle ^ donnees_singulieres(e);
    ecrit_champ(place.cle, e.cle);
    ecrit_champ(place.coup, e.coup);
    ecrit_champ(place.profondeur, e.profondeur);
}
