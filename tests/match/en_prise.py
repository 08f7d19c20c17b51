#!/usr/bin/env python3
"""Queens and rooks left en prise, against the review's judgements.

Reads the annotated PGN written by `talvor-tools analyse` and finds every move after
which the opponent can win the mover's queen or rook: a legal capture of it whose
static exchange gains material, while Stockfish (depth 12 by default) says the move
cost the mover at least 300 cp. Each such move is listed with the review's judgement;
all of them should be blunders (??). It also lists each game's accuracies and says
whether the stronger side (the player named --strong, Talvor at full strength by
default) had the higher one.

Example:
  talvor-tools analyse games.pgn --movetime 150 --out revue
  en_prise.py revue/all.pgn --strong Talvor

Exit status 0 when every such move is a blunder, 1 otherwise."""
import argparse
import re
import subprocess
import sys

VALEURS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 100}
SAUTS_CAVALIER = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
DIAGONALES = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
DROITES = [(1, 0), (-1, 0), (0, 1), (0, -1)]


def plateau_fen(fen):
    """{(file, rank): 'P'/'p'...} from a FEN's placement, and the side to move."""
    champs = fen.split()
    cases = {}
    for r, ligne in enumerate(champs[0].split("/")):
        c = 0
        for x in ligne:
            if x.isdigit():
                c += int(x)
            else:
                cases[(c, 7 - r)] = x
                c += 1
    return cases, champs[1]


def couleur(piece):
    return "w" if piece.isupper() else "b"


def attaquants(cases, cible, camp):
    """Squares of the pieces of `camp` that attack `cible` on this board."""
    tc, tr = cible
    r = []
    sens = 1 if camp == "w" else -1
    for dc in (-1, 1):
        p = cases.get((tc + dc, tr - sens))
        if p and couleur(p) == camp and p.lower() == "p":
            r.append((tc + dc, tr - sens))
    for dc, dr in SAUTS_CAVALIER:
        p = cases.get((tc + dc, tr + dr))
        if p and couleur(p) == camp and p.lower() == "n":
            r.append((tc + dc, tr + dr))
    for dc in (-1, 0, 1):
        for dr in (-1, 0, 1):
            p = cases.get((tc + dc, tr + dr))
            if (dc or dr) and p and couleur(p) == camp and p.lower() == "k":
                r.append((tc + dc, tr + dr))
    for directions, types in ((DIAGONALES, "bq"), (DROITES, "rq")):
        for dc, dr in directions:
            c, rr = tc + dc, tr + dr
            while 0 <= c < 8 and 0 <= rr < 8:
                p = cases.get((c, rr))
                if p:
                    if couleur(p) == camp and p.lower() in types:
                        r.append((c, rr))
                    break
                c, rr = c + dc, rr + dr
    return r


def echange(cases, de, cible):
    """Static exchange of the capture de x cible: the material the capturer gains when
    each side goes on recapturing with its least valuable piece while it pays."""
    cases = dict(cases)
    gains = [VALEURS[cases[cible].lower()]]
    sur_case = cases.pop(de)
    cases[cible] = sur_case
    camp = "b" if couleur(sur_case) == "w" else "w"
    while True:
        a = attaquants(cases, cible, camp)
        if not a:
            break
        de = min(a, key=lambda s: VALEURS[cases[s].lower()])
        gains.append(VALEURS[cases[cible].lower()] - gains[-1])
        cases[cible] = cases.pop(de)
        camp = "b" if camp == "w" else "w"
    for i in range(len(gains) - 1, 0, -1):
        gains[i - 1] = -max(-gains[i - 1], gains[i])
    return gains[0]


def case_texte(s):
    return "abcdefgh"[s[0]] + str(s[1] + 1)


class Stockfish:
    def __init__(self, chemin, profondeur):
        self.p = subprocess.Popen([chemin], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.profondeur = profondeur
        self.envoie("uci")
        self.attend("uciok")

    def envoie(self, ligne):
        self.p.stdin.write(ligne + "\n")

    def attend(self, debut):
        lignes = []
        while True:
            l = self.p.stdout.readline()
            if not l:
                raise RuntimeError("stockfish ended")
            lignes.append(l.rstrip("\n"))
            if l.startswith(debut):
                return lignes

    def position(self, fen, coups):
        self.envoie(f"position fen {fen} moves {' '.join(coups)}" if coups else f"position fen {fen}")

    def fen_et_legaux(self, fen, coups):
        self.position(fen, coups)
        self.envoie("d")
        lignes = self.attend("Checkers")
        f = next(l for l in lignes if l.startswith("Fen: "))[5:]
        self.envoie("go perft 1")
        legaux = [l.split(":")[0] for l in self.attend("Nodes searched") if re.match(r"^[a-h][1-8][a-h][1-8]", l)]
        return f, legaux

    def score(self, fen, coups):
        """Centipawns for the side to move (mates as +-10000)."""
        self.position(fen, coups)
        self.envoie(f"go depth {self.profondeur}")
        s = 0
        for l in self.attend("bestmove"):
            m = re.search(r"score (cp|mate) (-?\d+)", l)
            if m:
                v = int(m.group(2))
                s = v if m.group(1) == "cp" else (10000 if v > 0 else -10000)
        return s

    def nouvelle_partie(self):
        self.envoie("ucinewgame")
        self.envoie("isready")
        self.attend("readyok")


DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def lit_parties(chemin, pgn_extract):
    """Each game of the annotated PGN: tags, header comment, its main-line NAGs per ply,
    and its moves in coordinates (from pgn-extract)."""
    texte = open(chemin, encoding="utf-8").read()
    parties = []
    for bloc in re.split(r"\n(?=\[Event )", texte):
        if not bloc.strip():
            continue
        entete_tags, _, corps = bloc.strip().partition("\n\n")
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', entete_tags, re.M))
        entete = re.match(r"\s*\{([^}]*)\}", corps)
        # The main line: comments and variations out, then moves and their NAGs.
        sans_com = re.sub(r"\{[^}]*\}", " ", corps)
        while True:
            s2 = re.sub(r"\([^()]*\)", " ", sans_com)
            if s2 == sans_com:
                break
            sans_com = s2
        nags, san = [], []
        for mot in sans_com.split():
            if re.match(r"^\d+\.+$", mot) or mot in ("1-0", "0-1", "1/2-1/2", "*"):
                continue
            if mot.startswith("$"):
                nags[-1] = mot
            else:
                san.append(mot)
                nags.append("")
        parties.append({"tags": tags, "entete": " ".join(entete.group(1).split()) if entete else "",
                        "san": san, "nags": nags})
    p = subprocess.run([pgn_extract, "-s", "-V", "-C", "-N", "-Wuci", chemin], capture_output=True, text=True)
    lignes = [b for b in re.split(r"\n\s*\n", p.stdout) if b.strip() and not b.lstrip().startswith("[")]
    if len(lignes) != len(parties):
        raise SystemExit(f"pgn-extract read {len(lignes)} games, the file has {len(parties)}")
    for partie, ligne in zip(parties, lignes):
        partie["coups"] = [m.lower() for m in ligne.split() if m not in ("1-0", "0-1", "1/2-1/2", "*")]
        if len(partie["coups"]) != len(partie["san"]):
            raise SystemExit(f"game {partie['tags'].get('Round')}: {len(partie['coups'])} moves, "
                             f"{len(partie['san'])} SAN")
    return parties


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("pgn", nargs="+", help="annotated PGN files (all.pgn of talvor-tools analyse)")
    a.add_argument("--strong", default="Talvor", help="name of the stronger player")
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    a.add_argument("--depth", type=int, default=12)
    a.add_argument("--loss", type=int, default=300, help="cp the move must lose by Stockfish")
    args = a.parse_args()
    sf = Stockfish(args.stockfish, args.depth)
    manques = 0
    for chemin in args.pgn:
        print(f"== {chemin}")
        print("game | ply | move | piece left | SEE | Stockfish before -> after (mover) | review")
        plus_fort = 0
        parties = lit_parties(chemin, args.pgn_extract)
        precisions = []
        for g, partie in enumerate(parties, 1):
            fen = partie["tags"].get("FEN", DEPART)
            sf.nouvelle_partie()
            m = re.search(r"Accuracy: White ([\d.]+)%, Black ([\d.]+)%", partie["entete"])
            blanc, noir = partie["tags"].get("White", ""), partie["tags"].get("Black", "")
            if m:
                pb, pn = float(m.group(1)), float(m.group(2))
                fort_blanc = blanc == args.strong
                fort, faible = (pb, pn) if fort_blanc else (pn, pb)
                plus_fort += fort > faible
                precisions.append((g, "White" if fort_blanc else "Black", fort, faible, partie["tags"].get("Result")))
            coups = partie["coups"]
            for k in range(len(coups)):
                apres, legaux = sf.fen_et_legaux(fen, coups[:k + 1])
                cases, trait = plateau_fen(apres)
                mover = "b" if trait == "w" else "w"
                pire = None
                for cible, piece in cases.items():
                    if couleur(piece) != mover or piece.lower() not in "qr":
                        continue
                    for de in attaquants(cases, cible, trait):
                        texte = case_texte(de) + case_texte(cible)
                        if not any(l.startswith(texte) for l in legaux):
                            continue
                        see = echange(cases, de, cible)
                        if see > 0 and (pire is None or see > pire[1]):
                            pire = (piece, see, texte)
                if not pire:
                    continue
                avant = sf.score(fen, coups[:k])
                apres_score = -sf.score(fen, coups[:k + 1])
                if avant - apres_score < args.loss:
                    continue
                nag = partie["nags"][k]
                jugement = {"$4": "??", "$2": "?", "$6": "?!"}.get(nag, "-")
                numero = f"{k // 2 + 1}{'.' if k % 2 == 0 else '...'} {partie['san'][k]}"
                print(f"{g} | {k + 1} | {numero} | {pire[0]} ({pire[2]}) | +{pire[1]} | "
                      f"{avant} -> {apres_score} | {jugement}")
                if jugement != "??":
                    manques += 1
        print()
        print("game | stronger side | its accuracy | the other's | result")
        for g, camp, fort, faible, resultat in precisions:
            print(f"{g} | {camp} | {fort} | {faible} | {resultat}{'' if fort > faible else '  <- not higher'}")
        print(f"stronger side's accuracy higher in {plus_fort} of {len(parties)} games\n")
    sf.envoie("quit")
    print(f"moves that qualify and are not ??: {manques}")
    return 1 if manques else 0


if __name__ == "__main__":
    sys.exit(main())
