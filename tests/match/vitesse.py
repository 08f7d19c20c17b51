#!/usr/bin/env python3
"""Search speed side by side: the positions of `talvor-tools bench`, each searched by
every engine to the same fixed depth through UCI, taking turns position by position
so that the machine's load weighs on all alike. Nodes are the engines' own counts
(last "info ... nodes"), time is the wall clock from "go" to "bestmove".

  vitesse.py --tools build/talvor-tools --depth 8 --engine build/talvor \
             --engine /usr/games/glaurung@11 --engine /usr/games/toga2@10

An engine written PATH@DEPTH searches to its own depth (engines prune differently:
a comparable depth is one that takes a comparable time).
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Moteur  # noqa: E402


def positions_bench(outils):
    sortie = subprocess.run([outils, "bench", "1"], capture_output=True, text=True).stdout
    fens = []
    for ligne in sortie.splitlines():
        if ligne.startswith("Position"):
            fens.append(" ".join(ligne.split()[4:]))
    return fens


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--tools", required=True)
    a.add_argument("--engine", action="append", required=True)
    a.add_argument("--depth", type=int, default=8)
    a.add_argument("--hash", type=int, default=16)
    args = a.parse_args()

    fens = positions_bench(args.tools)
    moteurs = []
    profondeurs = []
    for texte in args.engine:
        chemin, _, p = texte.partition("@")
        m = Moteur([chemin], os.path.basename(chemin))
        m.initialise([("Hash", args.hash), ("Threads", 1)])  # one thread each: the same machine for all
        moteurs.append(m)
        profondeurs.append(int(p) if p else args.depth)
    noeuds = [0] * len(moteurs)
    duree = [0.0] * len(moteurs)
    for fen in fens:
        for i, m in enumerate(moteurs):
            m.envoie("ucinewgame")
            m.envoie(f"position fen {fen}")
            m.envoie("isready")
            m.attend(lambda l: l == "readyok", 10)
            dernier = [0]

            def note(l):
                mots = l.split()
                if "nodes" in mots and mots.index("nodes") + 1 < len(mots):
                    try:
                        dernier[0] = int(mots[mots.index("nodes") + 1])
                    except ValueError:
                        pass
                return l.startswith("bestmove")

            debut = time.monotonic()
            m.envoie(f"go depth {profondeurs[i]}")
            m.attend(note, 600)
            duree[i] += time.monotonic() - debut
            noeuds[i] += dernier[0]
    for m in moteurs:
        m.ferme()
    reference = noeuds[0] / duree[0] if duree[0] else 0
    for m, n, t, p in zip(moteurs, noeuds, duree, profondeurs):
        nps = n / t if t else 0
        print(f"{m.nom:12s} depth {p:2d}: {n:11d} nodes in {t:7.2f} s = {nps:10.0f} nps"
              f"  ({nps / reference:.2f} x {moteurs[0].nom})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
