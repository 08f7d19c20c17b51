#!/usr/bin/env python3
"""Test-suite positions at a fixed time per move, several engines side by side.

For each EPD position every engine gets "go movetime N"; a position is solved when
the answer is one of the moves listed under "bmuci". The engines take turns on each
position, so a busy machine weighs on all of them alike.

  tactics.py --epd ../shared/testdata/tactics.epd --engine build/talvor --engine /usr/games/glaurung
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Moteur  # noqa: E402


def positions(chemin):
    for ligne in open(chemin):
        ligne = ligne.strip()
        if not ligne or ligne.startswith("#"):
            continue
        champs = ligne.split()
        fen = " ".join(champs[:4])
        ops = " ".join(champs[4:])
        attendus, ident = set(), "?"
        for op in ops.split(";"):
            mots = op.split()
            if mots and mots[0] == "bmuci":
                attendus.update(m.lower() for m in mots[1:])
            if mots and mots[0] == "id":
                ident = " ".join(mots[1:]).strip('"')
        yield fen, attendus, ident


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--epd", required=True)
    a.add_argument("--engine", action="append", required=True)
    a.add_argument("--movetime", type=int, default=1000)
    a.add_argument("--hash", type=int, default=16)
    a.add_argument("--verbose", action="store_true")
    args = a.parse_args()

    moteurs = []
    for chemin in args.engine:
        m = Moteur([chemin], os.path.basename(chemin))
        if not m.initialise([("Hash", args.hash), ("Threads", 1)]):  # one thread each
            print(f"{chemin} did not start", file=sys.stderr)
            return 2
        moteurs.append(m)
    resolus = [0] * len(moteurs)
    total = 0
    for fen, attendus, ident in positions(args.epd):
        total += 1
        reponses = []
        for i, m in enumerate(moteurs):
            m.envoie("ucinewgame")
            m.envoie(f"position fen {fen} 0 1")
            m.envoie(f"go movetime {args.movetime}")
            l = m.attend(lambda x: x.startswith("bestmove"), args.movetime / 1000 + 10)
            coup = l.split()[1].lower() if l and len(l.split()) > 1 else "-"
            reponses.append(coup)
            if coup in attendus:
                resolus[i] += 1
        if args.verbose:
            print(ident, " ".join(reponses), "expected", " ".join(sorted(attendus)), flush=True)
    for m in moteurs:
        m.ferme()
    for m, n in zip(moteurs, resolus):
        print(f"{m.nom}: {n}/{total} solved at {args.movetime} ms per position ({os.path.basename(args.epd)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
