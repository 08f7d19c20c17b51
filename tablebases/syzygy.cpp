// Syzygy tablebases through the Fathom probing code. The probing code opens every
// file of a table's name in the folders it is given and trusts what it reads; so,
// as for the Gaviota kit, it is given one private folder of links to the files that
// passed tablebases/syzygy_fichiers.h, and nothing else.
#include "tablebases/syzygy.h"

#include <tbprobe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "board/bitboards.h"
#include "board/echiquier.h"
#include "board/types.h"
#include "platform/plateforme.h"
#include "tablebases/dossier_prive.h"
#include "tablebases/syzygy_fichiers.h"

int syzygy_profondeur_sonde = SYZYGY_PROFONDEUR_SONDE_DEFAUT;
bool syzygy_regle_50 = SYZYGY_REGLE_50_DEFAUT;
int syzygy_limite_sonde = SYZYGY_LIMITE_SONDE_DEFAUT;
int syzygy_pieces_max = 0;
int syzygy_cardinalite = 0;

namespace {

#ifdef _WIN32
constexpr char SEPARATEUR = ';';
#else
constexpr char SEPARATEUR = ':';
#endif

// The board numbers a1 as bit 63, the probing code as bit 0.
inline std::uint64_t retourne(std::uint64_t b) {
    b = ((b >> 1) & 0x5555555555555555ull) | ((b & 0x5555555555555555ull) << 1);
    b = ((b >> 2) & 0x3333333333333333ull) | ((b & 0x3333333333333333ull) << 2);
    b = ((b >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((b & 0x0F0F0F0F0F0F0F0Full) << 4);
    return __builtin_bswap64(b);
}

// ---------------------------------------------------------------------------
// The private folder of checked files.

DossierPrive dossier_prive{"talvor-syzygy-", {}};

// The folders of a SyzygyPath value, each as written (a folder's name may hold
// blanks, even at its ends); items of blanks only are skipped.
std::vector<std::string> dossiers(const char* chemins) {
    std::vector<std::string> liste;
    std::string courant;
    for (const char* c = chemins;; c++) {
        if (*c == SEPARATEUR || *c == 0) {
            if (courant.find_first_not_of(' ') != std::string::npos) liste.push_back(courant);
            courant.clear();
            if (*c == 0) break;
        } else {
            courant += *c;
        }
    }
    return liste;
}

// Loads each table once before any search thread may probe: the probing code maps a
// table at its first probe, and Debian builds it without locks. A position of the
// table's material where the side to move can capture nothing is probed, so that the
// probe reaches this table and not a smaller one.
void charge_table(const MaterielSyzygy& m) {
    std::mt19937_64 alea(0x5359);
    for (int essai = 0; essai < 2000; essai++) {
        std::uint64_t occupees = 0, camp[2] = {0, 0}, type[7] = {};
        bool ok = true;
        for (int c = 0; c < 2 && ok; c++)
            for (int t = 1; t <= 6 && ok; t++)
                for (int k = 0; k < m.comptes[c][t]; k++) {
                    int s = 0;
                    int tours = 0;
                    do s = int(alea() % 64);
                    while (((occupees >> s) & 1 || (t == 1 && (s < 8 || s >= 56))) && ++tours < 100);
                    if (tours >= 100) ok = false;
                    occupees |= std::uint64_t(1) << s;
                    camp[c] |= std::uint64_t(1) << s;
                    type[t] |= std::uint64_t(1) << s;
                }
        if (!ok) continue;
        // White to move: no capture for White, Black's king not attacked.
        std::uint64_t attaques = 0;
        for (std::uint64_t b = camp[0]; b; b &= b - 1) {
            const unsigned s = unsigned(__builtin_ctzll(b));
            const std::uint64_t bit = std::uint64_t(1) << s;
            if (type[1] & bit) attaques |= tb_pawn_attacks(s, true);
            if (type[2] & bit) attaques |= tb_knight_attacks(s);
            if (type[3] & bit) attaques |= tb_bishop_attacks(s, occupees);
            if (type[4] & bit) attaques |= tb_rook_attacks(s, occupees);
            if (type[5] & bit) attaques |= tb_queen_attacks(s, occupees);
            if (type[6] & bit) attaques |= tb_king_attacks(s);
        }
        if (attaques & camp[1]) continue;
        tb_probe_wdl(camp[0], camp[1], type[6], type[5], type[4], type[3], type[2], type[1], 0, 0, 0, true);
        return;
    }
}

bool initialisee = false;

// The probing code's tb_init. Gaviota's library has one too: the Windows build compiles
// fathom's under another name; on Linux both Debian libraries export the name, and
// fathom's is taken from fathom's own library.
#ifdef _WIN32
extern "C" bool fathom_tb_init(const char* chemin);
bool init_fathom(const char* chemin) { return fathom_tb_init(chemin); }
#else
bool init_fathom(const char* chemin) {
    using Init = bool (*)(const char*);
    static const Init init = reinterpret_cast<Init>(fonction_bibliotheque_chargee("libfathom.so.1", "tb_init"));
    return init && init(chemin);
}
#endif

}  // namespace

void fixe_limite_sonde_syzygy(int limite) {
    syzygy_limite_sonde = limite;
    syzygy_cardinalite = std::min(syzygy_limite_sonde, syzygy_pieces_max);
}

int PositionSyzygy::hommes() const { return __builtin_popcountll(blancs | noirs); }

BilanTables init_syzygy(const char* chemins) {
    BilanTables bilan(FamilleTables::SYZYGY);
    syzygy_pieces_max = 0;
    syzygy_cardinalite = 0;
    if (initialisee) init_fathom("");  // drops the tables of the previous path
    dossier_prive.efface();
    if (!chemins || !*chemins) return bilan;

    const std::vector<std::string> liste = dossiers(chemins);
    std::vector<std::string> pris;  // tables already taken from an earlier folder
    if (!dossier_prive.cree()) {
        bilan.constats.push_back({GenreConstat::PAS_DE_DOSSIER_TEMPORAIRE, {}});
        return bilan;
    }
    for (const std::string& d : liste) {
        std::error_code erreur;
        if (!std::filesystem::is_directory(d, erreur)) {
            bilan.constats.push_back({GenreConstat::DOSSIER_INTROUVABLE, d});
            continue;
        }
        std::filesystem::directory_iterator it(d, erreur), fin;
        for (; !erreur && it != fin; it.increment(erreur)) {
            const std::filesystem::path chemin = it->path();
            if (chemin.extension() != ".rtbw") continue;
            const std::string nom = chemin.stem().string();
            MaterielSyzygy m;
            if (!materiel_nom_syzygy(nom, m) || std::find(pris.begin(), pris.end(), nom) != pris.end()) continue;
            if (!fichier_syzygy_sain(chemin.string(), nom, false)) {
                bilan.constats.push_back({GenreConstat::TABLE_ILLISIBLE, chemin.string()});
                continue;
            }
            if (!dossier_prive.lie(std::filesystem::absolute(chemin, erreur), nom + ".rtbw")) continue;
            pris.push_back(nom);
            bilan.tables++;
            syzygy_pieces_max = std::max(syzygy_pieces_max, m.hommes);
            std::filesystem::path chemin_dtz = chemin;
            chemin_dtz.replace_extension(".rtbz");
            if (!std::filesystem::exists(chemin_dtz, erreur)) {
                bilan.constats.push_back({GenreConstat::DTZ_ABSENTE, nom});
            } else if (!fichier_syzygy_sain(chemin_dtz.string(), nom, true)) {
                bilan.constats.push_back({GenreConstat::TABLE_ILLISIBLE, chemin_dtz.string()});
            } else if (dossier_prive.lie(std::filesystem::absolute(chemin_dtz, erreur), nom + ".rtbz")) {
                bilan.dtz++;
            }
        }
    }
    if (bilan.tables == 0) {
        dossier_prive.efface();
        bilan.constats.push_back({GenreConstat::AUCUNE_TABLE, {}});
        return bilan;
    }
    initialisee = init_fathom(dossier_prive.chemin.string().c_str());
    if (!initialisee || TB_LARGEST == 0) {
        syzygy_pieces_max = 0;
        bilan.tables = bilan.dtz = 0;
        bilan.constats.push_back({GenreConstat::AUCUNE_TABLE, {}});
        return bilan;
    }
    syzygy_pieces_max = int(TB_LARGEST);
    for (const std::string& nom : pris) {
        MaterielSyzygy m;
        materiel_nom_syzygy(nom, m);
        charge_table(m);
    }
    syzygy_cardinalite = std::min(syzygy_limite_sonde, syzygy_pieces_max);
    bilan.pieces_max = syzygy_pieces_max;
    bilan.constats.push_back({GenreConstat::TABLES_PRISES, {}});
    return bilan;
}

PositionSyzygy position_syzygy_recherche(const PositionRecherche& pos, int camp, int ply) {
    PositionSyzygy p;
    p.blancs = retourne(pos.occupation[BLANC]);
    p.noirs = retourne(pos.occupation[NOIR]);
    p.rois = retourne(masque_case[pos.case_roi[BLANC]] | masque_case[pos.case_roi[NOIR]]);
    p.dames = retourne(pos.pieces[BLANC][DAME] | pos.pieces[NOIR][DAME]);
    p.tours = retourne(pos.pieces[BLANC][TOUR] | pos.pieces[NOIR][TOUR]);
    p.fous = retourne(pos.pieces[BLANC][FOU] | pos.pieces[NOIR][FOU]);
    p.cavaliers = retourne(pos.pieces[BLANC][CAVALIER] | pos.pieces[NOIR][CAVALIER]);
    p.pions = retourne(pos.pieces[BLANC][PION] | pos.pieces[NOIR][PION]);
    const EtatPly& e = pos.etat_ply[ply];
    p.en_passant = e.en_passant < 64 ? e.en_passant : 0;
    p.roques = (e.roque_blanc | e.roque_noir) & 3;
    p.blanc_au_trait = camp == BLANC;
    return p;
}

PositionSyzygy position_syzygy_partie(const PositionPartie& partie_pos, unsigned regle_50) {
    PositionSyzygy p;
    for (int s = 0; s < 64; s++) {
        const int code = partie_pos.cases[s];
        if (code == 0) continue;
        const std::uint64_t bit = std::uint64_t(1) << s;
        (code > 0 ? p.blancs : p.noirs) |= bit;
        switch (code < 0 ? -code : code) {
        case PION: p.pions |= bit; break;
        case CAVALIER: p.cavaliers |= bit; break;
        case FOU: p.fous |= bit; break;
        case TOUR: p.tours |= bit; break;
        case DAME: p.dames |= bit; break;
        case ROI: p.rois |= bit; break;
        default: break;
        }
    }
    p.en_passant = partie_pos.en_passant < 64 ? partie_pos.en_passant : 0;
    p.roques = (partie_pos.roque_blanc | partie_pos.roque_noir) & 3;
    p.regle_50 = regle_50;
    p.blanc_au_trait = partie_pos.trait == BLANC;
    return p;
}

int sonde_wdl(const PositionSyzygy& p) {
    if (syzygy_pieces_max == 0 || p.roques || p.hommes() > syzygy_pieces_max) return TB_ECHEC;
    const unsigned r = tb_probe_wdl(p.blancs, p.noirs, p.rois, p.dames, p.tours, p.fous, p.cavaliers, p.pions, 0, 0,
                                    p.en_passant, p.blanc_au_trait);
    if (r == TB_RESULT_FAILED || r > TB_WIN) return TB_ECHEC;
    return int(r) - 2;
}

bool sonde_dtz(const PositionSyzygy& p, int& wdl, int& dtz) {
    if (syzygy_pieces_max == 0 || p.roques || p.hommes() > syzygy_pieces_max) return false;
    const unsigned r = tb_probe_root(p.blancs, p.noirs, p.rois, p.dames, p.tours, p.fous, p.cavaliers, p.pions,
                                     p.regle_50, 0, p.en_passant, p.blanc_au_trait, nullptr);
    if (r == TB_RESULT_FAILED) return false;
    if (r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) {
        wdl = r == TB_RESULT_CHECKMATE ? TB_PERTE : TB_NULLE;  // mated: the side to move lost
        dtz = 0;
        return true;
    }
    wdl = int(TB_GET_WDL(r)) - 2;
    const int d = int(TB_GET_DTZ(r));
    dtz = wdl > 0 ? d : wdl < 0 ? -d : 0;
    return true;
}

int score_wdl(int wdl, int ply) {
    if (syzygy_regle_50 && (wdl == TB_GAIN_MAUDIT || wdl == TB_PERTE_SAUVEE)) return 0;
    if (wdl > 0) return VALEUR_GAIN_TB - ply;
    if (wdl < 0) return -VALEUR_GAIN_TB + ply;
    return 0;
}

int classe_coups_racine(const PositionSyzygy& p, bool repete, CoupClasse* coups) {
    if (syzygy_pieces_max == 0 || p.roques || p.hommes() > syzygy_pieces_max) return 0;
    // The list is large (a line of moves for each): one, kept for the main thread.
    static TbRootMoves resultats;
    resultats.size = 0;
    int ok = tb_probe_root_dtz(p.blancs, p.noirs, p.rois, p.dames, p.tours, p.fous, p.cavaliers, p.pions, p.regle_50,
                               0, p.en_passant, p.blanc_au_trait, repete, syzygy_regle_50, &resultats);
    if (!ok) {
        resultats.size = 0;
        ok = tb_probe_root_wdl(p.blancs, p.noirs, p.rois, p.dames, p.tours, p.fous, p.cavaliers, p.pions, p.regle_50,
                               0, p.en_passant, p.blanc_au_trait, syzygy_regle_50, &resultats);
    }
    if (!ok) return 0;
    int n = 0;
    for (unsigned i = 0; i < resultats.size && n < MAX_COUPS_CLASSES; i++) {
        const TbRootMove& m = resultats.moves[i];
        // The probing code numbers promotions queen 1 .. knight 4.
        static constexpr int promues[5] = {0, DAME, TOUR, FOU, CAVALIER};
        const unsigned promotion = TB_MOVE_PROMOTES(m.move);
        // A sure win or loss in the engine's tablebase band; a cursed win or a blessed
        // loss keeps the probing code's few centipawns.
        const int borne = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
        const int score = m.tbScore >= borne ? VALEUR_GAIN_TB : m.tbScore <= -borne ? -VALEUR_GAIN_TB : m.tbScore;
        coups[n++] = {int(TB_MOVE_FROM(m.move)), int(TB_MOVE_TO(m.move)), promotion <= 4 ? promues[promotion] : 0,
                      m.tbRank, score};
    }
    return n;
}
