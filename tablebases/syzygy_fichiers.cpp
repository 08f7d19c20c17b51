// The check of a Syzygy table file, the file layout as the probing code reads it:
//   magic (4 bytes), flags (1), then per sub-table its piece order and pieces (one
//   nibble each, two sides of a split table in the two nibbles); then per sub-table
//   the pairs data (block size, index bits, block counts, code lengths, symbols);
//   for DTZ the value maps; then the index tables, the block-size tables and,
//   each 64-byte aligned, the compressed blocks; 16 bytes of checksum end the file.
#include "tablebases/syzygy_fichiers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t MAGIE_WDL = 0x5d23e871;
constexpr std::uint32_t MAGIE_DTZ = 0xa50c66d7;
constexpr int MAX_HOMMES = 7;
constexpr std::uint32_t MAX_SYMBOLES = 4096;
constexpr std::size_t TAILLE_SOMME = 16;

std::uint32_t lit32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t lit16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// How the probing code numbers the placements of the leading pawns (one table of
// the Syzygy format, the same in every reader).
constexpr std::uint8_t torsion_pions[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  47, 35, 23, 11, 10, 22, 34, 46, 45, 33, 21, 9,  8,  20,
    32, 44, 43, 31, 19, 7,  6,  18, 30, 42, 41, 29, 17, 5,  4,  16, 28, 40, 39, 27, 15, 3,
    2,  14, 26, 38, 37, 25, 13, 1,  0,  12, 24, 36, 0,  0,  0,  0,  0,  0,  0,  0};

std::uint64_t binome(int k, int n) {
    if (k < 0 || n < k) return 0;
    std::uint64_t f = 1, l = 1;
    for (int i = 0; i < k; i++) {
        f *= std::uint64_t(n - i);
        l *= std::uint64_t(i + 1);
    }
    return f / l;
}

// Placements of k leading pawns in the file group t (0-3), as the probing code counts them.
std::uint64_t facteur_pions(int k, int t) {
    std::uint64_t s = 0;
    for (int j = 6 * t; j < 6 * t + 6; j++) s += binome(k - 1, torsion_pions[(1 + (j % 6)) * 8 + (j / 6)]);
    return s;
}

std::uint64_t sous_facteur(int k, int n) {
    std::uint64_t f = std::uint64_t(n), l = 1;
    for (int i = 1; i < k; i++) {
        f *= std::uint64_t(n - i);
        l *= std::uint64_t(i + 1);
    }
    return f / l;
}

// What the name says about the table, as the probing code derives it.
struct Table {
    MaterielSyzygy m;
    int num = 0;
    bool pions = false;
    bool kk = false;       // piece tables: only the kings are unique
    int pions_tete[2] = {0, 0};
};

// A reader over the bytes that never goes past them.
struct Lecteur {
    const std::uint8_t* debut;
    std::size_t taille;
    std::size_t pos = 0;
    bool peut(std::size_t n) const { return pos <= taille && n <= taille - pos; }
};

// The size of a sub-table (positions it indexes) from its piece nibbles; 0 when
// they do not describe this material.
std::uint64_t taille_sous_table(const Table& tb, const std::uint8_t* o, int decalage, int t) {
    const bool plus_pions = tb.pions && tb.pions_tete[1] > 0;
    int pieces[MAX_HOMMES], norme[MAX_HOMMES + 1] = {};
    int vus[16] = {};
    for (int i = 0; i < tb.num; i++) {
        pieces[i] = (o[i + 1 + plus_pions] >> decalage) & 0x0f;
        vus[pieces[i]]++;
    }
    // The nibbles must be this material, in one colour orientation or the other.
    bool direct = true, inverse = true;
    for (int c = 0; c < 2; c++)
        for (int type = 1; type <= 6; type++) {
            direct = direct && vus[8 * c + type] == tb.m.comptes[c][type];
            inverse = inverse && vus[8 * (c ^ 1) + type] == tb.m.comptes[c][type];
        }
    if (!direct && !inverse) return 0;
    const int ordre = (o[0] >> decalage) & 0x0f;
    const int ordre2 = plus_pions ? (o[1] >> decalage) & 0x0f : 0x0f;
    int k = norme[0] = tb.pions ? tb.pions_tete[0] : tb.kk ? 2 : 3;
    if (tb.pions) {
        // The leading pawns first, then the other side's pawns.
        for (int i = 0; i < k; i++)
            if ((pieces[i] & 7) != 1 || pieces[i] != pieces[0]) return 0;
        for (int i = k; i < k + tb.pions_tete[1]; i++)
            if (pieces[i] != (pieces[0] ^ 8)) return 0;
    }
    if (plus_pions) {
        norme[k] = tb.pions_tete[1];
        k += norme[k];
    }
    for (int i = k; i < tb.num; i += norme[i])
        for (int j = i; j < tb.num && pieces[j] == pieces[i]; j++) norme[i]++;
    int n = 64 - k;
    std::uint64_t f = 1;
    for (int i = 0; k < tb.num || i == ordre || i == ordre2; i++) {
        if (i > MAX_HOMMES + 2) return 0;
        if (i == ordre) {
            f *= tb.pions ? facteur_pions(norme[0], t) : tb.kk ? 462 : 31332;
        } else if (i == ordre2) {
            f *= sous_facteur(norme[norme[0]], 48 - norme[0]);
        } else {
            if (k >= tb.num || norme[k] <= 0) return 0;  // an order beyond the groups
            f *= sous_facteur(norme[k], n);
            n -= norme[k];
            k += norme[k];
        }
    }
    return f;
}

// One sub-table's pairs data. Sizes of its index, block-size and block parts.
struct Paires {
    bool constante = true;
    int taille_bloc = 0, bits_index = 0;
    std::uint32_t blocs_reels = 0, blocs = 0;
    std::uint64_t taille_table = 0;
    std::uint64_t tailles[3] = {0, 0, 0};
    std::size_t index = 0, tailles_blocs = 0;  // where its tables start
    std::uint8_t drapeaux = 0;
};

bool lit_paires(Lecteur& l, std::uint64_t taille_table, Paires& p) {
    if (!l.peut(2)) return false;
    const std::uint8_t* d = l.debut + l.pos;
    p.drapeaux = d[0];
    p.taille_table = taille_table;
    if (d[0] & 0x80) {
        l.pos += 2;
        return true;
    }
    if (!l.peut(12)) return false;
    p.constante = false;
    p.taille_bloc = d[1];
    p.bits_index = d[2];
    p.blocs_reels = lit32(d + 4);
    p.blocs = p.blocs_reels + d[3];
    const int lg_max = d[8], lg_min = d[9];
    if (p.taille_bloc > 24 || p.bits_index < 1 || p.bits_index > 31 || lg_min < 1 || lg_max < lg_min || lg_max > 32)
        return false;
    const int h = lg_max - lg_min + 1;
    if (!l.peut(12 + 2 * std::size_t(h))) return false;
    const std::uint32_t nb_symboles = lit16(d + 10 + 2 * h);
    if (nb_symboles == 0 || nb_symboles >= MAX_SYMBOLES) return false;
    const std::size_t longueur = 12 + 2 * std::size_t(h) + 3 * std::size_t(nb_symboles) + (nb_symboles & 1);
    if (!l.peut(longueur)) return false;

    // Each symbol is a literal or a pair of earlier-defined symbols; no loop, and
    // no expansion longer than the probing code's byte of length can count.
    const std::uint8_t* motifs = d + 12 + 2 * h;
    std::vector<int> longueurs(nb_symboles, -1);
    std::vector<std::uint32_t> pile;
    for (std::uint32_t s = 0; s < nb_symboles; s++) {
        pile.assign(1, s);
        while (!pile.empty()) {
            const std::uint32_t x = pile.back();
            if (pile.size() > nb_symboles + 1) return false;  // a loop
            const std::uint8_t* w = motifs + 3 * x;
            const std::uint32_t s2 = (w[2] << 4) | (w[1] >> 4);
            if (s2 == 0x0fff) {
                longueurs[x] = 0;
                pile.pop_back();
                continue;
            }
            const std::uint32_t s1 = ((w[1] & 0xf) << 8) | w[0];
            if (s1 >= nb_symboles || s2 >= nb_symboles) return false;
            if (longueurs[s1] < 0) {
                pile.push_back(s1);
                continue;
            }
            if (longueurs[s2] < 0) {
                pile.push_back(s2);
                continue;
            }
            longueurs[x] = longueurs[s1] + longueurs[s2] + 1;
            if (longueurs[x] > 255) return false;
            pile.pop_back();
        }
    }
    // Canonical code: every code of each length must name an existing symbol.
    std::vector<std::int64_t> base(h);
    base[h - 1] = 0;
    for (int i = h - 2; i >= 0; i--) {
        const std::int64_t b = base[i + 1] + lit16(d + 10 + 2 * i) - lit16(d + 10 + 2 * (i + 1));
        if (b < 0 || (b & 1)) return false;
        base[i] = b / 2;
    }
    for (int i = 0; i < h; i++) {
        const int lg = lg_min + i;
        const std::int64_t plafond = i == 0 ? std::int64_t(1) << lg : base[i - 1] * 2;
        if (base[i] > plafond || plafond > (std::int64_t(1) << lg)) return false;
        if (lit16(d + 10 + 2 * i) + (plafond - base[i]) > std::int64_t(nb_symboles)) return false;
    }
    l.pos += longueur;

    const std::uint64_t nb_index = (taille_table + (std::uint64_t(1) << p.bits_index) - 1) >> p.bits_index;
    p.tailles[0] = 6 * nb_index;
    p.tailles[1] = 2 * std::uint64_t(p.blocs);
    p.tailles[2] = std::uint64_t(p.blocs_reels) << p.taille_bloc;
    return true;
}

// Every index entry must start its walk inside the blocks and end it there.
bool index_sains(const std::uint8_t* o, const Paires& p) {
    if (p.constante) return true;
    const std::uint8_t* index = o + p.index;
    const std::uint8_t* tailles = o + p.tailles_blocs;
    if (p.blocs_reels == 0 || p.blocs < p.blocs_reels) return false;
    // Values before each block; the block-size table may run past the last block.
    std::vector<std::int64_t> avant(std::size_t(p.blocs) + 1, 0);
    for (std::uint32_t b = 0; b < p.blocs; b++) avant[b + 1] = avant[b] + lit16(tailles + 2 * b) + 1;
    const std::int64_t demi = std::int64_t(1) << (p.bits_index - 1);
    const std::uint64_t nb_index = p.tailles[0] / 6;
    for (std::uint64_t i = 0; i < nb_index; i++) {
        const std::uint32_t bloc = lit32(index + 6 * i);
        const std::int64_t decalage = lit16(index + 6 * i + 4);
        if (bloc >= p.blocs) return false;
        const std::uint64_t premier = i << p.bits_index;
        const std::uint64_t dernier = std::min(premier + (std::uint64_t(1) << p.bits_index), p.taille_table) - 1;
        const std::int64_t bas = decalage - demi;
        const std::int64_t haut = decalage + std::int64_t(dernier - premier) - demi;
        if (avant[bloc] + bas < 0 || avant[bloc] + haut >= avant[p.blocs_reels]) return false;
    }
    return true;
}

bool verifie(const Table& tb, bool dtz, const std::uint8_t* o, std::size_t lus, std::size_t taille_fichier,
             bool profond, std::size_t* debut_blocs = nullptr) {
    if (taille_fichier % 64 != 16 || lus < 5 || lus > taille_fichier) return false;
    if (lit32(o) != (dtz ? MAGIE_DTZ : MAGIE_WDL)) return false;
    const bool coupee = !dtz && (o[4] & 1);
    Lecteur l{o, lus, 5};
    const int nb = tb.pions ? 4 : 1;
    const std::size_t ligne = std::size_t(tb.num) + 1 + (tb.pions && tb.pions_tete[1] > 0);
    std::uint64_t taille_table[4][2] = {};
    for (int t = 0; t < nb; t++) {
        if (!l.peut(ligne)) return false;
        for (int c = 0; c < (coupee ? 2 : 1); c++) {
            taille_table[t][c] = taille_sous_table(tb, o + l.pos, 4 * c, t);
            if (taille_table[t][c] == 0) return false;
        }
        l.pos += ligne;
    }
    l.pos += l.pos & 1;
    Paires paires[4][2];
    for (int t = 0; t < nb; t++)
        for (int c = 0; c < (coupee ? 2 : 1); c++)
            if (!lit_paires(l, taille_table[t][c], paires[t][c])) return false;
    if (dtz) {
        for (int t = 0; t < nb; t++) {
            const std::uint8_t drapeaux = paires[t][0].drapeaux;
            if (!(drapeaux & 2)) continue;
            if (!(drapeaux & 16)) {
                for (int i = 0; i < 4; i++) {
                    if (!l.peut(1)) return false;
                    l.pos += 1 + o[l.pos];
                }
            } else {
                l.pos += l.pos & 1;
                for (int i = 0; i < 4; i++) {
                    if (!l.peut(2)) return false;
                    l.pos += 2 + 2 * std::size_t(lit16(o + l.pos));
                }
            }
        }
        l.pos += l.pos & 1;
    }
    // The parts that follow, in the order the probing code lays them out.
    std::uint64_t fin = l.pos;
    for (int partie = 0; partie < 3; partie++)
        for (int t = 0; t < nb; t++)
            for (int c = 0; c < (coupee ? 2 : 1); c++) {
                Paires& p = paires[t][c];
                if (partie == 2) fin = (fin + 63) & ~std::uint64_t(63);
                if (partie == 2 && t == 0 && c == 0 && debut_blocs) *debut_blocs = std::size_t(fin);
                if (partie == 0) p.index = std::size_t(fin);
                if (partie == 1) p.tailles_blocs = std::size_t(fin);
                fin += p.tailles[partie];
                if (fin > taille_fichier) return false;
            }
    // The last blocks are padded to 64 bytes, then comes the checksum.
    if (((fin + 63) & ~std::uint64_t(63)) + TAILLE_SOMME != taille_fichier) return false;
    if (!profond) return true;
    // The index and block-size tables come before the blocks: they must have been read.
    std::uint64_t fin_tables = 0;
    for (int t = 0; t < nb; t++)
        for (int c = 0; c < (coupee ? 2 : 1); c++)
            fin_tables = std::max<std::uint64_t>(fin_tables, paires[t][c].tailles_blocs + paires[t][c].tailles[1]);
    if (lus < fin_tables) return false;
    for (int t = 0; t < nb; t++)
        for (int c = 0; c < (coupee ? 2 : 1); c++)
            if (!index_sains(o, paires[t][c])) return false;
    return true;
}

bool table_du_nom(const std::string& nom, Table& tb) {
    if (!materiel_nom_syzygy(nom, tb.m)) return false;
    tb.num = tb.m.hommes;
    const int pb = tb.m.comptes[0][1], pn = tb.m.comptes[1][1];
    tb.pions = pb || pn;
    if (!tb.pions) {
        int uniques = 0;
        for (auto& camp : tb.m.comptes)
            for (int type = 1; type <= 6; type++) uniques += camp[type] == 1;
        tb.kk = uniques == 2;
    } else {
        tb.pions_tete[0] = pb;
        tb.pions_tete[1] = pn;
        if (pn && (!pb || pb > pn)) std::swap(tb.pions_tete[0], tb.pions_tete[1]);
    }
    return true;
}

}  // namespace

bool materiel_nom_syzygy(const std::string& nom, MaterielSyzygy& m) {
    m = MaterielSyzygy();
    int camp = 0;
    if (nom.size() < 4 || nom[0] != 'K') return false;
    for (std::size_t i = 0; i < nom.size(); i++) {
        const char c = nom[i];
        if (c == 'v') {
            if (camp == 1 || i + 1 >= nom.size() || nom[i + 1] != 'K') return false;
            camp = 1;
            continue;
        }
        const char* types = "PNBRQK";
        const char* t = std::strchr(types, c);
        if (!c || !t) return false;
        m.comptes[camp][t - types + 1]++;
        m.hommes++;
    }
    return camp == 1 && m.comptes[0][6] == 1 && m.comptes[1][6] == 1 && m.hommes >= 3 && m.hommes <= MAX_HOMMES;
}

bool contenu_syzygy_sain(const std::string& nom, bool dtz, const std::uint8_t* octets, std::size_t taille) {
    Table tb;
    return table_du_nom(nom, tb) && verifie(tb, dtz, octets, taille, taille, true);
}

std::size_t debut_blocs_syzygy(const std::string& nom, bool dtz, const std::uint8_t* octets, std::size_t taille) {
    Table tb;
    std::size_t debut = 0;
    return table_du_nom(nom, tb) && verifie(tb, dtz, octets, taille, taille, true, &debut) ? debut : 0;
}

bool fichier_syzygy_sain(const std::string& chemin, const std::string& nom, bool dtz) {
    Table tb;
    if (!table_du_nom(nom, tb)) return false;
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long taille = ok ? std::ftell(f) : -1;
    ok = ok && taille > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    // The header first (64 KB hold any), which says where the blocks begin; then all
    // that comes before them. The blocks themselves are not read: a set of 6-men
    // tables is 150 GB.
    std::vector<std::uint8_t> octets(ok ? std::min<std::size_t>(std::size_t(taille), 65536) : 0);
    ok = ok && std::fread(octets.data(), 1, octets.size(), f) == octets.size();
    std::size_t debut = 0;
    ok = ok && verifie(tb, dtz, octets.data(), octets.size(), std::size_t(taille), false, &debut);
    if (ok && debut > octets.size()) {
        const std::size_t deja = octets.size();
        octets.resize(debut);
        ok = std::fread(octets.data() + deja, 1, debut - deja, f) == debut - deja;
    }
    std::fclose(f);
    return ok && verifie(tb, dtz, octets.data(), octets.size(), std::size_t(taille), true);
}
