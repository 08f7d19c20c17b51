#!/usr/bin/env python3
"""A scripted UCI session against one engine program, with its transcript.

Made for the Windows build run under Wine (--engine "wine build-windows/talvor.exe"),
and runs as well against the Linux build. It sends uci, isready, a position with
moves, a go with a clock, a go infinite that must wait until stop (with an isready
served during the search), a setoption whose path holds a blank, a book move from a
book directory whose path holds a blank (--book), and quit, and checks every answer:
bestmoves legal (Stockfish lists the legal moves), no early bestmove, quit ends the
process with status 0. A second process then meets the end of its input in the middle
of a go infinite: it must still answer and end with status 0. The whole transcript is printed, lines sent
marked '>', lines received '<' (runs of search info lines are shortened).

Exit status 0 when every check holds, 1 otherwise, 2 when a tool is missing.

Example:
  session.py --engine "wine build-windows/talvor.exe" --book 'Z:\\tmp\\mon livre'
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "match"))
from match import Arbitre, Moteur  # noqa: E402  (the one pipe reader and the referee)


class Programme(Moteur):
    """The engine under test, its lines sent marked '>' and received '<' when transcribed
    (runs of search info lines shortened)."""

    def __init__(self, commande, transcription):
        self.transcription = transcription
        self.infos_tues = 0
        super().__init__(commande, commande[-1])

    def envoie(self, texte):
        self._bilan_infos()
        if self.transcription:
            print(f"> {texte}", flush=True)
        super().envoie(texte)

    def _bilan_infos(self):
        """Closes a run of search info lines: how many were not shown."""
        if self.infos_tues > 3 and self.transcription:
            print(f"<   ({self.infos_tues - 3} more search info lines)", flush=True)
        self.infos_tues = 0

    def recue(self, ligne):
        if not self.transcription:
            return
        # Search lines: the first three of a run are shown, the rest counted.
        if ligne.split()[:2] in (["info", "depth"], ["info", "score"], ["info", "nps"], ["info", "currmovenumber"]):
            self.infos_tues += 1
            if self.infos_tues <= 3:
                print(f"< {ligne}", flush=True)
        else:
            self._bilan_infos()
            print(f"< {ligne}", flush=True)

    def attend(self, predicat, delai):
        """(the first line that satisfies predicat, or None on timeout or end; every line received)."""
        recues = []
        ligne = super().attend(predicat, delai, recues)
        self._bilan_infos()
        return ligne, recues


def coups_de(position):
    """The moves of a "position startpos moves ..." command."""
    return position.split()[3:]


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--engine", required=True, help="command line of the engine, e.g. 'wine talvor.exe'")
    a.add_argument("--referee", default="/usr/games/stockfish")
    a.add_argument("--no-tables", action="store_true",
                   help="the build reads no tablebases: NalimovPath must be answered with that, naming the path")
    a.add_argument("--book", help="a book directory (Talvor.bib, Encyclopedie.bib) as the engine names it; "
                   "its start position must be in the book")
    a.add_argument("--timeout", type=float, default=30, help="seconds allowed for each answer")
    args = a.parse_args()
    commande = shlex.split(args.engine)
    for outil in (commande[0], args.referee):
        if not shutil.which(outil):
            print(f"missing tool: {outil}", file=sys.stderr)
            return 2

    arbitre = Arbitre(args.referee)
    echecs = []

    def verifie(condition, texte):
        print(("  ok: " if condition else "  FAILED: ") + texte, flush=True)
        if not condition:
            echecs.append(texte)

    def coup_de(ligne):
        return ligne.split()[1] if ligne and len(ligne.split()) > 1 else ""

    debut = time.monotonic()
    p = Programme(commande, True)
    d = args.timeout

    p.envoie("uci")
    ligne, recues = p.attend(lambda l: l == "uciok", d)
    verifie(ligne is not None, "uci answered with uciok")
    verifie(any(l.startswith("id name Talvor") for l in recues), "id name announced")
    verifie(any(l.startswith("option name NalimovPath") for l in recues), "options announced")
    verifie("option name Threads type spin default 1 min 1 max 256" in recues, "Threads announced, 1 to 256")
    print(f"  (started and answered in {time.monotonic() - debut:.1f} s)", flush=True)

    p.envoie("isready")
    verifie(p.attend(lambda l: l == "readyok", d)[0] is not None, "isready answered")

    chemin = r"C:\Tables de finales\Nalimov 5"
    p.envoie(f"setoption name NalimovPath value {chemin}")
    p.envoie("isready")
    ligne, recues = p.attend(lambda l: l == "readyok", d)
    verifie(ligne is not None, "setoption NalimovPath taken, isready answered")
    if args.no_tables:
        verifie(any(l.startswith("info string") and l.endswith(chemin) for l in recues),
                "the answer to NalimovPath names the whole path, blank included")

    if args.book:
        p.envoie(f"setoption name BookDirectory value {args.book}")
        p.envoie("setoption name OwnBook value true")
        p.envoie("ucinewgame")
        p.envoie("position startpos")
        p.envoie("go wtime 3000 btime 3000")
        ligne, recues = p.attend(lambda l: l.startswith("bestmove"), d)
        candidats = {l.split()[2] for l in recues if l.startswith("info string ") and "%] : " in l}
        verifie(bool(candidats), f"the book is read: candidates {' '.join(sorted(candidats))}")
        verifie(coup_de(ligne) in candidats, f"and its move {coup_de(ligne)} is played")
        p.envoie("setoption name OwnBook value false")

    position = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"
    p.envoie("ucinewgame")
    p.envoie(position)
    t0 = time.monotonic()
    p.envoie("go wtime 3000 btime 3000 winc 100 binc 100")
    ligne, _ = p.attend(lambda l: l.startswith("bestmove"), d)
    duree = time.monotonic() - t0
    legaux = arbitre.coups_legaux(coups_de(position))
    verifie(coup_de(ligne) in legaux, f"go with a clock: bestmove {coup_de(ligne)} is legal ({duree:.2f} s)")
    verifie(duree < 3.0, "and it kept within its clock")

    # The analysis with a helper thread searching beside the main one.
    p.envoie("setoption name Threads value 2")
    position = "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5"
    p.envoie(position)
    p.envoie("go infinite")
    ligne, _ = p.attend(lambda l: l.startswith("bestmove"), 1.5)
    verifie(ligne is None, "go infinite does not answer on its own")
    t0 = time.monotonic()
    p.envoie("isready")
    ligne, _ = p.attend(lambda l: l == "readyok" or l.startswith("bestmove"), d)
    verifie(ligne == "readyok", f"isready served during the search ({time.monotonic() - t0:.2f} s)")
    t0 = time.monotonic()
    p.envoie("stop")
    ligne, _ = p.attend(lambda l: l.startswith("bestmove"), d)
    duree = time.monotonic() - t0
    legaux = arbitre.coups_legaux(coups_de(position))
    verifie(coup_de(ligne) in legaux, f"stop: bestmove {coup_de(ligne)} is legal, {duree:.2f} s after stop")

    p.envoie("isready")
    verifie(p.attend(lambda l: l == "readyok", d)[0] is not None, "still ready after the stop")

    p.envoie("quit")
    try:
        statut = p.proc.wait(timeout=d)
    except subprocess.TimeoutExpired:
        p.proc.kill()
        statut = None
    verifie(statut == 0, f"quit ends the process with status {statut}")

    print("-- a second process: the input ends during a search", flush=True)
    p = Programme(commande, True)
    p.envoie("uci")
    p.attend(lambda l: l == "uciok", d)
    p.envoie("position startpos moves e2e4")
    p.envoie("go infinite")
    p.attend(lambda l: l.startswith("info depth 4"), d)
    print("> (end of input)", flush=True)
    p.proc.stdin.close()
    ligne, _ = p.attend(lambda l: l.startswith("bestmove"), d)
    verifie(coup_de(ligne) in arbitre.coups_legaux(["e2e4"]),
            f"the search answers {coup_de(ligne)} at the end of its input")
    try:
        statut = p.proc.wait(timeout=d)
    except subprocess.TimeoutExpired:
        p.proc.kill()
        statut = None
    verifie(statut == 0, f"and the process ends with status {statut}")
    arbitre.ferme()

    print(f"\nsession: {time.monotonic() - debut:.1f} s, "
          f"{len(echecs)} failed" + ("" if not echecs else ": " + "; ".join(echecs)))
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
