#!/usr/bin/env python3
"""The data and the fit of Talvor's win/draw/loss model (uci/wdl.cpp, doc/wdl.md).

Three steps, each reading what the one before wrote, so that a long run can be
stopped and taken up again:

  games   Talvor plays itself and Stockfish at known UCI_Elo levels, a node budget a
          move (with a spread, so games differ), from the openings of match.py, both
          colours; the games go to --pgn.
  scores  every position of those games from ply 10 on is searched by Talvor at a
          fixed node count; each line of --data is
            result_for_side_to_move score_kind score material ply
          (result 1, 0.5 or 0; kind cp or mate; material: pawns 1, minors 3, rooks 5,
          queens 10, both sides).
  fit     the model's constants by maximum likelihood over the positions scored in
          centipawns, and the table of predicted against observed per score bucket
          (markdown, for doc/wdl.md).

Example, from the build directory (about half an hour on two busy cores):
  python3 ../tests/match/wdl_ajuste.py --talvor ./talvor --games 240 \\
      --pgn /tmp/wdl.pgn --data /tmp/wdl.txt games scores fit
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402

VALEURS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 10, "k": 0}
MATERIEL_MAX = 80.0


def adversaires(args):
    """(name, command, options) of each opponent in turn: Talvor itself, then
    Stockfish at each level."""
    liste = [("Talvor", [args.talvor], [("Hash", 16)])]
    for elo in args.elo:
        liste.append((f"Stockfish {elo}", [args.stockfish],
                      [("Hash", 16), ("Threads", 1), ("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]))
    return liste


def parties(args):
    arbitre = match.Arbitre(args.stockfish)
    alea = random.Random(args.seed)
    talvor = match.Moteur([args.talvor], "Talvor")
    talvor.initialise([("Hash", 16)])
    liste = adversaires(args)
    deja = 0
    if os.path.exists(args.pgn):
        with open(args.pgn) as f:
            deja = sum(1 for ligne in f if ligne.startswith("[Event "))
    with open(args.pgn, "a") as pgn:
        for g in range(deja, args.games):
            nom, commande, options = liste[g % len(liste)]
            autre = match.Moteur(commande, nom)
            autre.initialise(options)
            ouverture = match.OUVERTURES[(g // (2 * len(liste))) % len(match.OUVERTURES)]
            talvor_blanc = (g // len(liste)) % 2 == 0
            ordre = [talvor, autre] if talvor_blanc else [autre, talvor]
            limites = match.Limites(noeuds=args.nodes, variation=50)
            coups, resultat, raison, _, _ = match.joue_partie(ordre, arbitre, ouverture, limites, 300, alea=alea)
            autre.ferme()
            if not talvor.vivant():
                talvor = match.Moteur([args.talvor], "Talvor")
                talvor.initialise([("Hash", 16)])
            blanc, noir = ("Talvor", nom) if talvor_blanc else (nom, "Talvor")
            match.ecrit_pgn(pgn, g + 1, blanc, noir, coups, resultat, raison, f"nodes {args.nodes}")
            pgn.flush()
            print(f"game {g + 1}: {blanc} - {noir} {resultat} ({raison}, {len(coups)} plies)", flush=True)
    talvor.ferme()
    arbitre.moteur.ferme()


def lit_parties(chemin):
    """(moves, result) of each game that match.ecrit_pgn wrote."""
    jeux, resultat = [], None
    with open(chemin) as f:
        for ligne in f:
            if ligne.startswith("[Result "):
                resultat = ligne.split('"')[1]
            elif ligne.strip() and not ligne.startswith("["):
                mots = ligne.split()
                coups = [m for m in mots[:-1] if not m.endswith(".")]
                jeux.append((coups, resultat))
    return jeux


def materiel(fen):
    return sum(VALEURS.get(c.lower(), 0) for c in fen.split()[0] if c.isalpha())


def scores(args):
    jeux = lit_parties(args.pgn)
    faites = 0
    if os.path.exists(args.data):
        with open(args.data) as f:
            faites = sum(1 for ligne in f if ligne.startswith("#"))
    arbitre = match.Arbitre(args.stockfish)
    talvor = match.Moteur([args.talvor], "Talvor")
    talvor.initialise([("Hash", 16)])
    with open(args.data, "a") as sortie:
        for numero, (coups, resultat) in enumerate(jeux[faites:], start=faites + 1):
            if resultat not in ("1-0", "0-1", "1/2-1/2"):
                sortie.write(f"# game {numero}: no result\n")
                continue
            blanc = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[resultat]
            talvor.envoie("ucinewgame")
            lignes = []
            for pli in range(10, len(coups)):
                _, fen, _ = arbitre.examine(coups[:pli])
                talvor.envoie("position startpos moves " + " ".join(coups[:pli]))
                talvor.envoie(f"go nodes {args.score_nodes}")
                recues = []
                if talvor.attend(lambda l: l.startswith("bestmove"), 60, recues) is None:
                    break
                score = None
                for l in recues:
                    mots = l.split()
                    if "score" in mots:
                        i = mots.index("score")
                        score = (mots[i + 1], int(mots[i + 2]))
                if score is None or mots[-1] == "0000":
                    continue
                trait_blanc = fen.split()[1] == "w"
                r = blanc if trait_blanc else 1 - blanc
                lignes.append(f"{r} {score[0]} {score[1]} {materiel(fen)} {pli}\n")
            sortie.write("".join(lignes) + f"# game {numero}: {len(lignes)} positions\n")
            sortie.flush()
            print(f"game {numero}: {len(lignes)} positions", flush=True)
    talvor.ferme()
    arbitre.moteur.ferme()


def sigmoide(x):
    return 1 / (1 + math.exp(-max(-500.0, min(500.0, x))))


def modele(p, s, m):
    a0, a1, b0, b1 = p
    a = a0 + a1 * m / MATERIEL_MAX
    b = max(1.0, b0 + b1 * m / MATERIEL_MAX)
    s = max(-4000, min(4000, s))
    g = sigmoide((s - a) / b)
    pe = sigmoide((-s - a) / b)
    return g, max(0.0, 1 - g - pe), pe


def vraisemblance(p, donnees):
    # A centre below zero would give win and loss more than the whole between them.
    if min(p[0], p[0] + p[1]) < 0 or min(p[2], p[2] + p[3]) < 10:
        return -math.inf
    total = 0.0
    for r, s, m in donnees:
        g, n, pe = modele(p, s, m)
        q = g if r == 1 else pe if r == 0 else n
        total += math.log(max(q, 1e-9))
    return total


def ajuste(donnees, depart, libres):
    """Coordinate search with shrinking steps: enough for four smooth parameters."""
    p = list(depart)
    meilleure = vraisemblance(p, donnees)
    pas = [40.0, 40.0, 20.0, 20.0]
    while max(pas[i] for i in libres) > 0.5:
        ameliore = False
        for i in libres:
            for signe in (1, -1):
                q = list(p)
                q[i] += signe * pas[i]
                v = vraisemblance(q, donnees)
                if v > meilleure:
                    p, meilleure, ameliore = q, v, True
                    break
        if not ameliore:
            pas = [x / 2 for x in pas]
    return p, meilleure


def fit(args):
    donnees = []
    mats = 0
    with open(args.data) as f:
        for ligne in f:
            if ligne.startswith("#"):
                continue
            r, genre, v, m, _ = ligne.split()
            if genre != "cp":
                mats += 1
                continue
            donnees.append((float(r), int(v), int(m)))
    parties_vues = sum(1 for ligne in open(args.data) if ligne.startswith("# game"))
    p2, v2 = ajuste(donnees, [200, 0, 80, 0], [0, 2])
    p4, v4 = ajuste(donnees, p2, [0, 1, 2, 3])
    n = len(donnees)
    print(f"{parties_vues} games, {n} positions scored in centipawns ({mats} mate scores left out)")
    print(f"two parameters  a={p2[0]:.1f} b={p2[2]:.1f}: log-likelihood per position {v2 / n:.4f}")
    print(f"four parameters a={p4[0]:.1f}{p4[1]:+.1f}m b={p4[2]:.1f}{p4[3]:+.1f}m: "
          f"log-likelihood per position {v4 / n:.4f}")
    p = p4
    print(f"\nconst ConstantesWdl constantes_wdl = {{{p[0]:.1f}, {p[1]:.1f}, {p[2]:.1f}, {p[3]:.1f}}};\n")
    bornes = [-10000, -400, -250, -150, -100, -50, -20, 20, 50, 100, 150, 250, 400, 10000]
    print("| score (cp, side to move) | positions | observed W/D/L % | predicted W/D/L % |")
    print("|---|---:|---|---|")
    for bas, haut in zip(bornes, bornes[1:]):
        groupe = [(r, s, m) for r, s, m in donnees if bas <= s < haut]
        if not groupe:
            continue
        k = len(groupe)
        obs = [sum(1 for r, _, _ in groupe if r == x) / k * 100 for x in (1, 0.5, 0)]
        pred = [sum(modele(p, s, m)[i] for _, s, m in groupe) / k * 100 for i in range(3)]
        nom = f"< {haut}" if bas == -10000 else f">= {bas}" if haut == 10000 else f"{bas} .. {haut}"
        print(f"| {nom} | {k} | {obs[0]:.0f} / {obs[1]:.0f} / {obs[2]:.0f} | "
              f"{pred[0]:.0f} / {pred[1]:.0f} / {pred[2]:.0f} |")


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("etapes", nargs="+", choices=["games", "scores", "fit"])
    a.add_argument("--talvor", default="./talvor")
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--elo", type=int, action="append", help="Stockfish levels (default 1350 1700 2100)")
    a.add_argument("--games", type=int, default=240)
    a.add_argument("--nodes", type=int, default=3000, help="node budget a move in the games")
    a.add_argument("--score-nodes", type=int, default=10000, help="node budget of each position's score")
    a.add_argument("--seed", type=int, default=33)
    a.add_argument("--pgn", required=True)
    a.add_argument("--data", required=True)
    global args
    args = a.parse_args()
    args.elo = args.elo or [1350, 1700, 2100]
    for e in args.etapes:
        {"games": parties, "scores": scores, "fit": fit}[e](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
