#!/usr/bin/env python3
"""A whole game of Talvor against itself under valgrind, the hash tables resized every
few moves, every move checked by Stockfish's legal-move list.

Passes (exit status 0) when valgrind finds no memory error and no lost block (the
tables are freed at each resize; what the process still holds at "quit" is reachable,
not lost), every answer is legal, and the engine ends with status 0.

  partie_valgrind.py --talvor build/talvor [--plies 120] [--depth 5]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def lignes_jusqua(proc, debut):
    """Lines of proc's output up to one starting with `debut` (None at end of output)."""
    vues = []
    for ligne in proc.stdout:
        ligne = ligne.rstrip("\n")
        vues.append(ligne)
        if ligne.startswith(debut):
            return vues
    return None


def coups_legaux(stockfish, coups):
    texte = "position startpos" + (" moves " + " ".join(coups) if coups else "") + "\ngo perft 1\nquit\n"
    sortie = subprocess.run([stockfish], input=texte, capture_output=True, text=True).stdout
    return {l.split(":")[0] for l in sortie.splitlines() if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: ", l)}


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--talvor", required=True)
    a.add_argument("--plies", type=int, default=120)
    a.add_argument("--depth", type=int, default=5)
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    o = a.parse_args()

    dossier = tempfile.mkdtemp(prefix="talvor-valgrind-")
    rapport = os.path.join(dossier, "valgrind.log")
    proc = subprocess.Popen(
        ["valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
         "--error-exitcode=9", "--log-file=" + rapport, os.path.abspath(o.talvor)],
        cwd=dossier, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def envoie(t):
        proc.stdin.write(t + "\n")
        proc.stdin.flush()

    envoie("uci")
    if lignes_jusqua(proc, "uciok") is None:
        sys.exit("no uciok")
    tailles = [1, 2, 4, 8, 16, 3, 1, 32, 2]
    coups, illegaux = [], 0
    for ply in range(o.plies):
        if ply % 4 == 0:
            envoie(f"setoption name Hash value {tailles[(ply // 4) % len(tailles)]}")
        if ply % 10 == 5:
            envoie("setoption name ClearHash")
        envoie("position startpos" + (" moves " + " ".join(coups) if coups else ""))
        envoie(f"go depth {o.depth}")
        vues = lignes_jusqua(proc, "bestmove")
        if vues is None:
            sys.exit(f"the engine stopped answering after {' '.join(coups)}")
        legaux = coups_legaux(o.stockfish, coups)
        if not legaux:
            break  # the game is over
        coup = vues[-1].split()[1]
        if coup not in legaux:
            illegaux += 1
            print(f"illegal move {coup} after {' '.join(coups)}")
            break
        coups.append(coup)
        if any("===> 1/2-1/2" in l or "mates}" in l for l in vues):
            break
    envoie("quit")
    statut = proc.wait()
    texte = open(rapport).read()
    erreurs = re.search(r"ERROR SUMMARY: (\d+) errors", texte)
    perdus = re.search(r"definitely lost: ([\d,]+) bytes", texte)
    print(f"plies played {len(coups)}, illegal moves {illegaux}, exit status {statut}")
    print(f"valgrind: {erreurs.group(0) if erreurs else 'no summary'}; "
          f"definitely lost: {perdus.group(1) if perdus else '0'} bytes (report in {rapport})")
    ok = statut == 0 and illegaux == 0 and erreurs and erreurs.group(1) == "0"
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
