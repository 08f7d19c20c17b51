/*
 * Builds the two opening-book files from PGN games. Each kept game adds one Cumul per ply key to a
 * memory buffer. When the buffer fills, it is sorted and folded by key, and spilled to a sorted
 * run file if folding freed too little. Too many runs are merged into one. At the end the
 * remaining buffer and the runs are merged by key, and each position with enough games becomes an
 * 8-byte key in one file and a 40-byte record in the other. The files are written under temporary
 * names and renamed only if every write and close succeeded.
 */
#include "book/construction.h"

#include <algorithm>
#include <cstring>
#include <queue>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
// These map the POSIX names to their Windows equivalents, so the progress line and the run prefix
// use one spelling on both platforms.
#define isatty _isatty
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "book/pgn.h"
#include "platform/plateforme.h"

namespace {

// The totals of one position while the book is being built.
struct Cumul {
    std::uint64_t cle;
    std::uint32_t parties, gains, pertes;
    std::uint32_t nb_elo, nb_elo_adverse;
    std::uint32_t inutilise;
    std::uint64_t somme_elo, somme_elo_adverse;
};
// Run files hold raw Cumul images written with fwrite and read back with fread, so the layout is
// pinned: 8 + 6×4 + 2×8 = 48 bytes.
static_assert(sizeof(Cumul) == 48);

// Adds every counter and sum but not cle, so a keeps its own key; callers only fold records whose
// keys are equal.
void ajoute(Cumul& a, const Cumul& b) {
    a.parties += b.parties;
    a.gains += b.gains;
    a.pertes += b.pertes;
    a.nb_elo += b.nb_elo;
    a.nb_elo_adverse += b.nb_elo_adverse;
    a.somme_elo += b.somme_elo;
    a.somme_elo_adverse += b.somme_elo_adverse;
}

// Sorts by key and folds equal keys together; returns the new count.
std::size_t trie_et_fusionne(std::vector<Cumul>& t) {
    std::sort(t.begin(), t.end(), [](const Cumul& a, const Cumul& b) { return a.cle < b.cle; });
    // Compacts in place: n never passes i, so t[n++] = t[i] never overwrites an unread entry. For
    // example, keys 5,3,5 sort to 3,5,5 and fold to 3 and 5, with the second 5's counts added to
    // the first.
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size(); i++) {
        if (n > 0 && t[n - 1].cle == t[i].cle)
            ajoute(t[n - 1], t[i]);
        else
            t[n++] = t[i];
    }
    t.resize(n);
    return n;
}

// Bytes are written low first whatever the host order, matching the little-endian record read by
// the book.
void ecrit32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = std::uint8_t(v >> (8 * i));
}
void ecrit64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = std::uint8_t(v >> (8 * i));
}
void ecrit_flottant(unsigned char* p, float f) {
    std::uint32_t bits;
    // memcpy takes the float's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &f, sizeof bits);
    ecrit32(p, bits);
}

// The two output files, written under temporary names and renamed when complete.
struct Sortie {
    std::string cles, statistiques;
    std::FILE* f_cles = nullptr;
    std::FILE* f_statistiques = nullptr;
    bool erreur = false;
};

bool ouvre_sortie(Sortie& s, const std::string& repertoire) {
    s.cles = repertoire + "/Talvor.bib";
    s.statistiques = repertoire + "/Encyclopedie.bib";
    // Writing to .tmp names means an existing book is replaced only by the renames in
    // ferme_sortie.
    s.f_cles = std::fopen((s.cles + ".tmp").c_str(), "wb");
    s.f_statistiques = std::fopen((s.statistiques + ".tmp").c_str(), "wb");
    return s.f_cles && s.f_statistiques;
}

void ecrit_position(Sortie& s, const Cumul& c, const OptionsConstruction& o, BilanConstruction& bilan) {
    // A position is dropped from both files or written to both, so key i and record i stay paired.
    if (c.parties < o.min_parties) {
        bilan.cles_ecartees++;
        return;
    }
    unsigned char cle[8], enr[40] = {};
    ecrit64(cle, c.cle);
    ecrit64(enr, c.cle);  // the lookup ignores it; it lets a person check the files match
    ecrit32(enr + 8, c.parties);
    ecrit32(enr + 12, c.gains);
    ecrit32(enr + 16, c.pertes);
    ecrit_flottant(enr + 24, float(c.somme_elo));
    ecrit_flottant(enr + 28, float(c.somme_elo_adverse));
    ecrit32(enr + 32, c.nb_elo);
    ecrit32(enr + 36, c.nb_elo_adverse);
    // A failed write sets the error flag; the position is still counted in the summary.
    if (std::fwrite(cle, 8, 1, s.f_cles) != 1 || std::fwrite(enr, 40, 1, s.f_statistiques) != 1) s.erreur = true;
    bilan.cles_ecrites++;
}

bool ferme_sortie(Sortie& s) {
    // Any earlier write error or failed fclose keeps the temporary files from being renamed; they
    // are removed instead.
    bool ok = !s.erreur;
    if (s.f_cles && std::fclose(s.f_cles) != 0) ok = false;
    if (s.f_statistiques && std::fclose(s.f_statistiques) != 0) ok = false;
    s.f_cles = s.f_statistiques = nullptr;
    if (ok) {
        ok = std::rename((s.cles + ".tmp").c_str(), s.cles.c_str()) == 0 &&
             std::rename((s.statistiques + ".tmp").c_str(), s.statistiques.c_str()) == 0;
    } else {
        std::remove((s.cles + ".tmp").c_str());
        std::remove((s.statistiques + ".tmp").c_str());
    }
    return ok;
}

// ---- runs: sorted, folded pieces of the position stream spilled to disk ----

struct Runs {
    std::string prefixe;
    std::vector<std::string> noms;
    int compteur = 0;  // names each file once
};

bool ecrit_run(Runs& r, const std::vector<Cumul>& t) {
    // The counter gives each run a distinct name under the per-process prefix; regroupe_runs draws
    // from the same counter.
    std::string nom = r.prefixe + std::to_string(r.compteur++) + ".tmp";
    std::FILE* f = std::fopen(nom.c_str(), "wb");
    if (!f) return false;
    // The name is recorded before writing, so efface_runs also deletes a partly written file.
    r.noms.push_back(nom);
    bool ok = std::fwrite(t.data(), sizeof(Cumul), t.size(), f) == t.size();
    return std::fclose(f) == 0 && ok;
}

void efface_runs(Runs& r) {
    for (const auto& n : r.noms) std::remove(n.c_str());
    r.noms.clear();
}

struct LecteurRun {
    std::FILE* f = nullptr;
    std::vector<Cumul> tampon;
    std::size_t position = 0, fin = 0;
    bool suivant(Cumul& c) {
        // When the buffer is used up, it refills from the file. The memory-resident reader has no
        // file, so it ends after its buffer.
        if (position == fin) {
            if (!f) return false;  // the part that never left memory
            fin = std::fread(tampon.data(), sizeof(Cumul), tampon.size(), f);
            position = 0;
            if (fin == 0) return false;
        }
        c = tampon[position++];
        return true;
    }
};

// k-way merge of the run files and of `reste` (sorted and folded), folding equal keys,
// into `ecrit`.
template <class Ecrit>
bool fusionne(const std::vector<std::string>& noms, std::vector<Cumul>& reste, std::size_t memoire, Ecrit&& ecrit) {
    std::vector<LecteurRun> lecteurs(noms.size() + 1);
    // The buffer is no longer needed for input; give each run a share of the memory.
    std::size_t par_run = std::max<std::size_t>(4096, memoire / sizeof(Cumul) / (lecteurs.size() * 2));
    bool ok = true;
    for (std::size_t i = 0; i < noms.size() && ok; i++) {
        lecteurs[i].f = std::fopen(noms[i].c_str(), "rb");
        ok = lecteurs[i].f != nullptr;
        lecteurs[i].tampon.resize(par_run);
    }
    // What never left memory is merged as one more run.
    LecteurRun& memoire_vive = lecteurs.back();
    // Swap hands the in-memory entries to the last reader without copying them.
    memoire_vive.tampon.swap(reste);
    memoire_vive.fin = memoire_vive.tampon.size();

    using Tete = std::pair<std::uint64_t, std::size_t>;
    // A min-heap on (key, reader index) pops the smallest key first, so equal keys from different
    // runs come out one after another.
    std::priority_queue<Tete, std::vector<Tete>, std::greater<Tete>> tas;
    std::vector<Cumul> tete(lecteurs.size());
    for (std::size_t i = 0; i < lecteurs.size() && ok; i++)
        if (lecteurs[i].suivant(tete[i])) tas.push({tete[i].cle, i});
    bool en_cours = false;
    Cumul courant{};
    while (ok && !tas.empty()) {
        std::size_t i = tas.top().second;
        tas.pop();
        // Consecutive equal keys fold into courant, and a record is emitted only when a new key
        // appears. A false return from ecrit stops the merge.
        if (en_cours && courant.cle == tete[i].cle) {
            ajoute(courant, tete[i]);
        } else {
            if (en_cours) ok = ecrit(courant);
            courant = tete[i];
            en_cours = true;
        }
        if (lecteurs[i].suivant(tete[i])) tas.push({tete[i].cle, i});
    }
    // Emits the last accumulated key, which the loop never reaches.
    if (ok && en_cours) ok = ecrit(courant);
    for (auto& l : lecteurs)
        if (l.f) std::fclose(l.f);
    reste.clear();
    return ok;
}

// Too many runs would open too many files at the end: they are folded into one.
bool regroupe_runs(Runs& r, std::size_t memoire) {
    // The merged run takes a fresh number; afterwards the old runs are deleted and this file
    // becomes the only run.
    std::string nom = r.prefixe + std::to_string(r.compteur++) + ".tmp";
    std::FILE* f = std::fopen(nom.c_str(), "wb");
    if (!f) return false;
    std::vector<Cumul> rien;
    std::vector<Cumul> bloc;
    bloc.reserve(65536);
    auto vide = [&] {
        bool bon = std::fwrite(bloc.data(), sizeof(Cumul), bloc.size(), f) == bloc.size();
        bloc.clear();
        return bon;
    };
    bool ok = fusionne(r.noms, rien, memoire, [&](const Cumul& c) {
        bloc.push_back(c);
        // Output is batched by 65536 entries, and vide is called only when the block is full.
        // clear keeps the capacity, so the batch size holds.
        return bloc.size() < bloc.capacity() || vide();
    });
    // vide is evaluated first, so the last partial block is written even when the merge failed.
    ok = vide() && ok;
    ok = std::fclose(f) == 0 && ok;
    efface_runs(r);
    r.noms.push_back(nom);
    return ok;
}

// ---- reading the games ----

struct Construction {
    const OptionsConstruction& options;
    BilanConstruction& bilan;
    std::FILE* messages;
    std::vector<Cumul> tampon;
    std::size_t capacite;
    Runs runs;
    bool erreur = false;
    std::int64_t debut_ms;
    std::int64_t dernier_progres_ms;
    std::uint64_t octets_fichiers_precedents = 0;
};

// Keeps the buffer below its capacity: fold it, and spill it when folding freed little.
void place_libre(Construction& c) {
    // Called before each push, so the buffer never grows past capacite.
    if (c.tampon.size() < c.capacite) return;
    trie_et_fusionne(c.tampon);
    // Spill only when folding kept more than half. For example, with capacite 1000, 700 distinct
    // keys spill; 300 stay and leave 700 free slots.
    if (c.tampon.size() > c.capacite / 2) {
        if (!ecrit_run(c.runs, c.tampon)) c.erreur = true;
        c.bilan.fichiers_temporaires++;
        c.tampon.clear();
        if (c.runs.noms.size() >= c.options.max_runs && !regroupe_runs(c.runs, c.options.memoire_octets))
            c.erreur = true;
    }
}

void ajoute_partie(Construction& c, const PartiePgn& p) {
    // Draws and other results give -1, so a move counts as neither a win nor a loss.
    int gagnant = p.resultat == GAIN_BLANC ? 0 : p.resultat == GAIN_NOIR ? 1 : -1;
    for (std::size_t k = 0; k < p.cles.size(); k++) {
        // Ply k + 1 was played by White when k is even.
        int joueur = k % 2 == 0 ? 0 : 1;
        int elo = joueur == 0 ? p.elo_blanc : p.elo_noir;
        int elo_adverse = joueur == 0 ? p.elo_noir : p.elo_blanc;
        Cumul e{};
        e.cle = p.cles[k];
        e.parties = 1;
        // In a 1-0 game, k = 0 (White's move) gets gains 1 and k = 1 (Black's) gets pertes 1.
        e.gains = gagnant == joueur;
        e.pertes = gagnant == (joueur ^ 1);
        // A rating of zero or less is treated as unknown and adds neither to the sum nor to the
        // count.
        if (elo > 0) e.nb_elo = 1, e.somme_elo = std::uint64_t(elo);
        if (elo_adverse > 0) e.nb_elo_adverse = 1, e.somme_elo_adverse = std::uint64_t(elo_adverse);
        place_libre(c);
        c.tampon.push_back(e);
        c.bilan.positions++;
    }
}

void montre_progres(Construction& c, std::uint64_t octets, bool final) {
    std::int64_t maintenant = millisecondes_horloge();
    // Progress is reported at most once a second, except for the final report.
    if (!c.options.progres || (!final && maintenant - c.dernier_progres_ms < 1000)) return;
    // Small inputs end before the first line; the summary is enough for them.
    if (final && c.dernier_progres_ms == c.debut_ms) return;
    c.dernier_progres_ms = maintenant;
    double s = std::max<double>(1e-3, double(maintenant - c.debut_ms) / 1000.0);
    // On a terminal, "\r" rewrites one line; otherwise each report ends with its own newline.
    std::fprintf(stderr, "%s%llu games, %llu kept, %llu unreadable, %.1f MB read, %.0f games/s%s",
                 isatty(2) ? "\r" : "", (unsigned long long)c.bilan.parties_lues,
                 (unsigned long long)c.bilan.parties_gardees, (unsigned long long)c.bilan.illisibles,
                 double(octets) / 1e6, double(c.bilan.parties_lues) / s, isatty(2) && !final ? "" : "\n");
    std::fflush(stderr);
}

bool lit_fichier(PositionRecherche& pos, Construction& c, const std::string& nom) {
    LecteurPgn l;
    if (!ouvre_pgn(l, nom.c_str())) {
        if (c.messages) std::fprintf(c.messages, "%s: cannot open\n", nom.c_str());
        return false;
    }
    PartiePgn p;
    // Games are classified in order: unreadable, non-standard start, no result, under min_elo.
    // Only the rest contribute positions.
    while (lit_partie_pgn(pos, l, p, c.options.max_demi_coups)) {
        c.bilan.parties_lues++;
        if (!p.lisible) {
            c.bilan.illisibles++;
            if (c.messages)
                std::fprintf(c.messages, "%s:%ld: game skipped: %s\n", nom.c_str(), p.ligne, p.erreur.c_str());
        } else if (!p.depart_standard) {
            c.bilan.autre_depart++;
        } else if (p.resultat == RESULTAT_INCONNU) {
            c.bilan.sans_resultat++;
        } else if (c.options.min_elo > 0 && (p.elo_blanc < c.options.min_elo || p.elo_noir < c.options.min_elo)) {
            c.bilan.sous_elo++;
        } else {
            c.bilan.parties_gardees++;
            ajoute_partie(c, p);
        }
        // The clock is checked only every 1024 games read.
        if ((c.bilan.parties_lues & 1023) == 0)
            montre_progres(c, c.octets_fichiers_precedents + l.octets_lus, false);
        // A spill error stops reading this file; the outer loop moves on, but c.erreur then
        // prevents any output.
        if (c.erreur) break;
    }
    c.octets_fichiers_precedents += l.octets_lus;
    ferme_pgn(l);
    // Returns true even after stopping early; build errors travel in c.erreur.
    return true;
}

}  // namespace

bool construit_livre(PositionRecherche& pos, const char* repertoire, const std::vector<std::string>& fichiers_pgn,
                     const OptionsConstruction& options, BilanConstruction& bilan, std::FILE* messages) {
    bilan = BilanConstruction{};
    // The initializers follow Construction's field order.
    Construction c{options, bilan, messages, {}, 0, {}, false, millisecondes_horloge(), 0, 0};
    c.dernier_progres_ms = c.debut_ms;
    c.capacite = std::max<std::size_t>(1024, options.memoire_octets / sizeof(Cumul));
    c.tampon.reserve(c.capacite);
    // Runs are hidden files in the output directory, named with the process id so simultaneous
    // builds don't share names.
    c.runs.prefixe = std::string(repertoire) + "/.talvor-livre-" + std::to_string(getpid()) + "-";
    bool ok = true;
    // lit_fichier comes first in the && so every file is read even after one fails to open.
    for (const auto& f : fichiers_pgn) ok = lit_fichier(pos, c, f) && ok;
    bilan.octets_lus = c.octets_fichiers_precedents;
    montre_progres(c, bilan.octets_lus, true);
    Sortie s;
    if (!c.erreur && ouvre_sortie(s, repertoire)) {
        trie_et_fusionne(c.tampon);
        // With no runs, the buffer already holds everything sorted and folded, so it is written
        // directly.
        if (c.runs.noms.empty()) {
            for (const Cumul& e : c.tampon) ecrit_position(s, e, options, bilan);
        } else if (!fusionne(c.runs.noms, c.tampon, options.memoire_octets, [&](const Cumul& e) {
                       ecrit_position(s, e, options, bilan);
                       return !s.erreur;
                   })) {
            s.erreur = true;
        }
    } else {
        s.erreur = true;
    }
    // Runs are deleted whether or not the output succeeded.
    ok = ferme_sortie(s) && ok;
    efface_runs(c.runs);
    bilan.secondes = double(millisecondes_horloge() - c.debut_ms) / 1000.0;
    return ok;
}
