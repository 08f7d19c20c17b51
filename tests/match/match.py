#!/usr/bin/env python3
"""Plays Talvor against a peer engine through UCI with a real clock per side.

Every move is judged by referees we did not write: a Stockfish process lists the
legal moves of each position (and says whether the side to move is in check), and
pgn-extract replays the finished PGN and rejects any game with an illegal move.

Exit status 0 when Talvor made no illegal move, never crashed or hung, and never
lost on time; 1 otherwise; 77 when a tool is missing (2 is argparse's, for a
mistaken command line).

Examples:
  match.py --talvor build/talvor --opponent glaurung --games 20 --tc 2+0.02
  match.py --talvor build/talvor --opponent stockfish --elo 2000 --games 20 --tc 10+0.1
  match.py --talvor build/talvor --opponent toga2 --games 4 --tc 40/10
  match.py --launcher wine --talvor build-windows/talvor.exe --opponent stockfish --elo 1500 --games 4 --tc 3+0.03
  match.py --talvor build/talvor --option Threads=2 --opponent talvor --games 200 --tc 10+0.1
  match.py --talvor build/talvor --chess960 --opponent stockfish --elo 2000 --games 100 --tc 10+0.1

With --chess960 each pair of games starts from a random Chess960 position (Shredder-FEN
castling field), each engine playing it with both colours; UCI_Chess960 is set on both
engines and on the referee, and the PGN says [Variant "Chess960"], [SetUp "1"] and [FEN].
"""
import argparse
import math
import os
import queue
import random
import shlex
import shutil
import subprocess
import sys
import threading
import time

# The exit status for a missing tool: the one test runners read as "skipped", apart
# from argparse's 2 for a mistaken command line, which must fail a test that calls us.
OUTIL_ABSENT = 77

# Short opening lines (both colours play each), so that games differ.
OUVERTURES = [
    "e2e4 e7e5 g1f3 b8c6 f1b5",
    "e2e4 c7c5 g1f3 d7d6 d2d4",
    "d2d4 d7d5 c2c4 e7e6 b1c3",
    "d2d4 g8f6 c2c4 g7g6 b1c3",
    "e2e4 e7e6 d2d4 d7d5 b1c3",
    "e2e4 c7c6 d2d4 d7d5 e4e5",
    "c2c4 e7e5 b1c3 g8f6 g1f3",
    "g1f3 d7d5 g2g3 g8f6 f1g2",
    "e2e4 e7e5 g1f3 b8c6 f1c4",
    "d2d4 g8f6 c2c4 e7e6 g1f3",
    "e2e4 c7c5 b1c3 b8c6 g2g3",
    "e2e4 d7d5 e4d5 d8d5 b1c3",
    "d2d4 d7d5 c2c4 c7c6 g1f3",
    "e2e4 g7g6 d2d4 f8g7 b1c3",
    "f2f4 d7d5 g1f3 g8f6 e2e3",
    "b2b3 e7e5 c1b2 b8c6 e2e3",
    "e2e4 e7e5 f2f4 e5f4 g1f3",
    "d2d4 f7f5 g2g3 g8f6 f1g2",
    "e2e4 b8c6 d2d4 d7d5 b1c3",
    "c2c4 c7c5 g1f3 b8c6 b1c3",
]

def depart_960(alea):
    """A random Chess960 start: bishops on squares of both colours, the king between the
    rooks; the castling field names the rooks' files (Shredder-FEN)."""
    rangee = [None] * 8
    rangee[alea.choice([0, 2, 4, 6])] = "B"
    rangee[alea.choice([1, 3, 5, 7])] = "B"
    for piece in "QNN":
        rangee[alea.choice([i for i in range(8) if rangee[i] is None])] = piece
    libres = [i for i in range(8) if rangee[i] is None]
    for i, piece in zip(libres, "RKR"):
        rangee[i] = piece
    blancs = "".join(rangee)
    roques = "ABCDEFGH"[libres[2]] + "ABCDEFGH"[libres[0]]
    return f"{blancs.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{blancs} w {roques}{roques.lower()} - 0 1"


ADVERSAIRES = {
    "glaurung": ["/usr/games/glaurung"],
    "toga2": ["/usr/games/toga2"],
    "stockfish": ["/usr/games/stockfish"],
    "talvor": None,  # the --talvor program itself, with --opponent-option settings
}


class Moteur:
    """A UCI engine behind pipes, read by a thread so that every wait has a timeout."""

    def __init__(self, commande, nom):
        self.nom = nom
        self.proc = subprocess.Popen(commande, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lignes = queue.Queue()
        self.journal = []
        threading.Thread(target=self._lit, daemon=True).start()

    def _lit(self):
        for ligne in self.proc.stdout:
            self.lignes.put(ligne.rstrip("\r\n"))
        self.lignes.put(None)

    def envoie(self, texte):
        try:
            self.proc.stdin.write(texte + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def attend(self, predicat, delai, recues=None):
        """Lines until one satisfies predicat; None on timeout or end of output. Each
        line read goes to recues when one is given, and to recue."""
        fin = time.monotonic() + delai
        while True:
            reste = fin - time.monotonic()
            if reste <= 0:
                return None
            try:
                ligne = self.lignes.get(timeout=reste)
            except queue.Empty:
                return None
            if ligne is None:
                return None
            self.journal.append(ligne)
            del self.journal[:-50]
            if recues is not None:
                recues.append(ligne)
            self.recue(ligne)
            if predicat(ligne):
                return ligne

    def recue(self, ligne):
        """Called for each line read; a transcript overrides it."""

    def vivant(self):
        return self.proc.poll() is None

    def ferme(self):
        self.envoie("quit")
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def initialise(self, options):
        self.envoie("uci")
        if not self.attend(lambda l: l == "uciok", 10):
            return False
        for nom, valeur in options:
            self.envoie(f"setoption name {nom} value {valeur}")
        self.envoie("isready")
        return self.attend(lambda l: l == "readyok", 10) is not None


class Arbitre:
    """Stockfish as the judge of legality: legal moves, check, FEN of each position."""

    def __init__(self, chemin, options=()):
        self.moteur = Moteur([chemin], "arbitre")
        if not self.moteur.initialise(list(options)):
            raise RuntimeError("the referee did not answer")

    def coups_legaux(self, coups):
        return self.examine(coups)[0]

    def examine(self, coups, depart=None):
        """The legal moves, the FEN and the check after `coups` from `depart` (a FEN, or the start)."""
        m = self.moteur
        position = f"position fen {depart}" if depart else "position startpos"
        m.envoie(position + (" moves " + " ".join(coups) if coups else ""))
        m.envoie("go perft 1")
        legaux = set()
        while True:
            l = m.attend(lambda _: True, 10)
            if l is None:
                raise RuntimeError("the referee stopped answering")
            if l.startswith("Nodes searched"):
                break
            if ":" in l and len(l.split(":")[0]) in (4, 5):
                legaux.add(l.split(":")[0])
        m.envoie("d")
        fen = echecs = None
        while True:
            l = m.attend(lambda _: True, 10)
            if l is None:
                raise RuntimeError("the referee stopped answering")
            if l.startswith("Fen:"):
                fen = l[4:].strip()
            if l.startswith("Checkers:"):
                echecs = l[9:].strip() != ""
                break
        return legaux, fen, echecs

    def ferme(self):
        self.moteur.ferme()


def materiel_insuffisant(fen):
    pieces = fen.split()[0]
    if any(c in pieces for c in "pPrRqQ"):
        return False
    return sum(c in "nNbB" for c in pieces) <= 1


def fin_de_partie(coups, legaux, fen, echec, positions, plis_max):
    """(result, reason) when the game is over after `coups`, else None; `positions`
    counts the positions seen so far and is updated."""
    trait = 0 if fen.split()[1] == "w" else 1
    if coups and not legaux:
        if echec:
            return ("0-1" if trait == 0 else "1-0"), "checkmate"
        return "1/2-1/2", "stalemate"
    if int(fen.split()[4]) >= 100:
        return "1/2-1/2", "fifty-move rule"
    cle = " ".join(fen.split()[:4])
    positions[cle] = positions.get(cle, 0) + 1
    if positions[cle] >= 3:
        return "1/2-1/2", "threefold repetition"
    if materiel_insuffisant(fen):
        return "1/2-1/2", "insufficient material"
    if len(coups) >= plis_max:
        return "1/2-1/2", "adjudicated after %d plies" % plis_max
    return None


def temps_de(controle):
    """'2+0.02' -> (2000 ms, 20 ms, None); '40/10' -> (10000 ms, 0, 40)."""
    if "/" in controle:
        coups, secondes = controle.split("/")
        return int(float(secondes) * 1000), 0, int(coups)
    base, _, inc = controle.partition("+")
    return int(float(base) * 1000), int(float(inc or 0) * 1000), None


class Limites:
    """What each "go" of a game asks: a clock (tc), fixed nodes (with a spread of
    variation percent drawn per move) or a fixed depth."""

    def __init__(self, tc=None, noeuds=None, profondeur=None, variation=0):
        self.tc, self.noeuds, self.profondeur, self.variation = tc, noeuds, profondeur, variation

    def texte(self):
        if self.noeuds:
            return f"nodes {self.noeuds}" + (f" +-{self.variation}%" if self.variation else "")
        if self.profondeur:
            return f"depth {self.profondeur}"
        return self.tc


def joue_partie(moteurs, arbitre, ouverture, limites, plis_max, journal_temps=None, horloge_depart=None,
                alea=None, depart=None):
    """One game from the opening line (UCI moves), every move judged by the referee.
    moteurs: [white, black]. Returns moves, result, reason, the faulty engine's name and
    the kind of fault ("crash", "temps", "illegal"), both None without a fault.
    journal_temps, when given, gets (name, move number, clock before, spent) for each
    move; horloge_depart is each side's clock at the start instead of the base; alea
    draws the node budget of each move when limites.variation is set; depart is the FEN
    the game starts from (the start position when None)."""
    horloge = [0, 0]
    base = inc = periode = None
    if limites.tc:
        base, inc, periode = temps_de(limites.tc)
        horloge = [horloge_depart or base] * 2
    coups = ouverture.split()
    positions = {}
    historique = [[], []]  # per side: (clock before the move, time spent), for a forfeit's report
    for m in moteurs:
        m.envoie("ucinewgame")
        m.envoie("isready")
        if m.attend(lambda l: l == "readyok", 10) is None:
            return coups, ("0-1" if m is moteurs[0] else "1-0"), f"{m.nom} did not answer isready", m.nom, "crash"
    while True:
        legaux, fen, echec = arbitre.examine(coups, depart)
        trait = 0 if fen.split()[1] == "w" else 1
        fin = fin_de_partie(coups, legaux, fen, echec, positions, plis_max)
        if fin:
            return (coups,) + fin + (None, None)

        m = moteurs[trait]
        perte = "0-1" if trait == 0 else "1-0"
        position = f"position fen {depart}" if depart else "position startpos"
        m.envoie(position + (" moves " + " ".join(coups) if coups else ""))
        if limites.tc:
            go = f"go wtime {horloge[0]} btime {horloge[1]} winc {inc} binc {inc}"
            if periode:
                go += f" movestogo {periode - (len(coups) // 2) % periode}"
            delai = horloge[trait] / 1000 + 5
        else:
            if limites.noeuds:
                v = limites.variation / 100
                go = f"go nodes {max(1, round(limites.noeuds * (1 + alea.uniform(-v, v))))}"
            else:
                go = f"go depth {limites.profondeur}"
            delai = 300
        debut = time.monotonic()
        m.envoie(go)
        reponse = m.attend(lambda l: l.startswith("bestmove"), delai)
        ecoule = int((time.monotonic() - debut) * 1000)
        if reponse is None:
            quoi = "crash" if not m.vivant() else "hang"
            return coups, perte, f"{m.nom}: no bestmove ({quoi})", m.nom, "crash"
        if journal_temps is not None:
            journal_temps.append((m.nom, len(coups) // 2 + 1, horloge[trait], ecoule))
        if limites.tc:
            historique[trait].append((horloge[trait], ecoule))
            horloge[trait] -= ecoule
            if horloge[trait] < 0:
                traces = " ".join(f"{h}/{e}" for h, e in historique[trait][-8:])
                return (coups, perte, f"{m.nom} lost on time ({ecoule} ms spent; clock/spent: {traces})", m.nom,
                        "temps")
            horloge[trait] += inc
            # Moves-to-go controls repeat: each period of moves brings the base time again.
            if periode and (len(coups) // 2 + 1) % periode == 0:
                horloge[trait] += base
        mots = reponse.split()
        coup = mots[1] if len(mots) > 1 else ""
        if coup not in legaux:
            return coups, perte, f"{m.nom} played an illegal move '{coup}'", m.nom, "illegal"
        coups.append(coup)


def ecrit_pgn(flux, numero, blanc, noir, coups, resultat, raison, controle, depart=None):
    flux.write(f'[Event "Talvor match {controle}"]\n[Site "?"]\n[Date "{time.strftime("%Y.%m.%d")}"]\n')
    flux.write(f'[Round "{numero}"]\n[White "{blanc}"]\n[Black "{noir}"]\n[Result "{resultat}"]\n')
    if depart:
        flux.write(f'[Variant "Chess960"]\n[SetUp "1"]\n[FEN "{depart}"]\n')
    flux.write(f'[TimeControl "{controle}"]\n[Termination "{raison}"]\n\n')
    ligne = ""
    for i, c in enumerate(coups):
        if i % 2 == 0:
            ligne += f"{i // 2 + 1}. "
        ligne += c + " "
    flux.write(ligne + resultat + "\n\n")


def verifie_pgn(chemin, parties, pgn_extract):
    """pgn-extract replays every game; each must be accepted with the same moves. (The
    same opening lost on time twice gives the same game twice: duplicates are kept.)"""
    sortie = subprocess.run([pgn_extract, "-Wuci", "-s", chemin], capture_output=True, text=True)
    relues = []
    for bloc in sortie.stdout.split("\n\n"):
        bloc = bloc.strip()
        if bloc and not bloc.startswith("["):
            relues.append([c.lower() for c in bloc.split()[:-1]])
    attendues = [c for c in parties]
    if len(relues) != len(attendues):
        return False, f"pgn-extract accepted {len(relues)} of {len(attendues)} games"
    for i, (a, b) in enumerate(zip(attendues, relues)):
        if a != b:
            return False, f"game {i + 1}: pgn-extract read other moves"
    return True, f"pgn-extract replayed all {len(relues)} games move by move"


def elo(victoires, nulles, defaites):
    n = victoires + nulles + defaites
    if n == 0:
        return None
    p = (victoires + 0.5 * nulles) / n
    variance = (victoires * (1 - p) ** 2 + nulles * (0.5 - p) ** 2 + defaites * p ** 2) / n
    ecart = math.sqrt(variance / n)

    def diff(s):
        s = min(max(s, 1e-3), 1 - 1e-3)
        return -400 * math.log10(1 / s - 1)

    return p, diff(p), diff(p - 1.96 * ecart), diff(p + 1.96 * ecart)


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--talvor", required=True)
    a.add_argument("--launcher", default="",
                   help="command that starts the Talvor program, e.g. 'wine' for talvor.exe")
    a.add_argument("--opponent", default="glaurung", choices=sorted(ADVERSAIRES))
    a.add_argument("--elo", type=int, help="Stockfish only: UCI_LimitStrength at this UCI_Elo")
    a.add_argument("--games", type=int, default=2)
    a.add_argument("--tc", default="2+0.02", help="base+increment in seconds, or moves/seconds")
    a.add_argument("--pgn", default="match.pgn")
    a.add_argument("--hash", type=int, default=16)
    a.add_argument("--max-plies", type=int, default=400)
    a.add_argument("--first-opening", type=int, default=0, help="index of the first opening line, to split a run")
    a.add_argument("--chess960", action="store_true",
                   help="start each pair of games from a random Chess960 position (UCI_Chess960 on)")
    a.add_argument("--seed", type=int, default=960, help="--chess960: the seed of the start positions")
    a.add_argument("--referee", default="/usr/games/stockfish")
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    a.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                   help="a UCI option for Talvor (repeatable), e.g. Threads=2")
    a.add_argument("--opponent-option", action="append", default=[], metavar="NAME=VALUE",
                   help="a UCI option for the opponent (repeatable)")
    args = a.parse_args()
    options_960 = [("UCI_Chess960", "true")] if args.chess960 else []
    options_talvor = [("Hash", args.hash)] + options_960 + [tuple(o.split("=", 1)) for o in args.option]

    lanceur = shlex.split(args.launcher)
    commande_adversaire = ADVERSAIRES[args.opponent] or lanceur + [args.talvor]
    for outil in lanceur[:1] + [args.talvor, args.referee, args.pgn_extract, commande_adversaire[0]]:
        if not shutil.which(outil) and not (lanceur and outil == args.talvor and os.path.isfile(outil)):
            print(f"missing tool: {outil}", file=sys.stderr)
            return OUTIL_ABSENT

    nom_adversaire = args.opponent + (f" (UCI_Elo {args.elo})" if args.elo else "")
    if args.opponent_option:
        nom_adversaire += " (" + ", ".join(args.opponent_option) + ")"
    options_adversaire = [("Hash", args.hash), ("Threads", 1)] + options_960  # one thread, as Talvor
    if args.opponent == "stockfish":
        # Its default overhead of 10 ms is too little on a loaded machine.
        options_adversaire.append(("Move Overhead", 100))
    if args.elo:
        options_adversaire += [("UCI_LimitStrength", "true"), ("UCI_Elo", args.elo)]
    options_adversaire += [tuple(o.split("=", 1)) for o in args.opponent_option]
    arbitre = Arbitre(args.referee, options_960)
    bilan = {"W": 0, "D": 0, "L": 0}
    fautes = {"illegal": 0, "crash": 0, "temps": 0}
    fautes_adversaire = {"illegal": 0, "crash": 0, "temps": 0}
    parties = []
    talvor = adversaire = None
    with open(args.pgn, "w") as pgn:
        for g in range(args.games):
            if talvor is None or not talvor.vivant():
                talvor = Moteur(lanceur + [args.talvor], "Talvor")
                if not talvor.initialise(options_talvor):
                    print("Talvor did not start", file=sys.stderr)
                    fautes["crash"] += 1
                    talvor = None
                    continue
            if adversaire is None or not adversaire.vivant():
                adversaire = Moteur(commande_adversaire, nom_adversaire)
                adversaire.initialise(options_adversaire)
            ouverture = OUVERTURES[(args.first_opening + g // 2) % len(OUVERTURES)]
            depart = None
            if args.chess960:
                # The pair's own start, the same whatever --first-opening splits off.
                depart = depart_960(random.Random(args.seed * 100003 + args.first_opening + g // 2))
                ouverture = ""
            talvor_blanc = g % 2 == 0
            ordre = [talvor, adversaire] if talvor_blanc else [adversaire, talvor]
            coups, resultat, raison, fautif, faute = joue_partie(
                ordre, arbitre, ouverture, Limites(tc=args.tc), args.max_plies, depart=depart)
            if fautif == "Talvor":
                fautes[faute] += 1
                print("  last lines from Talvor:", *talvor.journal[-5:], sep="\n    ")
                talvor.ferme()
                talvor = None
            elif fautif:
                fautes_adversaire[faute] += 1
                adversaire.ferme()
                adversaire = None
            blanc, noir = ("Talvor", nom_adversaire) if talvor_blanc else (nom_adversaire, "Talvor")
            ecrit_pgn(pgn, g + 1, blanc, noir, coups, resultat, raison, args.tc, depart)
            pgn.flush()
            parties.append(coups)
            if resultat == "1/2-1/2":
                bilan["D"] += 1
            elif (resultat == "1-0") == talvor_blanc:
                bilan["W"] += 1
            else:
                bilan["L"] += 1
            print(f"game {g + 1:3d}: {blanc} - {noir} {resultat} ({raison}, {len(coups)} plies)", flush=True)
    for m in (talvor, adversaire, arbitre):
        if m:
            m.ferme()

    ok_pgn, message = verifie_pgn(args.pgn, parties, args.pgn_extract)
    print(f"\nTalvor vs {nom_adversaire} at {args.tc}: +{bilan['W']} ={bilan['D']} -{bilan['L']}")
    print(f"Talvor: illegal moves {fautes['illegal']}, crashes/hangs {fautes['crash']}, "
          f"time forfeits {fautes['temps']}")
    print(f"Opponent: illegal moves {fautes_adversaire['illegal']}, crashes/hangs {fautes_adversaire['crash']}, "
          f"time forfeits {fautes_adversaire['temps']}")
    print(("PGN check: " if ok_pgn else "PGN check FAILED: ") + message)
    e = elo(bilan["W"], bilan["D"], bilan["L"])
    if e:
        p, d, bas, haut = e
        ligne = f"Score {100 * p:.1f}%: Elo difference {d:+.0f} (95% interval {bas:+.0f} .. {haut:+.0f})"
        if args.elo:
            ligne += f", rating about {args.elo + d:.0f} ({args.elo + bas:.0f} .. {args.elo + haut:.0f})"
        print(ligne)
    return 0 if ok_pgn and not any(fautes.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
