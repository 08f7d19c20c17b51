#!/usr/bin/env python3
"""Won endgames played out against Stockfish: does Talvor convert them?

Each position of --positions (one FEN a line, the side to move winning; '#' starts a
comment) is played once, Talvor on the winning side, against Stockfish at full
strength, each with its clock (--tc). The referee and the end-of-game rules are those
of match.py (Stockfish judges every move; checkmate, stalemate, the fifty-move rule from
the position's own count, threefold repetition, insufficient material). Talvor is given
the --option settings, for example SyzygyPath=../shared/testdata/syzygy.

  tests/match/finales.py --talvor build/talvor --positions tests/match/finales.epd \\
      --tc 1+0.01 --option SyzygyPath=../shared/testdata/syzygy

Prints each game and the count of wins; exit status 0 when every game is won, 1 when
one is not, 2 when a tool is missing.
"""
import argparse
import os
import shlex
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Arbitre, Moteur, fin_de_partie, temps_de  # noqa: E402


def joue(talvor, adversaire, arbitre, depart, controle):
    base, inc, _ = temps_de(controle)
    horloge = [base, base]
    talvor_trait = 0 if depart.split()[1] == "w" else 1
    moteurs = [None, None]
    moteurs[talvor_trait], moteurs[1 - talvor_trait] = talvor, adversaire
    for m in moteurs:
        m.envoie("ucinewgame")
        m.envoie("isready")
        m.attend(lambda l: l == "readyok", 10)
    coups, positions = [], {}
    while True:
        legaux, fen, echec = arbitre.examine(coups, depart)
        trait = 0 if fen.split()[1] == "w" else 1
        fin = fin_de_partie(coups, legaux, fen, echec, positions, 400)
        if fin:
            return coups, fin[0], fin[1]
        m = moteurs[trait]
        m.envoie(f"position fen {depart}" + (" moves " + " ".join(coups) if coups else ""))
        debut = time.monotonic()
        m.envoie(f"go wtime {horloge[0]} btime {horloge[1]} winc {inc} binc {inc}")
        reponse = m.attend(lambda l: l.startswith("bestmove"), horloge[trait] / 1000 + 5)
        ecoule = int((time.monotonic() - debut) * 1000)
        perte = "0-1" if trait == 0 else "1-0"
        if reponse is None:
            return coups, perte, f"{m.nom}: no bestmove"
        horloge[trait] -= ecoule
        if horloge[trait] < 0:
            return coups, perte, f"{m.nom} lost on time"
        horloge[trait] += inc
        coup = reponse.split()[1] if len(reponse.split()) > 1 else ""
        if coup not in legaux:
            return coups, perte, f"{m.nom} played an illegal move '{coup}'"
        coups.append(coup)


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--talvor", required=True)
    a.add_argument("--launcher", default="", help="program that runs Talvor (wine)")
    a.add_argument("--positions", required=True)
    a.add_argument("--tc", default="1+0.01")
    a.add_argument("--option", action="append", default=[], metavar="NAME=VALUE")
    a.add_argument("--referee", default="/usr/games/stockfish")
    a.add_argument("--opponent", default="/usr/games/stockfish")
    a.add_argument("--limit", type=int, default=0, help="play only the first N positions")
    a.add_argument("--index", type=int, action="append", default=[], help="play position I (from 1; repeatable)")
    args = a.parse_args()
    lanceur = shlex.split(args.launcher)
    for outil in [args.referee, args.opponent]:
        if not shutil.which(outil):
            print(f"missing tool: {outil}", file=sys.stderr)
            return 2
    fens = []
    with open(args.positions) as f:
        for ligne in f:
            ligne = ligne.split("#")[0].strip()
            if ligne:
                fens.append(ligne)
    if args.index:
        fens = [fens[i - 1] for i in args.index if 1 <= i <= len(fens)]
    if args.limit:
        fens = fens[:args.limit]
    options = [("Hash", 16)] + [tuple(o.split("=", 1)) for o in args.option]
    arbitre = Arbitre(args.referee)
    gagnees = 0
    talvor = adversaire = None
    for i, fen in enumerate(fens):
        if talvor is None or not talvor.vivant():
            talvor = Moteur(lanceur + [args.talvor], "Talvor")
            if not talvor.initialise(options):
                print("Talvor did not start", file=sys.stderr)
                return 1
        if adversaire is None or not adversaire.vivant():
            adversaire = Moteur([args.opponent], "Stockfish")
            adversaire.initialise([("Hash", 16), ("Threads", 1), ("Move Overhead", 100)])
        coups, resultat, raison = joue(talvor, adversaire, arbitre, fen, args.tc)
        gagne = resultat == ("1-0" if fen.split()[1] == "w" else "0-1")
        gagnees += gagne
        print(f"{i + 1:3d} {fen}: {resultat} ({raison}, {len(coups)} plies){'' if gagne else '  NOT WON'}",
              flush=True)
    for m in (talvor, adversaire, arbitre.moteur):
        if m:
            m.ferme()
    print(f"Talvor won {gagnees} of {len(fens)} at {args.tc}" +
          (f" with {', '.join(args.option)}" if args.option else ""))
    return 0 if gagnees == len(fens) else 1


if __name__ == "__main__":
    sys.exit(main())
