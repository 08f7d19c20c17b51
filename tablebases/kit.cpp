// The probing kit over the Gaviota library. The library probes by square lists,
// caches decompressed blocks itself and finds its files by name; around it this
// file keeps the set of tables it may ask for (only files whose structure holds
// together: the library does not survive a damaged block index), the table
// identifiers and their index functions, and a cache of values already read.
#include "tablebases/kit.h"
#include "tablebases/dossier_prive.h"

#include <gtb-probe.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Material signatures. A side's code holds its counts of pawns, knights,
// bishops, rooks and queens, two bits each (pawns in bits 0-1); a signature is
// the first side's code with the second side's code shifted by 10.

constexpr int NB_TYPES_TB = 5;          // pawn .. queen
constexpr int MAX_PIECES_HORS_ROIS = 3; // tables of at most five pieces
constexpr int NB_CODES_CAMP = 56;       // sides of 0 to 3 pieces: 1 + 5 + 15 + 35

constexpr int compte_code(unsigned code, int type) { return (code >> (2 * (type - 1))) & 3; }

constexpr int pieces_code(unsigned code) {
    int n = 0;
    for (int t = 1; t <= NB_TYPES_TB; t++) n += compte_code(code, t);
    return n;
}

constexpr std::array<unsigned, NB_CODES_CAMP> codes_camp = [] {
    std::array<unsigned, NB_CODES_CAMP> codes{};
    int n = 0;
    for (unsigned c = 0; c < 1024; c++)
        if (pieces_code(c) <= MAX_PIECES_HORS_ROIS) codes[n++] = c;
    return codes;
}();

constexpr std::array<signed char, 1024> rang_code = [] {
    std::array<signed char, 1024> rang{};
    for (auto& r : rang) r = -1;
    for (int i = 0; i < NB_CODES_CAMP; i++) rang[codes_camp[i]] = static_cast<signed char>(i);
    return rang;
}();

constexpr int NB_SIGNATURES = [] {
    int n = 0;
    for (unsigned a : codes_camp)
        for (unsigned b : codes_camp) n += pieces_code(a) + pieces_code(b) <= MAX_PIECES_HORS_ROIS;
    return n;
}();

constexpr std::array<std::uint32_t, NB_SIGNATURES> signatures = [] {
    std::array<std::uint32_t, NB_SIGNATURES> s{};
    int n = 0;
    for (unsigned a : codes_camp)
        for (unsigned b : codes_camp)
            if (pieces_code(a) + pieces_code(b) <= MAX_PIECES_HORS_ROIS) s[n++] = a | b << 10;
    return s;
}();

// Identifier (1 + rank in `signatures`) of a pair of side ranks; 0 when the pair
// has more than five pieces.
constexpr std::array<std::array<short, NB_CODES_CAMP>, NB_CODES_CAMP> identifiants = [] {
    std::array<std::array<short, NB_CODES_CAMP>, NB_CODES_CAMP> id{};
    for (int i = 0; i < NB_SIGNATURES; i++)
        id[rang_code[signatures[i] & 1023]][rang_code[signatures[i] >> 10]] = static_cast<short>(i + 1);
    return id;
}();

constexpr unsigned premier_camp(std::uint32_t signature) { return signature & 1023; }
constexpr unsigned second_camp(std::uint32_t signature) { return signature >> 10; }

// ---------------------------------------------------------------------------
// Index functions, one per signature so that the loops over the groups unroll.

constexpr int BITS_CASE = 6;
constexpr std::uint32_t BIT_EN_PASSANT = 1u << 30;
constexpr std::uint32_t BIT_PION_EN_PASSANT = 1u << 31;

template <unsigned CODE>
void range_camp(const int* liste, int miroir, std::uint32_t& indice, int& decalage) {
    indice |= std::uint32_t((liste[0] ^ miroir) & 63) << decalage;
    decalage += BITS_CASE;
    for (int t = 1; t <= NB_TYPES_TB; t++)
        for (int k = 0; k < compte_code(CODE, t); k++) {
            indice |= std::uint32_t((liste[4 * t + k] ^ miroir) & 63) << decalage;
            decalage += BITS_CASE;
        }
}

// Which pawn (0 or 1) of a side stands on square s (already mirrored), or -1.
int pion_sur(const int* liste, int nb_pions, int miroir, int s) {
    for (int k = 0; k < nb_pions && k < 2; k++)
        if (((liste[4 + k] ^ miroir) & 63) == s) return k;
    return -1;
}

template <std::uint32_t SIGNATURE>
std::uint32_t indice_position(const int* premiere, const int* seconde, int en_passant, int echange) {
    const int miroir = echange ? 56 : 0;
    std::uint32_t indice = 0;
    int decalage = 0;
    range_camp<premier_camp(SIGNATURE)>(premiere, miroir, indice, decalage);
    range_camp<second_camp(SIGNATURE)>(seconde, miroir, indice, decalage);
    if (en_passant >= 0 && en_passant < 64) {  // 128 says none
        // Behind the en-passant square stands the pawn that has just made its
        // double step: on the fourth rank for the first side, the fifth for the second.
        const int ep = en_passant ^ miroir;
        int k = -1;
        if (ep >= 16 && ep < 24) k = pion_sur(premiere, compte_code(premier_camp(SIGNATURE), 1), miroir, ep + 8);
        if (ep >= 40 && ep < 48) k = pion_sur(seconde, compte_code(second_camp(SIGNATURE), 1), miroir, ep - 8);
        if (k >= 0) indice |= BIT_EN_PASSANT | (k ? BIT_PION_EN_PASSANT : 0);
    }
    return indice;
}

template <std::size_t... I>
constexpr std::array<FonctionIndexTb, NB_SIGNATURES> fabrique_fonctions(std::index_sequence<I...>) {
    return {&indice_position<signatures[I]>...};
}

constexpr std::array<FonctionIndexTb, NB_SIGNATURES> fonctions_index =
    fabrique_fonctions(std::make_index_sequence<NB_SIGNATURES>{});

// ---------------------------------------------------------------------------
// The set of tables taken up, and the library's state.

bool table_chargee[NB_SIGNATURES + 1];
const char** chemins_bibliotheque = nullptr;  // kept alive while the library uses them
bool bibliotheque_ouverte = false;
std::size_t taille_cache_bibliotheque = 1048576;

// The value cache: 64-bit entries, key in the high 48 bits, value in the low 16.
std::uint64_t* cache_valeurs = nullptr;
std::size_t nb_entrees_cache = 0;

void vide_cache_valeurs() {
    if (cache_valeurs) std::memset(cache_valeurs, 0, nb_entrees_cache * sizeof(std::uint64_t));
}

// Reads a little-endian 32-bit word at byte position pos of the file.
bool lit_mot(std::FILE* f, long pos, std::uint32_t& mot) {
    unsigned char o[4];
    if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(o, 1, 4, f) != 4) return false;
    mot = o[0] | o[1] << 8 | o[2] << 16 | std::uint32_t(o[3]) << 24;
    return true;
}

// A compressed Gaviota file: ten header words (the block size in word 2, the
// start of the data in word 8), then the offsets of the blocks, the last one the
// end of the file. The library trusts them blindly, so they are checked here:
// offsets in order, inside the file, no block larger than the block size.
constexpr std::uint32_t TAILLE_BLOC_GAVIOTA = 16384;
constexpr long TAILLE_ENTETE = 40;

bool fichier_coherent(const std::string& chemin) {
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long taille = ok ? std::ftell(f) : -1;
    std::uint32_t bloc = 0, debut = 0;
    ok = ok && taille > TAILLE_ENTETE && lit_mot(f, 8, bloc) && lit_mot(f, 32, debut);
    ok = ok && bloc == TAILLE_BLOC_GAVIOTA && debut % 4 == 0 && debut <= std::uint32_t(taille);
    const long nb_offsets = ok ? (long(debut) - TAILLE_ENTETE) / 4 : 0;
    ok = ok && nb_offsets >= 3 && (nb_offsets - 1) % 2 == 0;  // as many blocks for each side
    std::uint32_t precedent = 0;
    for (long i = 0; ok && i < nb_offsets; i++) {
        std::uint32_t offset = 0;
        ok = lit_mot(f, TAILLE_ENTETE + 4 * i, offset);
        ok = ok && (i == 0 ? offset == debut : offset >= precedent && offset - precedent <= bloc);
        precedent = offset;
    }
    ok = ok && precedent == std::uint32_t(taille);
    std::fclose(f);
    return ok;
}

// "kqkr" -> signature (first side Q, second side R); 0 and false for other names.
bool signature_du_nom(const std::string& nom, std::uint32_t& signature) {
    if (nom.size() < 3 || nom[0] != 'k') return false;
    unsigned codes[2] = {0, 0};
    int camp = 0;
    for (std::size_t i = 1; i < nom.size(); i++) {
        const char* types = "pnbrq";
        const char* t = std::strchr(types, nom[i]);
        if (nom[i] == 'k' && camp == 0) {
            camp = 1;
        } else if (t && *t) {
            const int type = int(t - types) + 1;
            if (compte_code(codes[camp], type) == 3) return false;
            codes[camp] += 1u << (2 * (type - 1));
        } else {
            return false;
        }
    }
    if (camp != 1 || pieces_code(codes[0]) + pieces_code(codes[1]) > MAX_PIECES_HORS_ROIS) return false;
    signature = codes[0] | codes[1] << 10;
    return true;
}

int identifiant_signature(std::uint32_t signature) {
    return identifiants[rang_code[premier_camp(signature)]][rang_code[second_camp(signature)]];
}

// The usable tables of one compression scheme in a directory.
struct Releve {
    bool chargee[NB_SIGNATURES + 1] = {};
    std::vector<std::string> fichiers;  // their file names
    int nombre = 0;
};

Releve releve_tables(const std::filesystem::path& dossier, int schema) {
    Releve releve;
    const std::string suffixe = ".gtb.cp" + std::to_string(schema);
    std::error_code erreur;
    std::filesystem::directory_iterator it(dossier, erreur), fin;
    for (; !erreur && it != fin; it.increment(erreur)) {
        const std::string nom = it->path().filename().string();
        if (nom.size() <= suffixe.size() || nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
            continue;
        std::uint32_t signature = 0;
        if (!signature_du_nom(nom.substr(0, nom.size() - suffixe.size()), signature)) continue;
        const int id = identifiant_signature(signature);
        if (id == 0 || releve.chargee[id] || !fichier_coherent(it->path().string())) continue;
        releve.chargee[id] = true;
        releve.fichiers.push_back(nom);
        releve.nombre++;
    }
    return releve;
}

// The scheme with the most usable tables in a directory (the library reads one
// scheme at a time); on a tie the later scheme, the library's recommended one.
int meilleur_schema(const std::filesystem::path& dossier, Releve& retenu) {
    int schema_retenu = 0;
    retenu = Releve();
    for (int schema = tb_CP4; schema >= tb_CP1; schema--) {
        Releve releve = releve_tables(dossier, schema);
        if (releve.nombre > retenu.nombre) {
            retenu = std::move(releve);
            schema_retenu = schema;
        }
    }
    return schema_retenu;
}

// The files that passed the checks, all the library is shown.
DossierPrive dossier_prive{"talvor-tables-", {}};

bool prepare_dossier_prive(const std::filesystem::path& source, const Releve& releve) {
    if (!dossier_prive.cree()) return false;
    std::error_code erreur;
    const std::filesystem::path origine = std::filesystem::absolute(source, erreur);
    for (const std::string& f : releve.fichiers)
        if (!dossier_prive.lie(origine / f, f)) return false;
    return dossier_prive.chemin.string().size() < tb_MAXPATHLEN - 32;
}

void ferme_bibliotheque() {
    if (bibliotheque_ouverte) {
        tbcache_done();
        tb_done();
        bibliotheque_ouverte = false;
    }
    if (chemins_bibliotheque) chemins_bibliotheque = tbpaths_done(chemins_bibliotheque);
    dossier_prive.efface();
}

void demarre_cache_bibliotheque() {
    if (tbcache_is_on())
        tbcache_restart(taille_cache_bibliotheque, 0);
    else
        tbcache_init(taille_cache_bibliotheque, 0);
}

int pieces_signature(std::uint32_t signature) {
    return 2 + pieces_code(premier_camp(signature)) + pieces_code(second_camp(signature));
}

}  // namespace

int tb_initialise(const char* chemin, BilanTables&) {
    std::memset(table_chargee, 0, sizeof table_chargee);
    vide_cache_valeurs();
    ferme_bibliotheque();
    if (!chemin || !*chemin || std::strlen(chemin) >= tb_MAXPATHLEN - 32) return 0;

    // The directory itself, or else the best of the gtbN folders of Debian's layout.
    std::filesystem::path dossier(chemin);
    Releve releve;
    int schema = meilleur_schema(dossier, releve);
    for (int n = tb_CP4; releve.nombre == 0 && n >= tb_CP1; n--) {
        dossier = std::filesystem::path(chemin) / ("gtb" + std::to_string(n));
        schema = meilleur_schema(dossier, releve);
    }
    if (releve.nombre == 0 || !prepare_dossier_prive(dossier, releve)) {
        dossier_prive.efface();
        return 0;
    }

    chemins_bibliotheque = tbpaths_add(tbpaths_init(), dossier_prive.chemin.string().c_str());
    if (!chemins_bibliotheque) {
        dossier_prive.efface();
        return 0;
    }
    tb_init(0, schema, chemins_bibliotheque);
    bibliotheque_ouverte = true;
    demarre_cache_bibliotheque();
    if (tb_availability() == 0) {
        ferme_bibliotheque();
        return 0;
    }

    int maximum = 0;
    for (int id = 1; id <= NB_SIGNATURES; id++) {
        table_chargee[id] = releve.chargee[id];
        if (releve.chargee[id] && pieces_signature(signatures[id - 1]) > maximum)
            maximum = pieces_signature(signatures[id - 1]);
    }
    return maximum;
}

void tb_fixe_cache(void* tampon, int taille) {
    cache_valeurs = taille >= int(sizeof(std::uint64_t)) ? static_cast<std::uint64_t*>(tampon) : nullptr;
    nb_entrees_cache = cache_valeurs ? std::size_t(taille) / sizeof(std::uint64_t) : 0;
    vide_cache_valeurs();
    taille_cache_bibliotheque = taille > 0 ? std::size_t(taille) : 0;
    if (bibliotheque_ouverte) demarre_cache_bibliotheque();
}

int tb_indice_table(const int comptes[10]) {
    unsigned codes[2] = {0, 0};
    int total = 0;
    for (int i = 0; i < 10; i++) {
        if (comptes[i] < 0 || comptes[i] > MAX_PIECES_HORS_ROIS) return 0;
        codes[i / 5] |= unsigned(comptes[i]) << (2 * (i % 5));
        total += comptes[i];
    }
    if (total > MAX_PIECES_HORS_ROIS) return 0;
    const int direct = identifiants[rang_code[codes[0]]][rang_code[codes[1]]];
    if (table_chargee[direct]) return direct;
    const int echange = identifiants[rang_code[codes[1]]][rang_code[codes[0]]];
    if (table_chargee[echange]) return -echange;
    return 0;
}

int tb_table_disponible(int table, int camp) {
    // A Gaviota file holds both sides to move.
    return table >= 1 && table <= NB_SIGNATURES && (camp == 0 || camp == 1) && table_chargee[table];
}

FonctionIndexTb tb_fonction_index(int table, int camp) {
    (void)camp;  // one index for both sides to move
    return table >= 1 && table <= NB_SIGNATURES ? fonctions_index[table - 1] : nullptr;
}

namespace {

// The position of an index as the library's lists; false when it cannot be a
// position (two pieces on a square, a pawn on the first or last rank).
struct PositionTb {
    unsigned cases[2][MAX_PIECES_HORS_ROIS + 2];
    unsigned char pieces[2][MAX_PIECES_HORS_ROIS + 2];
    unsigned en_passant = tb_NOSQUARE;
};

bool decode_camp(unsigned code, std::uint32_t indice, int& decalage, unsigned* cases, unsigned char* pieces,
                 std::uint64_t& occupees) {
    int n = 0;
    for (int type = 0; type <= NB_TYPES_TB; type++) {
        const int nombre = type == 0 ? 1 : compte_code(code, type);
        for (int k = 0; k < nombre; k++) {
            const unsigned s = (indice >> decalage) & 63;
            decalage += BITS_CASE;
            if (occupees >> s & 1) return false;
            if (type == 1 && (s < 8 || s >= 56)) return false;
            occupees |= std::uint64_t(1) << s;
            cases[n] = s;
            pieces[n++] = static_cast<unsigned char>(type == 0 ? tb_KING : type);
        }
    }
    cases[n] = tb_NOSQUARE;
    pieces[n] = tb_NOPIECE;
    return true;
}

bool decode_position(std::uint32_t signature, int camp, std::uint32_t indice, PositionTb& p) {
    int decalage = 0;
    std::uint64_t occupees = 0;
    if (!decode_camp(premier_camp(signature), indice, decalage, p.cases[0], p.pieces[0], occupees) ||
        !decode_camp(second_camp(signature), indice, decalage, p.cases[1], p.pieces[1], occupees))
        return false;
    if (indice & BIT_EN_PASSANT) {
        // The side not to move has just pushed; its pawn group starts at entry 1.
        const int pousseur = camp ^ 1;
        const int k = indice & BIT_PION_EN_PASSANT ? 1 : 0;
        if (compte_code(pousseur == 0 ? premier_camp(signature) : second_camp(signature), 1) > k) {
            const unsigned pion = p.cases[pousseur][1 + k];
            if (pousseur == 0 && pion >= 24 && pion < 32) p.en_passant = pion - 8;
            if (pousseur == 1 && pion >= 32 && pion < 40) p.en_passant = pion + 8;
        }
    }
    return true;
}

int valeur_gaviota(int camp, unsigned info, unsigned plies) {
    if (info == tb_DRAW) return 0;
    if (info != tb_WMATE && info != tb_BMATE) return TB_INCONNU;
    const bool gagne = (info == tb_WMATE) == (camp == 0);
    return gagne ? TB_VALEUR_GAIN - int((plies + 1) / 2) : int(plies / 2) - TB_VALEUR_PERTE;
}

std::uint64_t cle_cache(int table, int camp, std::uint32_t indice) {
    return std::uint64_t(table) << 33 | std::uint64_t(camp) << 32 | indice;
}

std::size_t place_cache(std::uint64_t cle) {
    return std::size_t((cle * 0x9E3779B97F4A7C15ull) >> 20) % nb_entrees_cache;
}

}  // namespace

int tb_lit_valeur(int table, int camp, std::uint32_t indice) {
    if (!tb_table_disponible(table, camp) || !bibliotheque_ouverte) return TB_INCONNU;
    const std::uint64_t cle = cle_cache(table, camp, indice);
    std::size_t place = 0;
    if (cache_valeurs) {
        place = place_cache(cle);
        // Search threads share the cache: one word per entry, read and written whole.
        const std::uint64_t entree =
            std::atomic_ref<std::uint64_t>(cache_valeurs[place]).load(std::memory_order_relaxed);
        if (entree >> 16 == cle) return static_cast<std::int16_t>(entree & 0xFFFF);
    }

    PositionTb p;
    if (!decode_position(signatures[table - 1], camp, indice, p)) return TB_INCONNU;
    unsigned info = tb_UNKNOWN, plies = 0;
    if (!tb_probe_hard(unsigned(camp), p.en_passant, tb_NOCASTLE, p.cases[0], p.cases[1], p.pieces[0],
                       p.pieces[1], &info, &plies))
        return TB_INCONNU;
    // Every answer of the library is kept, "no such position" as well; a failed
    // read is not, so that the next probe tries again.
    const int valeur = valeur_gaviota(camp, info, plies);
    if (cache_valeurs)
        std::atomic_ref<std::uint64_t>(cache_valeurs[place])
            .store(cle << 16 | std::uint16_t(static_cast<std::int16_t>(valeur)), std::memory_order_relaxed);
    return valeur;
}
