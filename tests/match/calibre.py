#!/usr/bin/env python3
"""Measures Talvor's playing strength at a chosen level (UCI_LimitStrength, UCI_Elo)
against Stockfish at the same UCI_Elo, or against Talvor at another level.

Stockfish's UCI_Elo (1350 to 2850 for Debian's 15.1) is anchored to a public rating
list: when Talvor at UCI_Elo N plays even with Stockfish at UCI_Elo N, Talvor's level N
is on that scale. Each opening of the book (../shared/testdata/openings.pgn) is played
with both colours; games are played and judged by match.py's game loop (Stockfish lists
the legal moves, pgn-extract replays the PGN). One line per game shows the progress;
the summary gives W/D/L from Talvor's side (level A's in --versus mode), the Elo
difference with its 95 % interval, and the forfeits, illegal moves and crashes of each
side.

Exit status: 0 when the side measured made no fault, 1 otherwise, 2 when a tool or the
book is missing.

Examples, from the repository root after building:
  tests/match/calibre.py --elo 1600 --games 100 --concurrency 3
  tests/match/calibre.py --elo full --stockfish-elo 2500 --games 20 --concurrency 3
  tests/match/calibre.py --elo 1900 --versus 1600 --games 40 --concurrency 3
"""
import argparse
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ab import VALEURS_PAIRES, VALEURS_PARTIES, Match, elo_intervalle, ouvertures_si_pret  # noqa: E402
from match import Limites, Moteur, ecrit_pgn, joue_partie, verifie_pgn  # noqa: E402

RACINE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIVRE_DEFAUT = os.path.join(RACINE, "..", "shared", "testdata", "openings.pgn")

MESURE, ADVERSAIRE = "A", "B"


def options_talvor(elo, hash_mo):
    """A Talvor at UCI_Elo `elo`, or at full strength for "full"; no book of its own."""
    options = [("Hash", hash_mo), ("OwnBook", "false")]
    if elo == "full":
        return options + [("UCI_LimitStrength", "false")]
    return options + [("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]


def options_stockfish(elo, hash_mo):
    # One thread as Talvor; its default overhead of 10 ms is too little on a loaded machine.
    return [("Hash", hash_mo), ("Threads", 1), ("Move Overhead", 100),
            ("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]


class Calibration(Match):
    """ab.py's pairs of games, between two configured engines, without SPRT."""
    cotes = (MESURE, ADVERSAIRE)

    def __init__(self, args, joueurs, ouvertures):
        self.args = args
        self.joueurs = joueurs  # side -> (name, command, options)
        self.ouvertures = ouvertures
        self.verrou = threading.Lock()
        self.prochaine_paire = 0
        self.parties = {}  # game index -> (moves, result, reason, A plays white)
        self.wdl = [0, 0, 0]
        self.paires = [0] * 5
        self.fautes = {c: {"temps": 0, "illegal": 0, "crash": 0} for c in (MESURE, ADVERSAIRE)}
        self.limites = Limites(tc=args.tc)
        self.arret = False
        self.debut = time.monotonic()

    def nom(self, cote):
        return self.joueurs[cote][0]

    def ouvre(self, cote):
        nom, commande, options = self.joueurs[cote]
        m = Moteur(commande, nom)
        if not m.initialise(options):
            m.ferme()
            return None
        return m

    def joue(self, ordre, arbitre, ouverture, g, journal):
        coups, resultat, raison, nom_fautif, faute = joue_partie(
            ordre, arbitre, ouverture, self.limites, self.args.max_plies)
        fautif = None
        if nom_fautif:
            fautif = MESURE if nom_fautif == self.joueurs[MESURE][0] else ADVERSAIRE
        return coups, resultat, raison, fautif, faute

    def apres_partie(self, g, journal):
        pass

    def apres_paire(self):
        pass

    def affiche_partie(self, g, coups, resultat, raison, a_blanc):
        a, b = self.joueurs[MESURE][0], self.joueurs[ADVERSAIRE][0]
        blanc, noir = (a, b) if a_blanc else (b, a)
        w, d, l = self.wdl
        ligne = f"game {g + 1:4d}/{self.args.games}: {blanc} - {noir} {resultat:7s} ({raison}, {len(coups)} plies)" \
                f"  W/D/L {w}/{d}/{l}"
        e = elo_intervalle(self.wdl[::-1], VALEURS_PARTIES)
        if e:
            ligne += f"  Elo {e[0]:+.0f}"
        ligne += f"  {time.monotonic() - self.debut:.0f}s"
        print(ligne, flush=True)

    def bilan(self):
        a, b = self.joueurs[MESURE][0], self.joueurs[ADVERSAIRE][0]
        w, d, l = self.wdl
        print(f"\n{a} vs {b} at {self.args.tc}: W/D/L {w}/{d}/{l} ({w + d + l} games, "
              f"{len(self.ouvertures)} openings with both colours), {time.monotonic() - self.debut:.0f}s")
        e = elo_intervalle(self.wdl[::-1], VALEURS_PARTIES)
        if e:
            print(f"Elo difference {e[0]:+.0f} +- {(e[2] - e[1]) / 2:.0f} "
                  f"(95% interval {e[1]:+.0f} .. {e[2]:+.0f}), trinomial")
        e = elo_intervalle(self.paires, VALEURS_PAIRES)
        if e:
            print(f"Elo difference {e[0]:+.0f} +- {(e[2] - e[1]) / 2:.0f} "
                  f"(95% interval {e[1]:+.0f} .. {e[2]:+.0f}), pentanomial over game pairs")
        for cote in (MESURE, ADVERSAIRE):
            f = self.fautes[cote]
            print(f"{self.joueurs[cote][0]}: time forfeits {f['temps']}, illegal moves {f['illegal']}, "
                  f"crashes/hangs {f['crash']}")


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--talvor", default=os.path.join(RACINE, "build", "talvor"),
                   help="the engine (default: build/talvor of this checkout)")
    a.add_argument("--elo", required=True,
                   help="Talvor's UCI_Elo, or 'full' for its full strength (UCI_LimitStrength off)")
    a.add_argument("--stockfish-elo", type=int, help="Stockfish's UCI_Elo (default: --elo)")
    a.add_argument("--versus", type=int, metavar="ELO",
                   help="play Talvor at this UCI_Elo instead of Stockfish (are the levels in order?)")
    a.add_argument("--games", type=int, default=100, help="games, rounded up to pairs (default 100)")
    a.add_argument("--tc", default="10+0.1", help="base+increment in seconds (default %(default)s)")
    a.add_argument("--concurrency", type=int, default=1, help="games played at once (default 1)")
    a.add_argument("--book", default=LIVRE_DEFAUT, help="PGN of balanced openings (default: %(default)s)")
    a.add_argument("--first-opening", type=int, default=0, help="index of the first opening, to split runs")
    a.add_argument("--hash", type=int, default=16, help="Hash of both engines in MB (default 16)")
    a.add_argument("--max-plies", type=int, default=400, help="a game this long is a draw (default 400)")
    a.add_argument("--pgn", default=os.path.join(tempfile.gettempdir(), f"calibre-{os.getpid()}.pgn"),
                   help="where the games are written, then checked by pgn-extract (default: %(default)s)")
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--referee", default="/usr/games/stockfish")
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    args = a.parse_args()
    if args.elo != "full" and not args.elo.isdigit():
        a.error("--elo takes a number or 'full'")
    if args.versus is None and args.stockfish_elo is None:
        if args.elo == "full":
            a.error("--elo full needs --stockfish-elo or --versus")
        args.stockfish_elo = int(args.elo)

    outils = (args.talvor, args.referee, args.pgn_extract) + ((args.stockfish,) if args.versus is None else ())
    ouvertures = ouvertures_si_pret(outils, args.book, args.pgn_extract)
    if ouvertures is None:
        return 2

    talvor = os.path.abspath(args.talvor)
    nom_a = "Talvor full" if args.elo == "full" else f"Talvor {args.elo}"
    joueurs = {MESURE: (nom_a, [talvor], options_talvor(args.elo, args.hash))}
    if args.versus is not None:
        joueurs[ADVERSAIRE] = (f"Talvor {args.versus}", [talvor], options_talvor(str(args.versus), args.hash))
    else:
        joueurs[ADVERSAIRE] = (f"Stockfish {args.stockfish_elo}", [args.stockfish],
                               options_stockfish(args.stockfish_elo, args.hash))
    print(f"{nom_a} vs {joueurs[ADVERSAIRE][0]}: {args.games} games at {args.tc}, {len(ouvertures)} openings "
          f"from {args.book}, concurrency {args.concurrency}", flush=True)

    c = Calibration(args, joueurs, ouvertures)

    c.joue_tout()

    ordre = sorted(c.parties)
    with open(args.pgn, "w") as pgn:
        for g in ordre:
            coups, resultat, raison, a_blanc = c.parties[g]
            blanc, noir = (joueurs[MESURE][0], joueurs[ADVERSAIRE][0])[::1 if a_blanc else -1]
            ecrit_pgn(pgn, g + 1, blanc, noir, coups, resultat, raison, args.tc)
    ok_pgn, message = verifie_pgn(args.pgn, [c.parties[g][0] for g in ordre], args.pgn_extract)
    print(("PGN check: " if ok_pgn else "PGN check FAILED: ") + message + f" ({args.pgn})")
    c.bilan()
    return 0 if ok_pgn and not any(c.fautes[MESURE].values()) else 1


if __name__ == "__main__":
    sys.exit(main())
