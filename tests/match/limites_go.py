#!/usr/bin/env python3
"""Measures how Talvor keeps the "go" limits that GUIs and testing tools send.

  limites_go.py --engine build/talvor [--stockfish /usr/games/stockfish]
                [--epd ../shared/testdata/perft.epd] [--mates ../shared/testdata/mates.epd]
                [--movetime-runs 200] [--only nodes,searchmoves,mate,movetime]

- nodes: "go nodes 5000" on 20 positions: the node count of the last score line, and
  whether the answer is legal (Stockfish's "go perft 1" is the oracle);
- searchmoves: "go depth 5 searchmoves" with three legal moves and one illegal one on the
  same 20 positions: the answer must be one of the three legal ones;
- mate: "go mate 3" on every position of the mate suite; a search that has not answered
  after --mate-seconds is stopped; a mate claimed is checked against the suite's distance
  and mating moves;
- movetime: how late "bestmove" comes after "go movetime N" (N from 50 to 1000 ms),
  measured from writing "go" to reading "bestmove".

Prints progress and a summary; exits 1 on an illegal answer or a limit not kept.
"""
import argparse
import os
import random
import select
import subprocess
import sys
import time


class Moteur:
    def __init__(self, commande):
        self.p = subprocess.Popen([commande], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, bufsize=0)
        self.tampon = b""

    def envoie(self, texte):
        self.p.stdin.write(texte.encode())

    def ligne(self, delai):
        fin = time.monotonic() + delai
        while b"\n" not in self.tampon:
            reste = fin - time.monotonic()
            if reste <= 0:
                return None
            r, _, _ = select.select([self.p.stdout], [], [], reste)
            if not r:
                return None
            bloc = os.read(self.p.stdout.fileno(), 65536)
            if not bloc:
                return None
            self.tampon += bloc
        l, self.tampon = self.tampon.split(b"\n", 1)
        return l.decode(errors="replace")

    def jusqua(self, debut, delai):
        lignes = []
        fin = time.monotonic() + delai
        while True:
            l = self.ligne(max(0.0, fin - time.monotonic()))
            if l is None:
                return lignes, False
            lignes.append(l)
            if l.startswith(debut):
                return lignes, True

    def ferme(self):
        try:
            self.envoie("quit\n")
            self.p.wait(5)
        except Exception:
            self.p.kill()


def coups_legaux(stockfish, position):
    sortie = subprocess.run([stockfish], input=f"position {position}\ngo perft 1\nquit\n",
                            capture_output=True, text=True).stdout
    coups = []
    for l in sortie.splitlines():
        if ": " in l and 4 <= l.index(": ") <= 5 and " " not in l[:l.index(": ")]:
            coups.append(l[:l.index(": ")])
    return coups


def noeuds_finaux(lignes):
    for l in reversed(lignes):
        if l.startswith("info depth") and " score " in l and " nodes " in l:
            return int(l.split(" nodes ")[1].split()[0])
    return -1


def positions_epd(chemin, n):
    r = []
    with open(chemin) as f:
        for l in f:
            champs = l.split(";")[0].split()
            if len(champs) >= 4:
                r.append("fen " + " ".join(champs[:4]) + " 0 1")
            if len(r) == n:
                break
    return r


def mesure_noeuds(args, positions):
    print("== go nodes 5000")
    pire, illegaux = 0, 0
    for i, pos in enumerate(positions):
        legaux = coups_legaux(args.stockfish, pos)
        m = Moteur(args.engine)
        m.envoie(f"position {pos}\ngo nodes 5000\n")
        lignes, ok = m.jusqua("bestmove", 30)
        m.ferme()
        n = noeuds_finaux(lignes)
        coup = lignes[-1].split()[1] if ok else "(none)"
        legal = coup in legaux
        illegaux += not legal
        pire = max(pire, n - 5000)
        print(f"  {i + 1:2d}/{len(positions)} nodes {n:6d} answer {coup:6s} {'legal' if legal else 'ILLEGAL'}")
    print(f"  worst overshoot {pire} nodes; illegal answers {illegaux}")
    return illegaux == 0 and pire < 500


def mesure_searchmoves(args, positions):
    print("== go depth 5 searchmoves (three legal moves and an illegal one)")
    fautes = 0
    hasard = random.Random(11)
    for i, pos in enumerate(positions):
        legaux = coups_legaux(args.stockfish, pos)
        choisis = hasard.sample(legaux, min(3, len(legaux)))
        m = Moteur(args.engine)
        m.envoie(f"position {pos}\ngo depth 5 searchmoves {' '.join(choisis)} a1a1\n")
        lignes, ok = m.jusqua("bestmove", 60)
        m.ferme()
        coup = lignes[-1].split()[1] if ok else "(none)"
        bon = coup in choisis
        fautes += not bon
        print(f"  {i + 1:2d}/{len(positions)} nodes {noeuds_finaux(lignes):7d} named {' '.join(choisis):20s} "
              f"answer {coup:6s} {'ok' if bon else 'WRONG'}")
    print(f"  answers outside the moves named or illegal: {fautes}")
    return fautes == 0


def mesure_mat(args):
    print(f"== go mate 3 on {args.mates} (stopped after {args.mate_seconds} s)")
    suite = []
    with open(args.mates) as f:
        for l in f:
            if " bmuci " not in l:
                continue
            fen = l.split(" bmuci ")[0]
            solutions = l.split(" bmuci ")[1].split(";")[0].split()
            dm = int(l.split("dm ")[1].split(";")[0])
            suite.append((fen, solutions, dm))
    # exact: the suite's distance with a mating move; longer: a mate in 3 or fewer but not
    # the shortest (what "mate 3" asks for all the same); none: no mate in 3 or fewer found
    # before the search was stopped; false: a mate claimed shorter than the forced one, or
    # at its distance with a move that does not mate.
    bilan = {}
    faux = 0
    for i, (fen, solutions, dm) in enumerate(suite):
        m = Moteur(args.engine)
        debut = time.monotonic()
        m.envoie(f"position fen {fen}\ngo mate 3\n")
        lignes, seul = m.jusqua("bestmove", args.mate_seconds)
        ok = seul
        if not seul:
            m.envoie("stop\n")
            suite_lignes, ok = m.jusqua("bestmove", 5)
            lignes += suite_lignes
        duree = time.monotonic() - debut
        m.ferme()
        coup = lignes[-1].split()[1] if ok else "(none)"
        mat = None
        for l in lignes:
            if " score mate " in l:
                mat = int(l.split(" score mate ")[1].split()[0])
        if mat is not None and 0 < mat and (mat < dm or (mat == dm and coup not in solutions)):
            genre = "false"
            faux += 1
        elif seul and mat == dm:
            genre = "exact"
        elif seul and mat is not None and 0 < mat <= 3:
            genre = "longer"
        elif seul:
            genre = "ENDED WITHOUT A MATE"
            faux += 1
        else:
            genre = "none"
        bilan.setdefault(dm, {}).setdefault(genre, 0)
        bilan[dm][genre] += 1
        print(f"  {i + 1:2d}/{len(suite)} dm {dm} answer {coup:6s} mate {mat} {duree:6.2f} s {genre}"
              f"{'' if seul else ' (stopped)'}")
    for dm in sorted(bilan):
        print(f"  mates in {dm}: " + ", ".join(f"{k} {v}" for k, v in sorted(bilan[dm].items())))
    print(f"  false claims or searches that ended without a mate in 3: {faux}")
    return faux == 0


def mesure_movetime(args):
    print(f"== go movetime over {args.movetime_runs} searches of 50 to 1000 ms")
    hasard = random.Random(5)
    ouvertures = ["startpos", "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
                  "startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
                  "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                  "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"]
    m = Moteur(args.engine)
    retards = []
    for i in range(args.movetime_runs):
        n = hasard.randint(50, 1000)
        m.envoie(f"position {hasard.choice(ouvertures)}\nisready\n")
        m.jusqua("readyok", 5)
        debut = time.monotonic()
        m.envoie(f"go movetime {n}\n")
        lignes, ok = m.jusqua("bestmove", n / 1000 + 5)
        duree = (time.monotonic() - debut) * 1000
        retards.append((duree - n, n, duree))
        if (i + 1) % 20 == 0:
            pire = max(retards)
            print(f"  {i + 1}/{args.movetime_runs}: worst so far {pire[0]:+.1f} ms (movetime {pire[1]})")
    m.ferme()
    retards.sort()
    pire = retards[-1]
    tard = sum(1 for r in retards if r[0] > 0)
    print(f"  lateness: worst {pire[0]:+.1f} ms (movetime {pire[1]} answered after {pire[2]:.1f} ms), "
          f"median {retards[len(retards) // 2][0]:+.1f} ms, best {retards[0][0]:+.1f} ms; late answers {tard}")
    return tard == 0


def main():
    ici = os.path.dirname(os.path.abspath(__file__))
    donnees = os.path.join(ici, "..", "..", "..", "shared", "testdata")
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--engine", required=True)
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--epd", default=os.path.join(donnees, "perft.epd"))
    a.add_argument("--mates", default=os.path.join(donnees, "mates.epd"))
    a.add_argument("--positions", type=int, default=20)
    a.add_argument("--mate-seconds", type=float, default=10)
    a.add_argument("--movetime-runs", type=int, default=200)
    a.add_argument("--only", default="nodes,searchmoves,mate,movetime")
    args = a.parse_args()
    voulus = args.only.split(",")
    positions = positions_epd(args.epd, args.positions)
    bon = True
    if "nodes" in voulus:
        bon &= mesure_noeuds(args, positions)
    if "searchmoves" in voulus:
        bon &= mesure_searchmoves(args, positions)
    if "mate" in voulus:
        bon &= mesure_mat(args)
    if "movetime" in voulus:
        bon &= mesure_movetime(args)
    sys.exit(0 if bon else 1)


if __name__ == "__main__":
    main()
