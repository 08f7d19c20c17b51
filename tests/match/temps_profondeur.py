#!/usr/bin/env python3
"""Time to depth: how much sooner a search reaches a fixed depth on more threads.

Each position is searched with "go depth D" from a cleared table (ucinewgame) by
each engine at each thread count, one process per engine and count kept open; the
time is the wall clock from "go" to "bestmove". The runs take turns position by
position, and the order of the turns rotates from one position and one repeat to
the next, so that the machine's load weighs on all alike. For each position the
median time over the repeats; then per engine the ratio of the first thread count's
time to each other count's, per position, with its median over the positions (and
their geometric mean). The load average is printed at the start and at the end.

  temps_profondeur.py --engine build/talvor --set bench --depth 10 --repeats 3
  temps_profondeur.py --engine /tmp/ref/talvor --engine build/talvor@2 --set milieux --depth 12

An engine written PATH@N,M runs at those thread counts only (the others at --threads);
every ratio is taken over the base count's time of the first engine that runs it, so
that builds whose single thread searches the same tree need not repeat it.

Sets: "bench", the positions of `talvor-tools bench` (--tools); "milieux", ten
middlegames of the Win At Chess suite (--epd): those of 24 men or more whose best
move is the least ahead of the next (the smallest "sfgap"), so that the search has
work to do at every depth; or any EPD file given with --set FILE (every line).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Moteur  # noqa: E402

RACINE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EPD_DEFAUT = os.path.join(RACINE, "..", "shared", "testdata", "tactics.epd")


def positions_bench(outils):
    sortie = subprocess.run([outils, "bench", "1"], capture_output=True, text=True).stdout
    return [" ".join(l.split()[4:]) for l in sortie.splitlines() if l.startswith("Position")]


def fen_epd(ligne):
    return " ".join(ligne.split()[:4]) + " 0 1"


def hommes(fen):
    return sum(c.isalpha() for c in fen.split()[0])


def milieux(epd, nombre=10):
    choix = []
    for ligne in open(epd):
        if "sfgap" not in ligne:
            continue
        fen = fen_epd(ligne)
        ecart = int(ligne.split("sfgap")[1].split(";")[0])
        if hommes(fen) >= 24:
            choix.append((ecart, fen))
    choix.sort(key=lambda c: c[0])
    return [fen for _, fen in choix[:nombre]]


def charge():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def cherche(m, fen, profondeur, delai):
    m.envoie("ucinewgame")
    m.envoie(f"position fen {fen}")
    m.envoie("isready")
    if m.attend(lambda l: l == "readyok", 30) is None:
        raise RuntimeError(f"{m.nom}: no readyok")
    noeuds = [0]

    def note(l):
        mots = l.split()
        if "nodes" in mots:
            noeuds[0] = int(mots[mots.index("nodes") + 1])
        return l.startswith("bestmove")

    debut = time.monotonic()
    m.envoie(f"go depth {profondeur}")
    if m.attend(note, delai) is None:
        raise RuntimeError(f"{m.nom}: no bestmove within {delai} s")
    return time.monotonic() - debut, noeuds[0]


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--engine", action="append", required=True, help="a UCI engine (repeat to compare builds)")
    a.add_argument("--tools", default=os.path.join(RACINE, "build", "talvor-tools"),
                   help="talvor-tools, for the bench positions (default: this checkout's build)")
    a.add_argument("--set", default="bench", help='"bench", "milieux" or an EPD file (default bench)')
    a.add_argument("--epd", default=EPD_DEFAUT, help="where the middlegames are taken from (default: %(default)s)")
    a.add_argument("--depth", type=int, required=True)
    a.add_argument("--repeats", type=int, default=3)
    a.add_argument("--threads", type=int, nargs="+", default=[1, 2], help="thread counts, the first the base (1 2)")
    a.add_argument("--hash", type=int, default=64, help="Hash in MB (default 64)")
    a.add_argument("--timeout", type=float, default=600, help="longest search, seconds (default 600)")
    args = a.parse_args()

    if args.set == "bench":
        fens = positions_bench(args.tools)
    elif args.set == "milieux":
        fens = milieux(args.epd)
    else:
        fens = [fen_epd(l) for l in open(args.set) if l.strip()]
    if not fens:
        sys.exit("temps_profondeur: no positions")

    comptes = {}
    for texte in args.engine:
        chemin, _, liste = texte.partition("@")
        comptes[chemin] = [int(t) for t in liste.split(",")] if liste else args.threads
    args.engine = list(comptes)
    configs = [(e, t) for e in args.engine for t in comptes[e]]
    moteurs = {}
    for e, t in configs:
        m = Moteur([e], f"{e} T{t}")
        if not m.initialise([("Hash", args.hash), ("Threads", t)]):
            sys.exit(f"temps_profondeur: {e} does not start")
        moteurs[(e, t)] = m
    print(f"{len(fens)} positions, depth {args.depth}, {args.repeats} repeats, hash {args.hash} MB;"
          f" load at start {charge()}", flush=True)

    temps = {(c, i): [] for c in configs for i in range(len(fens))}
    noeuds = {(c, i): [] for c in configs for i in range(len(fens))}
    for rep in range(args.repeats):
        for i, fen in enumerate(fens):
            k = (rep + i) % len(configs)
            for c in configs[k:] + configs[:k]:
                s, n = cherche(moteurs[c], fen, args.depth, args.timeout)
                temps[(c, i)].append(s)
                noeuds[(c, i)].append(n)
        print(f"repeat {rep + 1}/{args.repeats} done; load {charge()}", flush=True)
    for m in moteurs.values():
        m.ferme()

    base = args.threads[0]
    # Without any engine at the base count, the times and nodes alone.
    ref = next((e for e in args.engine if base in comptes[e]), None)
    med = {c: [statistics.median(temps[(c, i)]) for i in range(len(fens))] for c in configs}
    if ref is None:
        for e in args.engine:
            print(f"\n{e}\npos " + "".join(f"   T{t} s    nodes" for t in comptes[e]))
            for i in range(len(fens)):
                print(f"{i + 1:3d} " + "".join(f" {med[(e, t)][i]:7.2f} {int(statistics.median(noeuds[((e, t), i)])):9d}"
                                               for t in comptes[e]))
            for t in comptes[e]:
                print(f"T{t}: total time {sum(med[(e, t)]):.1f} s")
        print(f"\nload at end {charge()}")
        return
    somme_base = sum(med[(ref, base)])
    for e in args.engine:
        print(f"\n{e} (ratios over {os.path.basename(ref)} T{base})")
        autres = [t for t in comptes[e] if (e, t) != (ref, base)]
        print("pos " + "".join(f"   T{t} s    nodes" for t in comptes[e]) + "".join(f"  T{base}/T{t}" for t in autres))
        rapports = {t: [] for t in autres}
        for i in range(len(fens)):
            ligne = f"{i + 1:3d} "
            for t in comptes[e]:
                ligne += f" {med[(e, t)][i]:7.2f} {int(statistics.median(noeuds[((e, t), i)])):9d}"
            for t in autres:
                r = med[(ref, base)][i] / max(med[(e, t)][i], 1e-3)
                rapports[t].append(r)
                ligne += f"  {r:6.2f}"
            print(ligne)
        for t in autres:
            somme = sum(med[(e, t)])
            print(f"T{base}/T{t}: median {statistics.median(rapports[t]):.2f}, geometric mean"
                  f" {statistics.geometric_mean(rapports[t]):.2f}, total time {somme_base:.1f} s / {somme:.1f} s"
                  f" = {somme_base / somme:.2f}")
    print(f"\nload at end {charge()}")


if __name__ == "__main__":
    main()
