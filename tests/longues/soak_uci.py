#!/usr/bin/env python3
"""Soak test of Talvor's command reader: batches of random malformed lines, cut lines,
binary bytes, long words and valid commands, each batch followed by "isready"; every
"isready" must be answered within the time allowed (1 s by default). Runs for the given
time and fails on a stall, a crash or a lost answer.

  soak_uci.py --engine build/talvor [--seconds 600] [--timeout 1] [--seed N]

No number in the batches reaches a Hash of a gigabyte: a new game clears the whole
table, and for a gigabyte that alone can take a second. Runs the engine in a scratch
directory (the log, the learning files and any book
directory it is told of stay there). Prints progress every ten seconds and the counts
at the end; exits 1 on a failure, 2 when the engine cannot be started.
"""
import argparse
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

OPTIONS = ["Ponder", "Hash", "NalimovCache", "NalimovPath", "LogFile", "OwnBook", "BookDirectory",
           "ClearHash", "MultiPV", "Threads", "Move Overhead", "TBCompresse", "TBQuiescence",
           "InternalIterativeDeepening", "SingularExtension", "KingSafetyExtension", "Tournament",
           "Apprentissage", "Futility", "PawnStorming", "LimitedQuiescence", "SyzygyPath",
           "SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit", "UCI_LimitStrength", "UCI_Elo"]
FENS = ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
        "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"]
MOTS = ["uci", "debug", "on", "off", "setoption", "name", "value", "position", "startpos", "fen",
        "moves", "go", "stop", "ponderhit", "ucinewgame", "register", "later", "wtime", "btime",
        "winc", "binc", "movestogo", "depth", "nodes", "mate", "movetime", "infinite", "ponder",
        "searchmoves", "true", "false", "e2e4", "e7e5", "a7a8q", "e1g1", "<empty>", "-1", "0",
        "-99999999999999999999", "3", "x"] + OPTIONS


def commande_valide(h):
    k = h.randrange(14)
    if k == 0:
        return "uci"
    if k == 1:
        return "ucinewgame"
    if k == 2:
        return "position startpos" + (" moves " + " ".join(h.sample(["e2e4", "d2d4", "g1f3", "c2c4"], 1))
                                      if h.random() < 0.5 else "")
    if k == 3:
        return "position fen " + h.choice(FENS) + (" moves e1d1" if h.random() < 0.2 else "")
    if k == 4:
        return h.choice(["go depth %d" % h.randint(1, 3), "go nodes %d" % h.randint(1, 20000),
                         "go movetime %d" % h.randint(1, 100), "go mate 1 depth 3",
                         "go wtime %d btime %d winc 10 binc 10" % (h.randint(100, 2000), h.randint(100, 2000)),
                         "go depth 3 searchmoves e2e4 d2d4 a7a8q"])
    if k == 5:
        return h.choice(["go infinite", "go ponder wtime 1000 btime 1000"]) + "\n" + h.choice(["stop", "ponderhit"])
    if k == 6:
        return "stop"
    if k == 7:
        return "debug " + h.choice(["on", "off"])
    if k == 8:
        return "setoption name Hash value %d" % h.randint(0, 16)
    if k == 9:
        return "setoption name %s value %s" % (h.choice(OPTIONS), h.choice(["true", "false", "3", "/tmp/a b", ""]))
    if k == 10:
        return "setoption name ClearHash"
    # Helper threads started, stopped and resized between and during the searches above;
    # no more threads than a small machine has cores, or "isready" waits on the scheduler.
    if k == 11:
        return "setoption name Threads value %d" % h.randint(0, 4)
    if k == 12:
        return "setoption name MultiPV value %d" % h.randint(0, 5)
    return "ponderhit"


def ligne_malformee(h):
    n = h.randint(0, 8)
    return " ".join(h.choice(MOTS) for _ in range(n)) + h.choice(["", " ", "\t", "  "])


def ligne_coupee(h):
    l = commande_valide(h).split("\n")[0]
    return l[:h.randint(0, len(l))]


def octets(h):
    return bytes(h.randrange(256) for _ in range(h.randint(1, 300)))


def mot_long(h):
    mot = h.choice("abcxyz0123456789/.") * h.randint(4000, 100000)
    return h.choice(["", "position fen ", "setoption name NalimovCache value ", "go depth ", "debug ",
                     "setoption name ", "setoption name BookDirectory value "]) + mot


class Soak:
    def __init__(self, args):
        self.args = args
        self.h = random.Random(args.seed)
        self.rep = tempfile.mkdtemp(prefix="talvor-soak-")
        # Standard error kept for a failure's report: what a sanitizer says is there.
        self.erreurs = open(os.path.join(self.rep, "stderr"), "w+b")
        self.p = subprocess.Popen([os.path.abspath(args.engine)], cwd=self.rep, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=self.erreurs, bufsize=0)
        self.recu = b""
        self.comptes = {k: 0 for k in ["batches", "malformed", "cut", "binary", "long", "valid", "bytes",
                                       "isready", "readyok", "bestmove", "stalls", "crashes"]}
        self.pire = 0.0

    def ecrit(self, donnees):
        """Writes everything, reading the engine's output meanwhile so that neither side blocks."""
        fait = 0
        while fait < len(donnees):
            r, w, _ = select.select([self.p.stdout], [self.p.stdin], [], 5)
            if r:
                self.lit_disponible()
            if w:
                try:
                    fait += os.write(self.p.stdin.fileno(), donnees[fait:fait + 65536])
                except (BrokenPipeError, OSError):
                    return False
            if not r and not w and self.p.poll() is not None:
                return False
        return True

    def lit_disponible(self):
        bloc = os.read(self.p.stdout.fileno(), 65536)
        if not bloc:
            return False
        self.recu += bloc
        return True

    def attend_readyok(self, delai):
        fin = time.monotonic() + delai
        while True:
            while b"\n" in self.recu:
                l, self.recu = self.recu.split(b"\n", 1)
                self.dernieres_lignes = (getattr(self, "dernieres_lignes", []) + [l])[-15:]
                if l.startswith(b"bestmove"):
                    self.comptes["bestmove"] += 1
                if l == b"readyok":
                    return True
            reste = fin - time.monotonic()
            if reste <= 0:
                return False
            r, _, _ = select.select([self.p.stdout], [], [], reste)
            if r and not self.lit_disponible():
                return False

    def diagnostique_attente(self):
        """A stall is either a slow answer or a hang: the threads' stacks say which, then a longer wait."""
        self.diagnostic = ""
        if shutil.which("gdb"):
            r = subprocess.run(["gdb", "-p", str(self.p.pid), "-batch", "-ex", "thread apply all bt 25"],
                               capture_output=True, text=True, timeout=120)
            self.diagnostic = "threads at the stall:\n" + r.stdout[-12000:]
        debut = time.monotonic()
        if self.attend_readyok(30):
            self.diagnostic += f"\nreadyok came {time.monotonic() - debut:.1f} s after the stacks were taken"
        else:
            self.diagnostic += "\nno readyok 30 s later either: the engine hangs"

    def lot(self):
        h = self.h
        morceaux = []
        for _ in range(h.randint(1, 8)):
            genre = h.choices(["malformed", "cut", "binary", "long", "valid"], [30, 20, 15, 5, 30])[0]
            self.comptes[genre] += 1
            if genre == "binary":
                morceaux.append(octets(h))
            else:
                texte = {"malformed": ligne_malformee, "cut": ligne_coupee, "long": mot_long,
                         "valid": commande_valide}[genre](h)
                morceaux.append(texte.encode())
            morceaux.append(h.choice([b"\n", b"\r\n", b"\r"]))
        # A line end first, so that the last bytes of the batch cannot run into "isready".
        donnees = b"".join(morceaux) + b"\nisready\n"
        self.derniers_lots = (getattr(self, "derniers_lots", []) + [donnees])[-3:]
        self.comptes["batches"] += 1
        self.comptes["bytes"] += len(donnees)
        debut = time.monotonic()
        if not self.ecrit(donnees):
            return "crash"
        self.comptes["isready"] += 1
        if not self.attend_readyok(self.args.timeout):
            if self.p.poll() is not None:
                return "crash"
            self.diagnostique_attente()
            return "stall"
        self.comptes["readyok"] += 1
        self.pire = max(self.pire, time.monotonic() - debut)
        return None

    def tourne(self):
        debut = time.monotonic()
        prochain = debut + 10
        echec = None
        while time.monotonic() - debut < self.args.seconds:
            echec = self.lot()
            if echec:
                self.comptes[echec + "es" if echec == "crash" else echec + "s"] += 1
                break
            if time.monotonic() >= prochain:
                prochain += 10
                print(f"  {time.monotonic() - debut:5.0f} s: {self.comptes['batches']} batches, "
                      f"worst readyok {self.pire * 1000:.0f} ms", flush=True)
        if not echec:
            self.ecrit(b"quit\n")
            try:
                statut = self.p.wait(10)
            except subprocess.TimeoutExpired:
                statut = None
            if statut != 0:
                self.comptes["crashes"] += 1
                echec = f"exit status {statut} after quit"
        else:
            self.p.kill()
            self.p.wait()
        self.erreurs.seek(0)
        self.stderr = self.erreurs.read()
        self.erreurs.close()
        shutil.rmtree(self.rep, ignore_errors=True)
        return echec


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--engine", required=True)
    a.add_argument("--seconds", type=float, default=600)
    a.add_argument("--timeout", type=float, default=1.0, help="seconds allowed for each readyok")
    a.add_argument("--seed", type=int, default=None)
    args = a.parse_args()
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    if not os.access(args.engine, os.X_OK):
        print(f"engine not found: {args.engine}")
        sys.exit(2)
    print(f"soak: {args.seconds:.0f} s, seed {args.seed}, readyok within {args.timeout} s", flush=True)
    s = Soak(args)
    echec = s.tourne()
    c = s.comptes
    print(f"batches {c['batches']}, lines: malformed {c['malformed']}, cut {c['cut']}, binary {c['binary']}, "
          f"long words {c['long']}, valid {c['valid']}; bytes {c['bytes']}; bestmove {c['bestmove']}")
    print(f"isready {c['isready']}, readyok {c['readyok']}, worst readyok {s.pire * 1000:.0f} ms; "
          f"stalls {c['stalls']}, crashes {c['crashes']}, lost answers {c['isready'] - c['readyok']}")
    if echec:
        print(f"FAILED: {echec} (seed {args.seed}, batch {c['batches']}); the batch, cut to 2000 bytes:")
        print("last lines out:", getattr(s, "dernieres_lignes", []), s.recu[-500:])
        for lot in s.derniers_lots:
            print(repr(lot[:2000]))
        if getattr(s, "diagnostic", ""):
            print(s.diagnostic)
        if s.stderr:
            print("standard error, its last 4000 bytes:")
            print(s.stderr[-4000:].decode(errors="replace"))
        sys.exit(1)
    print("soak passed")


if __name__ == "__main__":
    main()
