// The review's judgement and texts (tools/analyse_revue.h).
#include "tools/analyse_revue.h"

#include "board/echiquier.h"
#include "board/texte_coup.h"
#include "search/echange.h"
#include "uci/wdl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>

namespace {

// Compares only the from-square, to-square and promotion, so a move from the search and the same
// move from the PGN reader match even if the Coup values carry other bits that differ.
bool meme_coup(Coup a, Coup b) {
    return depart(a) == depart(b) && arrivee(a) == arrivee(b) && promotion(a) == promotion(b);
}

// Builds the piece-placement field of a FEN from rank 8 down to rank 1, reading square 8*r+c. Runs
// of empty squares become one digit, so a rank holding three empty squares, a white piece and four
// empty squares reads like "3P4". Ranks are separated by '/', with none after the last.
std::string placement(const PositionRecherche& pos) {
    std::string t;
    for (int r = 7; r >= 0; r--) {
        int vides = 0;
        for (int c = 0; c < 8; c++) {
            const int p = pos.plateau[8 * r + c];
            if (!p) {
                vides++;
                continue;
            }
            if (vides) t += char('0' + vides);
            vides = 0;
            t += p > 0 ? lettres_blancs[p] : lettres_noirs[-p];
        }
        if (vides) t += char('0' + vides);
        if (r) t += '/';
    }
    return t;
}

// Sums the weights of every piece on the board, both colours together, with no sign. The weights
// are indexed by the piece code's absolute value, and index 0 (an empty square) adds nothing. The
// result is stored as PositionRevue::materiel and later passed to wdl_du_score.
int materiel(const PositionRecherche& pos) {
    static constexpr int valeurs[7] = {0, 1, 3, 3, 5, 10, 0};
    int m = 0;
    for (int s = 0; s < 64; s++) m += valeurs[std::abs(pos.plateau[s])];
    return m;
}

// What the side to move wins at most by taking a queen or rook (static exchange).
int prise_offerte(PositionRecherche& pos) {
    // pgn_coups_legaux and pgn_camp both read the reader's current position, so `pos` must be the
    // position being scored.
    Coup legaux[COUPS_MAX_POSITION];
    const int n = pgn_coups_legaux(pos, legaux, COUPS_MAX_POSITION);
    const int camp = pgn_camp();
    // Starting from 0 means an exchange that loses material never counts. The result is 0 when no
    // rook or queen can be taken, or when every such capture loses.
    int meilleure = 0;
    for (int i = 0; i < n; i++) {
        const int cible = pos.plateau[arrivee(legaux[i])];
        const bool adverse = camp == BLANC ? cible < 0 : cible > 0;
        if (!adverse || (std::abs(cible) != TOUR && std::abs(cible) != DAME)) continue;
        meilleure = std::max(meilleure, echange_statique(pos, depart(legaux[i]), arrivee(legaux[i]), camp));
    }
    return meilleure;
}

void position_initiale(PositionRecherche& pos, const PartieRevue& revue) {
    // A game with no FEN, or with a FEN the reader rejects, is reviewed from the standard or
    // Chess960 start.
    if (revue.fen.empty() || !pgn_position_fen(pos, revue.fen.c_str(), revue.echecs960))
        pgn_position_depart(pos, revue.echecs960);
}

// The search's line from position k in SAN, on the reader's position.
std::vector<std::string> ligne_en_san(PositionRecherche& pos, const PartieRevue& revue, int k,
                                      const std::vector<Coup>& pv) {
    // Replays the game's own first k plies, so the search's line is read from the position it was
    // found in. This overwrites `pos`.
    position_initiale(pos, revue);
    for (int i = 0; i < k; i++) pgn_joue(pos, revue.coups[i].coup);
    std::vector<std::string> ligne;
    // At most ten plies of the line are written.
    for (std::size_t i = 0; i < pv.size() && i < 10; i++) {
        char texte[8];
        // Each search move goes through coordinate text and is resolved against the reader's legal
        // moves, which gives the reader's own Coup. The line ends at the first move that does not
        // resolve.
        const Coup m = pgn_resout_coordonnees(pos, texte_coup(pv[i], texte));
        if (!m) break;
        ligne.push_back(pgn_san(pos, m));
        pgn_joue(pos, m);
    }
    return ligne;
}

// Centipawns for the side to move, as the sites bound them.
int cp_borne(const PositionRevue& p) {
    // A side with no move scores -BORNE_CP when mated and 0 when stalemated. Any mate score goes
    // to the bound with its sign, and other scores are clamped, so the losses derived from this
    // never exceed twice BORNE_CP.
    if (p.r.sans_coup) return p.r.mat ? -BORNE_CP : 0;
    if (p.r.mat) return p.r.valeur > 0 ? BORNE_CP : -BORNE_CP;
    return std::clamp(p.r.valeur, -BORNE_CP, BORNE_CP);
}

// Centipawns with mates far beyond any material, nearer mates larger: what a move gave up.
int cp_large(const PositionRevue& p) {
    // Mate in 3 for the side to move gives 5000-30 = 4970, and being mated in 3 (valeur -3) gives
    // -5000+30 = -4970. Being mated on the board gives -5000. A nearer mate therefore always
    // outweighs a farther one.
    if (p.r.sans_coup) return p.r.mat ? -5000 : 0;
    if (p.r.mat) return p.r.valeur > 0 ? 5000 - 10 * p.r.valeur : -5000 - 10 * p.r.valeur;
    return p.r.valeur;
}

// Control characters such as newlines and tabs become spaces, so a tag value cannot break the
// page's layout.
std::string echappe_html(const std::string& s) {
    std::string t;
    for (char c : s) {
        if (c == '<') t += "&lt;";
        else if (c == '>') t += "&gt;";
        else if (c == '&') t += "&amp;";
        else if (c == '"') t += "&quot;";
        else if (static_cast<unsigned char>(c) < 32) t += ' ';
        else t += c;
    }
    return t;
}

// Escapes quotes and backslashes for a PGN tag string and drops control characters.
std::string echappe_tag(const std::string& s) {
    std::string t;
    for (char c : s) {
        if (c == '"' || c == '\\') t += '\\';
        if (static_cast<unsigned char>(c) >= 32) t += c;
    }
    return t;
}

// Returns the first tag with this name. PGN writes an unknown roster value as "?", which is why
// that is the default; callers pass "" when they only test whether the tag is present.
std::string tag(const PartieRevue& revue, const char* nom, const char* defaut = "?") {
    for (const auto& [n, v] : revue.tags)
        if (n == nom) return v;
    return defaut;
}

// The move suffix shown on the page and in the SAN text; a move with no judgement gets none.
const char* symbole(Jugement j) {
    switch (j) {
    case Jugement::imprecision: return "?!";
    case Jugement::erreur: return "?";
    case Jugement::gaffe: return "??";
    default: return "";
    }
}

// The standard PGN NAGs for these judgements: $6 questionable, $2 poor, $4 very poor.
const char* nag(Jugement j) {
    switch (j) {
    case Jugement::imprecision: return "$6";
    case Jugement::erreur: return "$2";
    case Jugement::gaffe: return "$4";
    default: return "";
    }
}

const char* nom_jugement(Jugement j) {
    switch (j) {
    case Jugement::imprecision: return "Inaccuracy";
    case Jugement::erreur: return "Mistake";
    case Jugement::gaffe: return "Blunder";
    default: return "";
    }
}

// White's score of position i as PGN's [%eval] writes it: pawns, or #N / #-N.
std::string eval_pgn(const PartieRevue& revue, int i) {
    // The search scores from the side to move, so the score is negated when Black is to move. With
    // Black to move and valeur 150 this gives "-1.50"; Black mating in 2 gives "#-2". Positions
    // that were not searched, or that have no move, give "".
    const PositionRevue& p = revue.positions[i];
    if (!p.cherchee || p.r.sans_coup) return "";
    const int signe = revue.traits[i] == BLANC ? 1 : -1;
    char t[32];
    if (p.r.mat)
        std::snprintf(t, sizeof t, "#%d", signe * p.r.valeur);
    else
        std::snprintf(t, sizeof t, "%.2f", signe * p.r.valeur / 100.0);
    return t;
}

std::string numero_coup(const PartieRevue& revue, int k, bool force) {
    // Plies count from the first position's side: a game from a FEN may start with Black.
    const int decalage = revue.traits.empty() ? 0 : revue.traits[0];
    // The first side's code is the offset, 0 or 1. Numbering starts at 1 whatever move counter the
    // FEN holds.
    const int numero = (k + decalage) / 2 + 1;
    const bool blanc = revue.traits[k] == BLANC;
    if (blanc) return std::to_string(numero) + ". ";
    // A Black move is numbered "N... " only when forced, that is at the start, or after a comment
    // or variation has broken the flow.
    if (force) return std::to_string(numero) + "... ";
    return "";
}

// Words written as lines of at most 79 characters.
struct Enveloppe {
    std::string texte, ligne;
    void mot(const std::string& m) {
        if (!ligne.empty() && ligne.size() + 1 + m.size() > 79) {
            texte += ligne + "\n";
            ligne.clear();
        }
        if (!ligne.empty()) ligne += ' ';
        ligne += m;
    }
    void mots(const std::string& s) {
        std::size_t i = 0;
        while (i < s.size()) {
            const std::size_t j = s.find(' ', i);
            const std::string m = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
            if (!m.empty()) mot(m);
            if (j == std::string::npos) break;
            i = j + 1;
        }
    }
    std::string fin() { return texte + ligne + "\n"; }
};

std::string ligne_texte(const PartieRevue& revue, int k, const std::vector<std::string>& ligne) {
    std::string t;
    const int decalage = revue.traits[0];
    for (std::size_t i = 0; i < ligne.size(); i++) {
        const int pli = k + static_cast<int>(i);
        // Parity of ply plus offset gives the side, as in numero_coup. With k=5 and White first,
        // the line starts with "3... " and then numbers only White's plies: "3... Nf6 4. d4".
        const bool blanc = (pli + decalage) % 2 == 0;
        const int numero = (pli + decalage) / 2 + 1;
        if (blanc) t += std::to_string(numero) + ". ";
        else if (i == 0) t += std::to_string(numero) + "... ";
        t += ligne[i];
        if (i + 1 < ligne.size()) t += ' ';
    }
    return t;
}

std::string bilan_texte(const PartieRevue& revue) {
    // snprintf cuts the summary to what fits in 512 bytes.
    char t[512];
    const BilanCamp& b = revue.camps[BLANC];
    const BilanCamp& n = revue.camps[NOIR];
    std::snprintf(t, sizeof t,
                  "Accuracy: White %.1f%%, Black %.1f%%. Average centipawn loss: White %.0f, Black %.0f. "
                  "White: %d inaccuracies, %d mistakes, %d blunders. Black: %d inaccuracies, %d mistakes, %d "
                  "blunders.",
                  b.precision, n.precision, b.perte_moyenne_cp, n.perte_moyenne_cp, b.imprecisions, b.erreurs,
                  b.gaffes, n.imprecisions, n.erreurs, n.gaffes);
    return t;
}

}  // namespace

double pourcentage_gain_formule(int cp) {
    // Maps a clamped score to a win percentage on a logistic curve. 0 cp gives 50, and 100 cp
    // gives about 59.1; the result tends to 0 or 100 toward the bounds.
    const double c = std::clamp(cp, -BORNE_CP, BORNE_CP);
    return 50 + 50 * (2 / (1 + std::exp(-0.00368208 * c)) - 1);
}

double precision_coup(double perte_pourcent) {
    // A loss of 0 gives about 99.9999 and a loss of 10 gives about 63.6. A negative loss is read
    // as 0, and large losses fall below 0 and are clamped to it.
    const double p = 103.1668 * std::exp(-0.04354 * std::max(0.0, perte_pourcent)) - 3.1669;
    return std::clamp(p, 0.0, 100.0);
}

int esperance_position(const PartieRevue& revue, int i) {
    const PositionRevue& p = revue.positions[i];
    // Expected score in thousandths for the side to move: 0 when mated on the board, 500 for
    // stalemate, and otherwise taken from the win/draw/loss estimate of the mate distance or of
    // the score and material.
    if (p.r.sans_coup) return p.r.mat ? 0 : 500;
    const Wdl w = p.r.mat ? wdl_du_mat(p.r.valeur) : wdl_du_score(p.r.valeur, p.materiel);
    return esperance_wdl(w);
}

int esperance_blanc(const PartieRevue& revue, int i) {
    const int e = esperance_position(revue, i);
    // Flips the expected score to White's view when Black is to move, for the graph.
    return revue.traits[i] == BLANC ? e : 1000 - e;
}

void prepare_revue(PositionRecherche& pos, const PartiePgn& p, int numero, int plis_max, PartieRevue& revue) {
    // Starts from an empty review, so nothing is left from an earlier game.
    revue = PartieRevue{};
    revue.numero = numero;
    revue.tags = p.tags;
    if (!p.depart_standard) revue.fen = p.fen;
    revue.echecs960 = p.echecs960;
    position_initiale(pos, revue);
    const int n = std::min<int>(static_cast<int>(p.coups.size()), plis_max);
    bool livre = true;
    // For each ply up to plis_max, the position before the move is stored: its placement, side to
    // move, material and offered capture. Its SAN must be taken before pgn_joue plays the move.
    for (int i = 0; i < n; i++) {
        revue.placements.push_back(placement(pos));
        revue.traits.push_back(pgn_camp());
        PositionRevue pr;
        pr.materiel = materiel(pos);
        pr.prise_offerte = prise_offerte(pos);
        revue.positions.push_back(pr);
        CoupRevu c;
        c.coup = p.coups[i];
        c.san = pgn_san(pos, c.coup);
        // Once a position is out of the book, every later move is out too. Games from a FEN never
        // count as book.
        livre = livre && revue.fen.empty() && position_du_livre(p.cles[i]);
        c.livre = livre;
        revue.coups.push_back(c);
        pgn_joue(pos, c.coup);
    }
    // The position after the last reviewed ply is stored as well, so positions, placements and
    // traits all hold one entry more than coups.
    revue.placements.push_back(placement(pos));
    revue.traits.push_back(pgn_camp());
    PositionRevue derniere;
    derniere.materiel = materiel(pos);
    derniere.prise_offerte = prise_offerte(pos);
    revue.positions.push_back(derniere);

    // An unreadable game keeps the reader's error as the reason the review stops. A game longer
    // than plis_max keeps a note saying where it was cut.
    if (!p.lisible) {
        revue.arret = p.erreur;
    } else if (static_cast<int>(p.coups.size()) > plis_max) {
        revue.arret = "the review stops after ply " + std::to_string(plis_max) + " of " +
                      std::to_string(p.demi_coups) + ", the longest game it reviews";
    }
    // A result is written only when the whole game was reviewed.
    if (revue.arret.empty()) {
        revue.resultat = p.resultat == GAIN_BLANC    ? "1-0"
                         : p.resultat == GAIN_NOIR   ? "0-1"
                         : p.resultat == PARTIE_NULLE ? "1/2-1/2"
                                                      : "*";
    }
}

void juge_revue(PositionRecherche& pos, PartieRevue& revue) {
    double somme[2] = {0, 0}, inverses[2] = {0, 0}, pertes[2] = {0, 0};
    int nombre[2] = {0, 0};
    revue.camps[0] = revue.camps[1] = BilanCamp{};
    for (std::size_t k = 0; k < revue.coups.size(); k++) {
        CoupRevu& c = revue.coups[k];
        const PositionRevue& avant = revue.positions[k];
        const PositionRevue& apres = revue.positions[k + 1];
        // A move is judged only when the positions on both sides of it were searched.
        if (!avant.cherchee || !apres.cherchee) continue;
        const int camp = revue.traits[k];
        c.meilleur = avant.r.pv.empty() ? 0 : avant.r.pv[0];
        const bool meilleur_joue = c.meilleur && meme_coup(c.meilleur, c.coup);
        if (!meilleur_joue) {
            // The mover's expectation after the move is 1000 minus the opponent's. For example,
            // 600 before and an opponent at 550 after (the mover at 450) gives a loss of 150. A
            // gain counts as 0.
            c.perte_esperance = std::max(0, esperance_position(revue, k) - (1000 - esperance_position(revue, k + 1)));
            // The score after the move is the opponent's, so adding the two gives the loss: +100
            // before and +50 for the opponent after (the mover at -50) costs 150 cp.
            c.perte_cp = std::max(0, cp_borne(avant) + cp_borne(apres));
            const double perte_gain =
                pourcentage_gain_formule(cp_borne(avant)) - pourcentage_gain_formule(-cp_borne(apres));
            c.precision = precision_coup(perte_gain);
        } else {
            c.perte_esperance = 0;
            c.perte_cp = 0;
            c.precision = 100;
        }
        // Book moves keep their accuracy figures, but they get no judgement and are left out of
        // the side's totals.
        if (c.livre) continue;
        const int perte_large = std::max(0, cp_large(avant) + cp_large(apres));
        // A mate let go while the game stays won is judged by how won it stays, as the
        // sites do. A piece given away counts from a score that is not a mate: a walk
        // into mate is one too, even from a game already lost, where the win chances
        // have little left to lose. So is a queen or rook left to a winning capture, once
        // the search agrees the move cost something.
        const bool mat_avant = avant.r.mat && avant.r.valeur > 0;
        // True when the opponent is still being mated, or when the move mated or stalemated on the
        // board.
        const bool mat_apres = apres.r.mat && (apres.r.sans_coup || apres.r.valeur < 0);
        const bool score_avant = !avant.r.mat;
        const bool piece_offerte = apres.prise_offerte > 0 && perte_large >= PERTE_CP_PIECE_OFFERTE;
        // The mover had a mate and gave it up. What is left is judged by the mover's remaining
        // score: 1000 or more is an inaccuracy, 700 to 999 a mistake, and less a blunder. With
        // -800 for the opponent after the move the mover keeps 800, which is a mistake.
        if (!meilleur_joue && mat_avant && !mat_apres) {
            const int reste = -cp_large(apres);
            c.jugement = reste >= 1000 ? Jugement::imprecision : reste >= 700 ? Jugement::erreur : Jugement::gaffe;
        } else if (!meilleur_joue) {
            // From a non-mate score, a walk into mate makes perte_large huge and is called a
            // blunder even when the expectation barely moves.
            if (c.perte_esperance >= SEUIL_GAFFE ||
                (score_avant && (perte_large >= PERTE_CP_GAFFE || piece_offerte)))
                c.jugement = Jugement::gaffe;
            else if (c.perte_esperance >= SEUIL_ERREUR)
                c.jugement = Jugement::erreur;
            else if (c.perte_esperance >= SEUIL_IMPRECISION)
                c.jugement = Jugement::imprecision;
        }
        // The better line is built only for judged moves. Building it replays the game in `pos`.
        if (c.jugement != Jugement::aucun) {
            c.ligne_san = ligne_en_san(pos, revue, static_cast<int>(k), avant.r.pv);
            if (!c.ligne_san.empty()) c.meilleur_san = c.ligne_san[0];
        }
        BilanCamp& b = revue.camps[camp];
        b.coups_juges++;
        if (c.jugement == Jugement::imprecision) b.imprecisions++;
        if (c.jugement == Jugement::erreur) b.erreurs++;
        if (c.jugement == Jugement::gaffe) b.gaffes++;
        somme[camp] += c.precision;
        // Each accuracy is floored at 1, so the sum of inverses never divides by zero.
        inverses[camp] += 1 / std::max(c.precision, 1.0);
        pertes[camp] += c.perte_cp;
        nombre[camp]++;
    }
    for (int camp = 0; camp < 2; camp++) {
        // A side with no judged move keeps the zero summary set above.
        if (!nombre[camp]) continue;
        // The mean of the arithmetic and the harmonic means: a few bad moves weigh more
        // than in a plain average, as the sites' game accuracy does.
        const double moyenne = somme[camp] / nombre[camp];
        const double harmonique = nombre[camp] / inverses[camp];
        // With move accuracies of 100 and 20, the mean is 60 and the harmonic mean is
        // 2/(0.01+0.05) = 33.3, so the game accuracy is 46.7.
        revue.camps[camp].precision = (moyenne + harmonique) / 2;
        revue.camps[camp].perte_moyenne_cp = pertes[camp] / nombre[camp];
    }
}

std::string pgn_annote(const PartieRevue& revue) {
    std::string t;
    // The seven roster tags are written first, in PGN's order, with "?" for any that are missing.
    // Result comes from the review rather than from the game's own tag.
    static const char* const roster[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
    for (const char* nom : roster) {
        const std::string v = !std::strcmp(nom, "Result") ? revue.resultat : tag(revue, nom);
        t += std::string("[") + nom + " \"" + echappe_tag(v) + "\"]\n";
    }
    for (const auto& [n, v] : revue.tags) {
        // Roster tags and Annotator are skipped here: the roster has already been written, and
        // Annotator is always written last. Tags with an empty name are dropped.
        bool dans_roster = n == "Annotator";
        for (const char* nom : roster) dans_roster = dans_roster || n == nom;
        if (!dans_roster && !n.empty()) t += "[" + n + " \"" + echappe_tag(v) + "\"]\n";
    }
    // A reader needs these to replay the moves: a Chess960 game found by its FEN alone
    // says so, and a FEN always comes with its SetUp.
    if (revue.echecs960 && tag(revue, "Variant", "").empty()) t += "[Variant \"Chess960\"]\n";
    if (!revue.fen.empty() && tag(revue, "SetUp", "").empty()) t += "[SetUp \"1\"]\n";
    if (!revue.fen.empty() && tag(revue, "FEN", "").empty()) t += "[FEN \"" + echappe_tag(revue.fen) + "\"]\n";
    t += "[Annotator \"Talvor\"]\n\n";
    Enveloppe e;
    e.mots("{ " + bilan_texte(revue) + " }");
    // The first move is always numbered, since the summary comment comes before it.
    bool numero_force = true;
    for (std::size_t k = 0; k < revue.coups.size(); k++) {
        const CoupRevu& c = revue.coups[k];
        e.mot(numero_coup(revue, static_cast<int>(k), numero_force) + c.san);
        numero_force = false;
        if (c.jugement != Jugement::aucun) e.mot(nag(c.jugement));
        std::string commentaire;
        if (c.livre) commentaire = "Book.";
        // The comment carries the score of the position after the move.
        const std::string ev = eval_pgn(revue, static_cast<int>(k) + 1);
        if (!ev.empty()) commentaire += (commentaire.empty() ? "" : " ") + std::string("[%eval ") + ev + "]";
        if (c.jugement != Jugement::aucun && !c.meilleur_san.empty())
            commentaire += std::string(" ") + nom_jugement(c.jugement) + ". " + c.meilleur_san + " was best.";
        if (!commentaire.empty()) {
            e.mots("{ " + commentaire + " }");
            // After a comment or a variation, the next Black move must carry its number again.
            numero_force = true;
        }
        if (c.jugement != Jugement::aucun && !c.ligne_san.empty()) {
            e.mots("( " + ligne_texte(revue, static_cast<int>(k), c.ligne_san) + " )");
            numero_force = true;
        }
    }
    // The note on why the review stopped comes before the result token, which PGN needs last.
    if (!revue.arret.empty()) e.mots("{ The review stops here: " + revue.arret + " }");
    e.mot(revue.resultat);
    // A blank line after the movetext separates this game from the next one in the same file.
    return t + e.fin() + "\n";
}

namespace {

const char* glyphe(char p) {
    // One glyph per piece letter with case ignored, so both colours share a glyph and the CSS
    // classes pb and pn colour it. Any other letter gets the last glyph.
    switch (std::tolower(static_cast<unsigned char>(p))) {
    case 'k': return "&#9818;";
    case 'q': return "&#9819;";
    case 'r': return "&#9820;";
    case 'b': return "&#9821;";
    case 'n': return "&#9822;";
    default: return "&#9823;";
    }
}

// A board diagram, White below, with the played move (red) and the better one (green).
std::string diagramme(const std::string& placement, Coup joue, Coup meilleur, int numero) {
    std::string t;
    char b[512];
    // The arrowhead marker ids carry `numero`, so diagrams on the same page do not share ids.
    std::snprintf(b, sizeof b,
                  "<svg class=\"diagramme\" viewBox=\"0 0 360 360\" role=\"img\" aria-label=\"board\">"
                  "<defs><marker id=\"pj%d\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"3\" "
                  "markerHeight=\"3\" orient=\"auto\"><path d=\"M0,0L10,5L0,10z\" fill=\"#c0392b\"/></marker>"
                  "<marker id=\"pm%d\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"3\" "
                  "markerHeight=\"3\" orient=\"auto\"><path d=\"M0,0L10,5L0,10z\" fill=\"#1e8449\"/></marker></defs>",
                  numero, numero);
    t += b;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) {
            // Each square is 45 units, and rank r is drawn at y=(7-r)*45, so rank 1 is at the
            // bottom. Square (0,0) gets class cf.
            std::snprintf(b, sizeof b, "<rect x=\"%d\" y=\"%d\" width=\"45\" height=\"45\" class=\"%s\"/>", c * 45,
                          (7 - r) * 45, (r + c) % 2 ? "cl" : "cf");
            t += b;
        }
    int r = 7, c = 0;
    // Walks the placement field the same way it was built: '/' moves down a rank, a digit skips
    // that many files, and each letter draws a piece centred on its square.
    for (char p : placement) {
        if (p == '/') {
            r--;
            c = 0;
        } else if (p >= '1' && p <= '8') {
            c += p - '0';
        } else {
            const bool blanc = std::isupper(static_cast<unsigned char>(p));
            std::snprintf(b, sizeof b, "<text x=\"%d\" y=\"%d\" class=\"%s\">%s</text>", c * 45 + 22,
                          (7 - r) * 45 + 38, blanc ? "pb" : "pn", glyphe(p));
            t += b;
            c++;
        }
    }
    auto fleche = [&](Coup m, const char* classe, const char* marque) {
        // A null move draws no arrow; arrows run from the centre of one square to the centre of
        // another.
        if (!m) return;
        const int x1 = colonne(depart(m)) * 45 + 22, y1 = (7 - rangee(depart(m))) * 45 + 22;
        const int x2 = colonne(arrivee(m)) * 45 + 22, y2 = (7 - rangee(arrivee(m))) * 45 + 22;
        std::snprintf(b, sizeof b,
                      "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" class=\"%s\" marker-end=\"url(#%s%d)\"/>", x1,
                      y1, x2, y2, classe, marque, numero);
        t += b;
    };
    fleche(joue, "fj", "pj");
    // The better move is drawn only when it exists and differs from the move played.
    if (meilleur && !meme_coup(meilleur, joue)) fleche(meilleur, "fm", "pm");
    return t + "</svg>";
}

const char* STYLE_PAGE = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;padding:1em;max-width:60em;color:#222;line-height:1.4}
h1{font-size:1.4em;margin:.2em 0}
.sous{color:#555;margin:0 0 1em}
table.bilan{border-collapse:collapse;margin:1em 0}
table.bilan td,table.bilan th{border:1px solid #ccc;padding:.3em .6em;text-align:right}
table.bilan th:first-child{text-align:left}
svg.graphe{width:100%;height:auto;border:1px solid #ccc;background:#fafafa}
svg.graphe .zone{fill:#ddd}
svg.graphe .courbe{fill:none;stroke:#333;stroke-width:1.5}
svg.graphe .milieu{stroke:#999;stroke-dasharray:4 4}
svg.graphe circle{fill:#333}
svg.graphe circle.j1{fill:#e6b800}
svg.graphe circle.j2{fill:#e67e22}
svg.graphe circle.j3{fill:#c0392b}
.fautes{display:flex;flex-wrap:wrap;gap:1em}
figure{margin:0;flex:1 1 16em;max-width:22em;break-inside:avoid;page-break-inside:avoid}
figcaption{font-size:.9em}
svg.diagramme{width:100%;height:auto}
svg.diagramme .cl{fill:#f0d9b5}
svg.diagramme .cf{fill:#b58863}
svg.diagramme text{font-size:38px;text-anchor:middle}
svg.diagramme .pb{fill:#fff;stroke:#000;stroke-width:1}
svg.diagramme .pn{fill:#000}
svg.diagramme line{stroke-width:7;opacity:.75}
svg.diagramme .fj{stroke:#c0392b}
svg.diagramme .fm{stroke:#1e8449}
ul.coups{columns:2 14em;padding-left:0;list-style:none}
ul.coups li{break-inside:avoid}
.j1{color:#9a7b00}.j2{color:#c0580b}.j3{color:#c0392b;font-weight:bold}
.ev{color:#777;font-size:.85em}
.livre{color:#777;font-style:italic}
.mieux{display:block;font-size:.85em;color:#1e8449}
a{color:inherit}
@media print{body{max-width:none;padding:0;font-size:10pt}svg.graphe{background:none}a{text-decoration:none}
h2{break-after:avoid;page-break-after:avoid}.fautes figure{max-width:14em}}
)";

int classe_jugement(Jugement j) {
    // 0 for no judgement and 1 to 3 for inaccuracy to blunder. The number names the CSS classes j1
    // to j3 and chooses the graph dot's size.
    return j == Jugement::imprecision ? 1 : j == Jugement::erreur ? 2 : j == Jugement::gaffe ? 3 : 0;
}

}  // namespace

std::string page_html(const PartieRevue& revue, const std::string& effort) {
    std::string t;
    char b[1024];
    const std::string blanc = echappe_html(tag(revue, "White")), noir = echappe_html(tag(revue, "Black"));
    t += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         blanc + " - " + noir + " " + revue.resultat + "</title>\n<style>" + STYLE_PAGE + "</style></head><body>\n";
    t += "<h1>" + blanc + " &ndash; " + noir + " <span>" + revue.resultat + "</span></h1>\n";
    t += "<p class=\"sous\">" + echappe_html(tag(revue, "Event", "")) + " " + echappe_html(tag(revue, "Date", "")) +
         " &middot; game " + std::to_string(revue.numero) + " &middot; reviewed by Talvor (" + echappe_html(effort) +
         ")</p>\n";
    if (!revue.arret.empty()) t += "<p><strong>The review stops early:</strong> " + echappe_html(revue.arret) + "</p>\n";

    t += "<table class=\"bilan\"><tr><th></th><th>Accuracy</th><th title=\"average centipawn loss\">ACPL</th>"
         "<th title=\"inaccuracies\">?!</th><th title=\"mistakes\">?</th><th title=\"blunders\">?\?</th></tr>\n";
    for (int camp = 0; camp < 2; camp++) {
        const BilanCamp& c = revue.camps[camp];
        std::snprintf(b, sizeof b, "<tr><th>%s</th><td>%.1f%%</td><td>%.0f</td><td>%d</td><td>%d</td><td>%d</td></tr>\n",
                      camp == BLANC ? blanc.c_str() : noir.c_str(), c.precision, c.perte_moyenne_cp, c.imprecisions,
                      c.erreurs, c.gaffes);
        t += b;
    }
    t += "</table>\n";

    // The graph: White's expected score after each ply.
    const int n = static_cast<int>(revue.coups.size());
    // Plies spread across 780 units from x=10. The max keeps an empty game from dividing by zero.
    const double pas = 780.0 / std::max(1, n);
    auto x_de = [&](int i) { return 10 + i * pas; };
    // An expected score of 1000 maps to the top (y=10) and 0 to the bottom (y=210); 750 gives
    // y=60, and 500 falls on the dashed midline at y=110.
    auto y_de = [&](int e) { return 10 + (1000 - e) * 200.0 / 1000; };
    t += "<h2>Evaluation</h2>\n<svg class=\"graphe\" viewBox=\"0 0 800 220\" role=\"img\" "
         "aria-label=\"White's winning chances over the game\">\n";
    std::string points;
    for (int i = 0; i <= n; i++) {
        // Unsearched positions are skipped, so the curve joins its searched neighbours.
        if (!revue.positions[i].cherchee) continue;
        std::snprintf(b, sizeof b, "%.1f,%.1f ", x_de(i), y_de(esperance_blanc(revue, i)));
        points += b;
    }
    // The light polygon fills White's share under the curve, over a dark rectangle that stands for
    // Black's share.
    std::snprintf(b, sizeof b, "<rect x=\"10\" y=\"10\" width=\"780\" height=\"200\" fill=\"#555\"/>"
                               "<polygon class=\"zone\" points=\"10,210 %s%.1f,210\"/>\n",
                  points.c_str(), x_de(n));
    t += b;
    t += "<line class=\"milieu\" x1=\"10\" y1=\"110\" x2=\"790\" y2=\"110\"/>\n";
    t += "<polyline class=\"courbe\" points=\"" + points + "\"/>\n";
    for (int k = 0; k < n; k++) {
        // Each dot links to its move in the list (id m<k>); judged moves get larger, coloured
        // dots.
        if (!revue.positions[k + 1].cherchee) continue;
        const CoupRevu& c = revue.coups[k];
        const int j = classe_jugement(c.jugement);
        std::snprintf(b, sizeof b, "<a href=\"#m%d\"><circle cx=\"%.1f\" cy=\"%.1f\" r=\"%d\"%s><title>%s%s%s (%s)</title></circle></a>\n",
                      k, x_de(k + 1), y_de(esperance_blanc(revue, k + 1)), j ? 6 : 2,
                      j ? (" class=\"j" + std::to_string(j) + "\"").c_str() : "",
                      numero_coup(revue, k, true).c_str(), echappe_html(c.san).c_str(), symbole(c.jugement),
                      eval_pgn(revue, k + 1).c_str());
        t += b;
    }
    t += "</svg>\n";

    // A diagram at each mistake and blunder.
    t += "<h2>Mistakes</h2>\n<div class=\"fautes\">\n";
    int diagrammes = 0;
    for (int k = 0; k < n; k++) {
        const CoupRevu& c = revue.coups[k];
        // Only mistakes and blunders get a diagram, and each is drawn from the placement before
        // the move. The list below links only these to their diagram (j of 2 or more), so every id
        // d<k> it links to exists.
        if (c.jugement != Jugement::erreur && c.jugement != Jugement::gaffe) continue;
        diagrammes++;
        t += "<figure id=\"d" + std::to_string(k) + "\">" + diagramme(revue.placements[k], c.coup, c.meilleur, k);
        t += "<figcaption><a href=\"#m" + std::to_string(k) + "\">" + numero_coup(revue, k, true) +
             echappe_html(c.san) + symbole(c.jugement) + "</a> " + nom_jugement(c.jugement);
        if (!c.ligne_san.empty())
            t += "; better: " + echappe_html(ligne_texte(revue, k, c.ligne_san));
        t += "</figcaption></figure>\n";
    }
    if (!diagrammes) t += "<p>No mistakes.</p>\n";
    t += "</div>\n";

    t += "<h2>Moves</h2>\n<ul class=\"coups\">\n";
    for (int k = 0; k < n; k++) {
        const CoupRevu& c = revue.coups[k];
        const int j = classe_jugement(c.jugement);
        // Each move's list item gets id m<k>, which the graph's dots and the diagram captions link
        // to.
        t += "<li id=\"m" + std::to_string(k) + "\"" + (j ? " class=\"j" + std::to_string(j) + "\"" : "") + ">";
        t += numero_coup(revue, k, true) + echappe_html(c.san) + symbole(c.jugement);
        const std::string ev = eval_pgn(revue, k + 1);
        if (!ev.empty()) t += " <span class=\"ev\">" + ev + "</span>";
        if (c.livre) t += " <span class=\"livre\">book</span>";
        if (j) {
            t += "<span class=\"mieux\">";
            if (j >= 2) t += "<a href=\"#d" + std::to_string(k) + "\">diagram</a> ";
            if (!c.ligne_san.empty()) t += "better: " + echappe_html(ligne_texte(revue, k, c.ligne_san));
            t += "</span>";
        }
        t += "</li>\n";
    }
    // The summary sentence closes the page.
    t += "</ul>\n<p>" + echappe_html(bilan_texte(revue)) + "</p>\n</body></html>\n";
    return t;
}
