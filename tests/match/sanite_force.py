#!/usr/bin/env python3
"""Sanity of a weak level (UCI_LimitStrength, UCI_Elo): does it still see a mate in one,
and does it leave its queen hanging?

1. The mates in one of the shared mate suite (../shared/testdata/mates.epd, "dm 1"):
   the share of searches that play a mating move.
2. Positions where one move hangs the queen, built from the tactics suite and the
   openings: a queen move to a square where the opponent can take her, which Stockfish
   (full strength, --depth) scores at least --loss centipawns below its best move. How
   often the level plays that move.

Each position is searched --repeats times (the level draws its move at random) with a
10 s + 0.1 s clock, as in a game. --save FILE writes the queen positions found (FEN and
move), --positions FILE reads them back instead of searching for them again.

Example, from the repository root after building:
  tests/match/sanite_force.py --elo 1350 --repeats 10 --save /tmp/dames.txt
"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ab import lit_ouvertures  # noqa: E402
from match import Arbitre, Moteur  # noqa: E402

RACINE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DONNEES = os.path.join(RACINE, "..", "shared", "testdata")


def case(nom):
    return (ord(nom[0]) - ord("a")) + 8 * (int(nom[1]) - 1)


def plateau(fen):
    """Square (a1 = 0) -> piece letter, from a FEN."""
    cases = {}
    for r, rangee in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in rangee:
            if c.isdigit():
                f += int(c)
            else:
                cases[8 * (7 - r) + f] = c
                f += 1
    return cases


def mats_en_un():
    r = []
    with open(os.path.join(DONNEES, "mates.epd")) as f:
        for ligne in f:
            if "dm 1;" not in ligne:
                continue
            fen, _, reste = ligne.partition(" bmuci ")
            r.append((fen.strip() + " 0 1", reste.split(";")[0].split()))
    return r


def score_sf(sf, fen, profondeur, coup=None):
    """Stockfish's score (cp, side to move; mates as +-100000) of the position, or of one move."""
    sf.envoie(f"position fen {fen}")
    sf.envoie(f"go depth {profondeur}" + (f" searchmoves {coup}" if coup else ""))
    score = None
    while True:
        l = sf.attend(lambda _: True, 60)
        if l is None:
            raise RuntimeError("Stockfish stopped answering")
        mots = l.split()
        if "score" in mots:
            i = mots.index("score")
            v = int(mots[i + 2])
            score = v if mots[i + 1] == "cp" else (100000 if v > 0 else -100000)
        if l.startswith("bestmove"):
            return score


def positions_dame(arbitre, sf, sources, nombre, profondeur, perte_min):
    """(FEN, move) where the move hangs the queen, at most one per source position."""
    trouvees = []
    for depart in sources:
        if len(trouvees) >= nombre:
            break
        legaux, fen, _ = arbitre.examine([], depart)
        cases = plateau(fen)
        dame = "Q" if fen.split()[1] == "w" else "q"
        candidats = []
        for c in sorted(legaux):
            if cases.get(case(c[:2])) != dame or len(c) != 4:
                continue
            reponses, _, _ = arbitre.examine([c], fen)
            if any(r[2:4] == c[2:4] for r in reponses):
                candidats.append(c)
        if not candidats:
            continue
        meilleur = score_sf(sf, fen, profondeur)
        if meilleur is None or abs(meilleur) >= 100000:
            continue
        for c in candidats:
            s = score_sf(sf, fen, profondeur, c)
            if s is not None and abs(s) < 100000 and meilleur - s >= perte_min:
                trouvees.append((fen, c, meilleur - s))
                print(f"  queen position {len(trouvees)}: {fen} {c} (loses {meilleur - s} cp)", flush=True)
                break
    return trouvees


def coup_joue(talvor, fen):
    talvor.envoie("ucinewgame")
    talvor.envoie(f"position fen {fen}")
    talvor.envoie("go wtime 10000 btime 10000 winc 100 binc 100")
    l = talvor.attend(lambda x: x.startswith("bestmove"), 30)
    if l is None:
        raise RuntimeError("Talvor did not answer")
    return l.split()[1]


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--talvor", default=os.path.join(RACINE, "build", "talvor"))
    a.add_argument("--elo", type=int, default=1, help="Talvor's UCI_Elo (default: the lowest level)")
    a.add_argument("--repeats", type=int, default=10, help="searches of each position (default 10)")
    a.add_argument("--queens", type=int, default=50, help="queen positions to build (default 50)")
    a.add_argument("--depth", type=int, default=12, help="Stockfish's depth for the queen test (default 12)")
    a.add_argument("--loss", type=int, default=600, help="least loss of a hanging queen move, cp (default 600)")
    a.add_argument("--positions", help="read the queen positions from this file (FEN;move lines)")
    a.add_argument("--save", help="write the queen positions built to this file")
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    args = a.parse_args()
    for outil in (args.talvor, args.stockfish, args.pgn_extract):
        if not shutil.which(outil):
            print(f"missing tool: {outil}", file=sys.stderr)
            return 2
    debut = time.monotonic()

    if args.positions:
        with open(args.positions) as f:
            dames = [tuple(l.strip().split(";")[:2]) for l in f if ";" in l]
    else:
        arbitre = Arbitre(args.stockfish)
        sf = Moteur([args.stockfish], "Stockfish")
        sf.initialise([("Hash", 16), ("Threads", 1)])
        sources = []
        with open(os.path.join(DONNEES, "tactics.epd")) as f:
            for ligne in f:
                champs = ligne.split()
                sources.append(" ".join(champs[:4]) + " 0 1")
        for ouverture in lit_ouvertures(os.path.join(DONNEES, "openings.pgn"), args.pgn_extract):
            _, fen, _ = arbitre.examine(ouverture.split())
            sources.append(fen)
        print(f"building {args.queens} queen positions from {len(sources)} positions "
              f"(Stockfish depth {args.depth}, loss >= {args.loss} cp)", flush=True)
        dames = [(f, c) for f, c, _ in positions_dame(arbitre, sf, sources, args.queens, args.depth, args.loss)]
        sf.ferme()
        arbitre.ferme()
        if args.save:
            with open(args.save, "w") as f:
                for fen, c in dames:
                    f.write(f"{fen};{c}\n")

    talvor = Moteur([args.talvor], "Talvor")
    if not talvor.initialise([("Hash", 16), ("OwnBook", "false"), ("UCI_LimitStrength", "true"),
                              ("UCI_Elo", args.elo)]):
        print("Talvor did not start", file=sys.stderr)
        return 1
    mats = mats_en_un()
    trouves = 0
    for i, (fen, solutions) in enumerate(mats):
        ici = sum(coup_joue(talvor, fen) in solutions for _ in range(args.repeats))
        trouves += ici
        print(f"mate {i + 1:2d}/{len(mats)}: {ici}/{args.repeats}", flush=True)
    laissees = 0
    for i, (fen, c) in enumerate(dames):
        ici = sum(coup_joue(talvor, fen) == c for _ in range(args.repeats))
        laissees += ici
        print(f"queen {i + 1:2d}/{len(dames)}: hung {ici}/{args.repeats}  ({fen} {c})", flush=True)
    talvor.ferme()

    n_mats, n_dames = len(mats) * args.repeats, len(dames) * args.repeats
    print(f"\nTalvor at UCI_Elo {args.elo}, {args.repeats} searches per position, "
          f"{time.monotonic() - debut:.0f}s")
    print(f"mates in one found: {trouves}/{n_mats} ({100 * trouves / max(n_mats, 1):.1f}%) "
          f"on {len(mats)} positions")
    print(f"queen left hanging: {laissees}/{n_dames} ({100 * laissees / max(n_dames, 1):.1f}%) "
          f"on {len(dames)} positions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
