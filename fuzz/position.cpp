// "position" lines made from the input (FENs mutated field by field, move lists mixing
// legal moves with illegal and garbage texts), each followed by "go depth 2" and
// "isready". After each line the target checks, with rules of chess written here apart
// from the engine's (its own FEN placement reader, attack test and move test):
// - a refused position is one this file also finds unplayable, and the reverse; it is
//   said in one line, and its "go" answers that line and "bestmove 0000";
// - otherwise the engine played exactly the legal start of the list, said where it
//   stopped, and holds the position reached;
// - the "bestmove" is legal in that position, or 0000 when it has no legal move;
// - "isready" is answered.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harnais.h"

namespace {

// A position by this file's own rules: piece codes as the engine's (+White, -Black,
// 1 pawn ... 6 king), castling rights K Q k q, en passant square or -1.
struct Pos {
    // Squares run a1 = 0 to h8 = 63, file plus eight times rank: e4 = 4 + 8 x 3 = 28.
    int c[64] = {};
    int trait = 0;
    // Rights by index: 0 White's h-side, 1 its a-side, 2 Black's h-side, 3 its a-side, the order
    // of the corners joue clears.
    bool roque[4] = {};
    // The square a pawn capturing en passant lands on: e2e4 sets e3 (20).
    int ep = -1;
};

int signe(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int col(int s) { return s % 8; }
int rang(int s) { return s / 8; }

// Does the piece on q attack square s (the king's step, the pawn's capture)?
bool attaque_de(const Pos& p, int q, int s) {
    const int v = p.c[q], t = std::abs(v);
    const int df = col(s) - col(q), dr = rang(s) - rang(q);
    const int adf = std::abs(df), adr = std::abs(dr);
    if (q == s || v == 0) return false;
    // A pawn attacks one rank ahead in its own direction: a White pawn on e4 (28) attacks d5 (35)
    // and f5 (37).
    if (t == 1) return dr == signe(v) && adf == 1;
    if (t == 2) return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    if (t == 6) return adf <= 1 && adr <= 1;
    // Bishops need a diagonal, rooks a line, queens either; other pairs fail before any path is
    // walked.
    const bool diagonale = adf == adr, ligne = df == 0 || dr == 0;
    if ((t == 3 && !diagonale) || (t == 4 && !ligne) || (t == 5 && !diagonale && !ligne)) return false;
    // One step toward s: from a1 to d4 it is 8 + 1 = 9, visiting b2 and c3; the step never wraps
    // round an edge because the distances are equal or one is zero.
    const int pas = signe(dr) * 8 + signe(df);
    for (int x = q + pas; x != s; x += pas)
        if (p.c[x]) return false;
    return true;
}

bool attaquee(const Pos& p, int s, int par) {  // par: 0 White, 1 Black
    for (int q = 0; q < 64; q++)
        if (p.c[q] && (p.c[q] > 0) == (par == 0) && attaque_de(p, q, s)) return true;
    return false;
}

int roi(const Pos& p, int camp) {
    for (int s = 0; s < 64; s++)
        if (p.c[s] == (camp == 0 ? 6 : -6)) return s;
    return -1;
}

// Plays the text if it is a legal move; returns whether it is.
bool joue(Pos& p, const std::string& texte) {
    const std::size_t n = texte.size();
    // Four or five characters, both squares a file a-h then a rank 1-8.
    if (n < 4 || n > 5) return false;
    for (int i = 0; i < 4; i += 2)
        if (texte[i] < 'a' || texte[i] > 'h' || texte[i + 1] < '1' || texte[i + 1] > '8') return false;
    const int de = (texte[0] - 'a') + 8 * (texte[1] - '1'), vers = (texte[2] - 'a') + 8 * (texte[3] - '1');
    const int moi = p.trait, s = moi == 0 ? 1 : -1, v = p.c[de], t = std::abs(v);
    // The mover's own piece, onto neither its own piece nor any king.
    if (v == 0 || signe(v) != s || signe(p.c[vers]) == s || std::abs(p.c[vers]) == 6) return false;
    const bool derniere = (t == 1) && rang(vers) == (moi == 0 ? 7 : 0);
    int promue = 0;
    if (derniere) {
        // Lowered with 0x20, so "a7a8Q" is a queen too.
        const char l = n == 5 ? char(texte[4] | 0x20) : 'q';  // without its letter, the queen
        const char* k = std::strchr("nbrq", l);
        if (!k || !l) return false;
        promue = 2 + int(k - "nbrq");
    } else if (n == 5) {
        return false;
    }
    // Made on a copy, committed only after the king test at the end, so a refused text leaves p
    // unchanged.
    Pos q = p;
    q.ep = -1;
    const int df = col(vers) - col(de), dr = rang(vers) - rang(de);
    bool roque = false;
    if (t == 1) {
        const bool simple = df == 0 && dr == s && !p.c[vers];
        const bool double_pas = df == 0 && dr == 2 * s && rang(de) == (moi == 0 ? 1 : 6) && !p.c[vers] && !p.c[de + 8 * s];
        // An en passant capture removes the pawn one rank behind the target: e5xd6 clears d5 (43 -
        // 8 = 35).
        const bool prise = std::abs(df) == 1 && dr == s && (p.c[vers] || vers == p.ep);
        if (!simple && !double_pas && !prise) return false;
        if (prise && !p.c[vers]) q.c[vers - 8 * s] = 0;
        if (double_pas) q.ep = de + 8 * s;
    } else if (t == 6 && dr == 0 && std::abs(df) == 2) {
        // Castling is the king's two-square step; coin is the rook's corner, for White h1 = 4 + 3
        // or a1 = 4 - 4.
        const int depart = moi == 0 ? 4 : 60, droit = (moi == 0 ? 0 : 2) + (df > 0 ? 0 : 1);
        const int coin = df > 0 ? depart + 3 : depart - 4;
        if (de != depart || !p.roque[droit] || p.c[coin] != 4 * s) return false;
        for (int x = std::min(de, coin) + 1; x < std::max(de, coin); x++)
            if (p.c[x]) return false;
        // Not out of check nor across an attacked square; the landing square is tested by the
        // common check at the end.
        if (attaquee(p, de, 1 - moi) || attaquee(p, de + signe(df), 1 - moi)) return false;
        q.c[coin] = 0;
        q.c[de + signe(df)] = 4 * s;
        roque = true;
    } else if (!attaque_de(p, de, vers)) {
        // Other pieces move as they attack, so knights, sliders and the king's single step share
        // attaque_de.
        return false;
    }
    (void)roque;
    q.c[vers] = promue ? promue * s : v;
    q.c[de] = 0;
    if (t == 6) q.roque[moi == 0 ? 0 : 2] = q.roque[moi == 0 ? 1 : 3] = false;
    const int coins[4] = {7, 0, 63, 56};
    // Leaving or landing on a corner clears its right, so taking a rook at home removes the
    // opponent's right.
    for (int i = 0; i < 4; i++)
        if (de == coins[i] || vers == coins[i]) q.roque[i] = false;
    q.trait = 1 - moi;
    if (attaquee(q, roi(q, moi), 1 - moi)) return false;
    p = q;
    return true;
}

const char* const PROMOTIONS[] = {"", "n", "b", "r", "q"};

// Every legal move text (promotions with each letter).
std::vector<std::string> coups_legaux(const Pos& p) {
    std::vector<std::string> r;
    // Tries every text from each own piece to all 64 squares; a bare promotion counts as a queen,
    // so each promotion is listed as five texts.
    for (int de = 0; de < 64; de++) {
        if (!p.c[de] || (p.c[de] > 0) != (p.trait == 0)) continue;
        for (int vers = 0; vers < 64; vers++)
            for (const char* l : PROMOTIONS) {
                std::string t = {char('a' + col(de)), char('1' + rang(de)), char('a' + col(vers)), char('1' + rang(vers))};
                t += l;
                Pos q = p;
                if (joue(q, t)) r.push_back(t);
            }
    }
    return r;
}

// The placement and the side, strictly: eight ranks of eight cells apart by '/' or ';',
// blanks, then w or b in either case as a field. Castling and en passant are not read
// here (the engine only drops what is wrong in them).
bool lit_placement(const std::string& fen, Pos& p) {
    std::size_t i = 0;
    while (i < fen.size() && fen[i] == ' ') i++;
    // Reading starts on rank 8 (r = 7) at the a-file.
    int r = 7, f = 0;
    for (; i < fen.size() && fen[i] != ' ' && fen[i] != '\t'; i++) {
        const char ch = fen[i];
        if (ch == '/' || ch == ';') {
            // A separator needs a full rank before it; one after the first rank would begin a
            // ninth rank.
            if (f != 8 || r == 0) return false;
            r--, f = 0;
        } else if (ch >= '1' && ch <= '8') {
            // Digits add empty files; a sum past 8, as in "45", fails below.
            f += ch - '0';
        } else if (const char* k = std::strchr("PNBRQKpnbrqk", ch); k && ch) {
            if (f > 7) return false;
            const int idx = int(k - "PNBRQKpnbrqk");
            p.c[8 * r + f++] = idx < 6 ? idx + 1 : -(idx - 5);
        } else {
            return false;
        }
        if (f > 8) return false;
    }
    if (r != 0 || f != 8) return false;
    while (i < fen.size() && (fen[i] == ' ' || fen[i] == '\t')) i++;
    if (i >= fen.size() || !std::strchr("wWbB", fen[i])) return false;
    // Lowering maps W and B to w and b, so 1 means Black.
    p.trait = (fen[i] | 0x20) == 'b';
    // The side must stand alone as a field: "wb" fails.
    return i + 1 == fen.size() || fen[i + 1] == ' ' || fen[i + 1] == '\t';
}

bool jouable(const Pos& p) {
    int rois[2] = {}, pieces[2] = {}, pions[2] = {};
    for (int s = 0; s < 64; s++) {
        const int v = p.c[s];
        if (!v) continue;
        const int c = v > 0 ? 0 : 1;
        pieces[c]++;
        if (std::abs(v) == 6) rois[c]++;
        if (std::abs(v) == 1) {
            pions[c]++;
            if (rang(s) == 0 || rang(s) == 7) return false;
        }
    }
    // One king each, at most 16 pieces and 8 pawns a side; the side to move may be in check, the
    // other may not: "k7/8/8/8/8/8/1q6/K7" fails with b to move.
    for (int c = 0; c < 2; c++)
        if (rois[c] != 1 || pieces[c] > 16 || pions[c] > 8) return false;
    return !attaquee(p, roi(p, 1 - p.trait), p.trait);
}

Pos depuis_partie(const PositionPartie& pp) {
    Pos p;
    for (int s = 0; s < 64; s++) p.c[s] = pp.cases[s];
    p.trait = pp.trait;
    // Bit 1 of each side's engine rights maps to index 0 or 2, bit 2 to 1 or 3.
    p.roque[0] = pp.roque_blanc & 1, p.roque[1] = pp.roque_blanc & 2;
    p.roque[2] = pp.roque_noir & 1, p.roque[3] = pp.roque_noir & 2;
    p.ep = pp.en_passant < 64 ? pp.en_passant : -1;
    return p;
}

// Seeds for fabrique_fen; the first also serves as the simulated "position startpos".
const char* const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/8/8/4k3/8/8/3KQ3/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "k7/8/8/8/8/8/1q6/K7 w - - 0 1",
};

std::vector<std::string> champs(const std::string& fen) {
    std::vector<std::string> r;
    std::istringstream l(fen);
    for (std::string c; l >> c;) r.push_back(c);
    return r;
}

std::string mute_placement(FuzzedDataProvider& d, std::string pl) {
    // The placement reader's letters mixed with x, 9 and 0, which it refuses; sizeof - 2 below
    // leaves out the terminator.
    static const char lettres[] = "pnbrqkPNBRQK12345678/;x90";
    // One to three edits, each a replacement, deletion or insertion.
    const int n = d.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < n && !pl.empty(); i++) {
        const std::size_t k = d.ConsumeIntegralInRange<std::size_t>(0, pl.size() - 1);
        const char ch = lettres[d.ConsumeIntegralInRange<std::size_t>(0, sizeof lettres - 2)];
        switch (d.ConsumeIntegralInRange(0, 2)) {
        case 0: pl[k] = ch; break;
        case 1: pl.erase(k, 1); break;
        default: pl.insert(k, 1, ch);
        }
    }
    return pl;
}

std::string fabrique_fen(FuzzedDataProvider& d) {
    std::vector<std::string> f = champs(FENS[d.ConsumeIntegralInRange<std::size_t>(0, std::size(FENS) - 1)]);
    if (d.ConsumeBool()) f[0] = mute_placement(d, f[0]);
    // The side is replaced one time in five, castling and en passant one in four each, with bad
    // values among the choices.
    if (d.ConsumeIntegralInRange(0, 4) == 0) {
        static const char* const traits[] = {"w", "b", "W", "B", "x", "wb", ""};
        f[1] = traits[d.ConsumeIntegralInRange<std::size_t>(0, std::size(traits) - 1)];
    }
    if (d.ConsumeIntegralInRange(0, 3) == 0) {
        static const char* const roques[] = {"-", "KQkq", "K", "q", "Kk", "KQkqKQ", "x", "--"};
        f[2] = roques[d.ConsumeIntegralInRange<std::size_t>(0, std::size(roques) - 1)];
    }
    if (d.ConsumeIntegralInRange(0, 3) == 0) {
        static const char* const ep[] = {"-", "d6", "e3", "c6", "a1", "z9", "e"};
        f[3] = ep[d.ConsumeIntegralInRange<std::size_t>(0, std::size(ep) - 1)];
    }
    const std::size_t garde = d.ConsumeIntegralInRange<std::size_t>(1, f.size());  // fields cut off the end
    std::string r;
    for (std::size_t i = 0; i < garde; i++) r += (i ? " " : "") + f[i];
    return r;
}

std::string texte_au_hasard(FuzzedDataProvider& d) {
    static const char* const textes[] = {"zz", "e2e5", "0000", "e1g1", "e8g8", "e1c1", "e7e8", "a7a8q", "e2e4q",
                                         "e2e4", "e7e5", "b7b8k", "g1f3", "a1a1", "e2e4e2e4", "E2E4", "i2i4"};
    // Half the time a fixed text, otherwise one to six letters from a set holding file i and rank
    // 9.
    if (d.ConsumeBool()) return textes[d.ConsumeIntegralInRange<std::size_t>(0, std::size(textes) - 1)];
    static const char lettres[] = "abcdefghi123456789qrbnk";
    std::string t;
    const int n = d.ConsumeIntegralInRange(1, 6);
    for (int i = 0; i < n; i++) t += lettres[d.ConsumeIntegralInRange<std::size_t>(0, sizeof lettres - 2)];
    return t;
}

// Runs the text through the interpreter and returns what it wrote.
std::string interprete(const std::string& texte) {
    if (!std::freopen("sortie.txt", "w", stdout)) std::abort();
    harnais::entree_standard(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
    harnais::interprete();
    // Flushed before stdout goes back to /dev/null, so nothing buffered is lost before the file is
    // read.
    std::fflush(stdout);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::ifstream f("sortie.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> r;
    std::istringstream l(texte);
    for (std::string x; std::getline(l, x);) r.push_back(x);
    return r;
}

[[noreturn]] void echec(const std::string& quoi, const std::string& commande, const std::string& sortie) {
    std::fprintf(stderr, "FAUTE: %s\ncommande: %s\nsortie:\n%s\n", quoi.c_str(), commande.c_str(), sortie.c_str());
    std::abort();
}

bool commence(const std::string& l, const char* debut) { return l.rfind(debut, 0) == 0; }

void une_position(FuzzedDataProvider& d) {
    // The line.
    const bool depart = d.ConsumeIntegralInRange(0, 4) == 0;
    const std::string fen = depart ? "" : fabrique_fen(d);
    Pos simule;
    const bool lisible = depart || lit_placement(fen, simule);
    if (depart) lit_placement(FENS[0], simule);
    // The engine must refuse exactly what this file cannot read or play.
    const bool refuse = !depart && (!lisible || !jouable(simule));
    std::vector<std::string> coups;
    const int nb = d.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < nb; i++) {
        // Listed again after each move; a refused position gets only random texts.
        std::vector<std::string> legaux = refuse ? std::vector<std::string>{} : coups_legaux(simule);
        if (!legaux.empty() && d.ConsumeIntegralInRange(0, 4) != 0) {
            coups.push_back(legaux[d.ConsumeIntegralInRange<std::size_t>(0, legaux.size() - 1)]);
            joue(simule, coups.back());
        } else {
            coups.push_back(texte_au_hasard(d));
            // An illegal text leaves simule as it was while later legal ones still move it, so
            // simule can run past where the engine stops; the check below replays from the
            // engine's start.
            if (!refuse) joue(simule, coups.back());
        }
    }
    std::string commande = depart ? "position startpos" : "position fen " + fen;
    // An empty list still gets "moves" one time in eight.
    if (!coups.empty() || d.ConsumeIntegralInRange(0, 7) == 0) commande += " moves";
    for (const std::string& c : coups) commande += " " + c;

    // The position it sets up.
    const std::string sortie = interprete(commande + "\n");
    const std::vector<std::string> lu = lignes(sortie);
    std::string motif;
    if (refuse) {
        // The refusal is the only line, kept to compare with the answer to "go".
        if (lu.size() != 1 || !commence(lu[0], "info string Position refusee : "))
            echec("a position that cannot be played was not refused in one line", commande, sortie);
        motif = lu[0];
    } else {
        if (sortie.find("Position refusee") != std::string::npos) echec("a playable position refused", commande, sortie);
        // Replays from the engine's recorded initial position up to the first illegal text.
        Pos p = depuis_partie(partie.initiale);
        std::size_t joues = 0;
        while (joues < coups.size() && joue(p, coups[joues])) joues++;
        if (partie.nb_coups != int(joues)) echec("not the legal start of the list", commande, sortie);
        for (int s = 0; s < 64; s++)
            if (partie.courante.cases[s] != p.c[s]) echec("another board than the moves give", commande, sortie);
        if (partie.courante.trait != p.trait) echec("another side to move than the moves give", commande, sortie);
        // An early stop prints one line with the one-based place of the first illegal text: two
        // legal moves then garbage give "(coup 3 de la liste)"; a full list prints nothing.
        const std::string attendu = joues < coups.size() ? "info string Coup illegal : " : "";
        if (attendu.empty() ? !sortie.empty() : (lu.size() != 1 || !commence(lu[0], attendu.c_str()) ||
                                                 lu[0].find("(coup " + std::to_string(joues + 1) + " de la liste)") ==
                                                     std::string::npos))
            echec("the end of the list not said as it should", commande, sortie);
        // From here simule is the position the engine holds, to judge its bestmove.
        simule = p;
    }

    // Its "go" and "isready".
    const std::string reponse = interprete("go depth 2\nisready\n");
    const std::vector<std::string> lr = lignes(reponse);
    std::string meilleur;
    int bestmoves = 0, prets = 0;
    for (const std::string& l : lr) {
        if (commence(l, "bestmove ")) {
            bestmoves++;
            meilleur = champs(l)[1];
        }
        prets += l == "readyok";
    }
    if (bestmoves != 1) echec("not one bestmove", commande, reponse);
    if (prets != 1) echec("isready not answered", commande, reponse);
    if (refuse) {
        // A refused position's go repeats the refusal line first and answers 0000.
        if (lr.empty() || lr[0] != motif || meilleur != "0000") echec("a refused position searched", commande, reponse);
        return;
    }
    if (meilleur == "0000") {
        // 0000 is accepted only when the simulated position has no legal move.
        if (!coups_legaux(simule).empty()) echec("the null move with legal moves on the board", commande, reponse);
    } else {
        Pos q = simule;
        if (!joue(q, meilleur)) echec("bestmove " + meilleur + " is not legal", commande, reponse);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille > 512) return 0;
    FuzzedDataProvider d(donnees, taille);
    harnais::etat_initial();
    // A few lines in a row: a refusal lasts until the next position, and a game goes on.
    const int n = d.ConsumeIntegralInRange(1, 3);
    // No reset between lines, so each line starts from the state the previous one left.
    for (int i = 0; i < n; i++) une_position(d);
    return 0;
}
