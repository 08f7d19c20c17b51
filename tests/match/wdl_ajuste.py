#!/usr/bin/env python3
"""The data and the fit of Talvor's win/draw/loss model (uci/wdl.cpp, doc/wdl.md).

Three steps, each reading what the one before wrote, so that a long run can be
stopped and taken up again:

  games   Talvor plays itself and Stockfish at known UCI_Elo levels, a node budget a
          move (with a spread, so games differ) or a clock (--tc), from the openings of
          match.py, both colours; the games go to --pgn.
  scores  every position of those games from ply 10 on is searched by Talvor at a
          fixed node count; each line of --data is
            result_for_side_to_move score_kind score material ply
          (result 1, 0.5 or 0; kind cp or mate; material: pawns 1, minors 3, rooks 5,
          queens 10, both sides). A game lost by a fault or cut at the ply limit is
          left out.
  fit     each candidate model's constants by maximum likelihood over the positions
          scored in centipawns of four games in five, split by game; its log-likelihood
          on the fifth held out and over five folds; the constants of the best on the
          held-out games, a few of its points, and the table of predicted against
          observed per score bucket on the held-out games, before (the constants
          uci/wdl.cpp shipped with) and after (markdown, for doc/wdl.md). The fit needs
          numpy (Debian's python3-numpy, with Debian's /usr/bin/python3).

Example, from the build directory (the games of doc/wdl.md, about 40 minutes on two
busy cores):
  python3 ../tests/match/wdl_ajuste.py --talvor ./talvor --games 500 --elo 1350 \\
      --elo 1700 --elo 2100 --elo 2500 --pgn /tmp/n.pgn --data /tmp/n.txt games scores
  python3 ../tests/match/wdl_ajuste.py --talvor ./talvor --games 160 --tc 2+0.05 \\
      --seed 34 --pgn /tmp/t.pgn --data /tmp/t.txt games scores
  /usr/bin/python3 ../tests/match/wdl_ajuste.py --pgn /tmp/n.pgn --data /tmp/n.txt \\
      --data /tmp/t.txt fit
"""
import argparse
import math
import os
import random
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402

try:
    import numpy as np  # the fit only: Debian's python3-numpy
except ImportError:
    np = None

VALEURS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 10, "k": 0}
MATERIEL_MAX = 80.0


def adversaires(args):
    """(name, command, options) of each opponent in turn: Talvor itself, then
    Stockfish at each level."""
    liste = [("Talvor", [args.talvor], [("Hash", 16)])]
    for elo in args.elo:
        options = [("Hash", 16), ("Threads", 1), ("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]
        # On a clock, a busy machine's latency would otherwise lose Stockfish games on time.
        if args.tc:
            options.append(("Move Overhead", 200))
        liste.append((f"Stockfish {elo}", [args.stockfish], options))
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
            if args.tc:
                limites = match.Limites(tc=args.tc)
            else:
                limites = match.Limites(noeuds=args.nodes, variation=50)
            coups, resultat, raison, _, _ = match.joue_partie(ordre, arbitre, ouverture, limites, 300, alea=alea)
            autre.ferme()
            if not talvor.vivant():
                talvor = match.Moteur([args.talvor], "Talvor")
                talvor.initialise([("Hash", 16)])
            blanc, noir = ("Talvor", nom) if talvor_blanc else (nom, "Talvor")
            match.ecrit_pgn(pgn, g + 1, blanc, noir, coups, resultat, raison, limites.texte())
            pgn.flush()
            print(f"game {g + 1}: {blanc} - {noir} {resultat} ({raison}, {len(coups)} plies)", flush=True)
    talvor.ferme()
    arbitre.moteur.ferme()


FAUTES = (" on time", "no bestmove", "illegal move", "adjudicated")


def lit_parties(chemin):
    """(moves, result) of each game that match.ecrit_pgn wrote. A game an engine lost
    by a fault (its clock on a busy machine, a crash) has no result to learn from, nor
    one cut at the ply limit: it was called a draw with one side often far ahead."""
    jeux, resultat = [], None
    with open(chemin) as f:
        for ligne in f:
            if ligne.startswith("[Result "):
                resultat = ligne.split('"')[1]
            elif ligne.startswith("[Termination ") and any(x in ligne for x in FAUTES):
                resultat = "fault" if "adjudicated" not in ligne else "adjudicated"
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
    if os.path.exists(args.data[0]):
        with open(args.data[0]) as f:
            faites = sum(1 for ligne in f if ligne.startswith("#"))
    arbitre = match.Arbitre(args.stockfish)
    talvor = match.Moteur([args.talvor], "Talvor")
    talvor.initialise([("Hash", 16)])
    with open(args.data[0], "a") as sortie:
        for numero, (coups, resultat) in enumerate(jeux[faites:], start=faites + 1):
            if resultat not in ("1-0", "0-1", "1/2-1/2"):
                sortie.write(f"# game {numero}: no result ({resultat})\n")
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
    return 1 / (1 + np.exp(-np.clip(x, -500.0, 500.0)))


def borne(s):
    return np.clip(s, -4000, 4000)


# The candidate models: each a function (constants, score, material, ply) -> (win,
# draw, loss) for the side to move, on numpy arrays, with a test of the constants it
# cannot take (MODELES below has both and where the search starts). All are symmetric
# in the side to move but "centres", which asks whether each side needs a centre.

def actuel(p, s, m, _):
    """One centre a and one width b on each side, both moving with the material."""
    a0, a1, b0, b1 = p
    a = a0 + a1 * m / MATERIEL_MAX
    b = np.maximum(1.0, b0 + b1 * m / MATERIEL_MAX)
    g = sigmoide((borne(s) - a) / b)
    pe = sigmoide((-borne(s) - a) / b)
    return g, np.maximum(0.0, 1 - g - pe), pe


def actuel_exclu(p):
    return min(p[0], p[0] + p[1]) < 0 or min(p[2], p[2] + p[3]) < 10


def centres(p, s, m, _):
    """A centre of its own for the win and for the loss of the side to move."""
    aw0, aw1, al0, al1, b0, b1 = p
    b = np.maximum(1.0, b0 + b1 * m / MATERIEL_MAX)
    g = sigmoide((borne(s) - aw0 - aw1 * m / MATERIEL_MAX) / b)
    pe = sigmoide((-borne(s) - al0 - al1 * m / MATERIEL_MAX) / b)
    return g, np.maximum(0.0, 1 - g - pe), pe


def centres_exclu(p):
    return min(p[0] + p[2], p[0] + p[1] + p[2] + p[3]) < 0 or min(p[4], p[4] + p[5]) < 10


def nulle_a_part(p, s, m, _):
    """A draw rate of its own, falling as the score grows (a logistic of the squared
    score and the material), and who wins the decisive games (a logistic of the score
    with no centre)."""
    d0, d1, d2, b = p
    x = borne(s) / 100
    nulle = sigmoide(d0 + d1 * m / MATERIEL_MAX - d2 * x * x)
    g = (1 - nulle) * sigmoide(borne(s) / np.maximum(1.0, b))
    return g, nulle, 1 - nulle - g


def nulle_a_part_exclu(p):
    return p[2] < 0 or p[3] < 10


def nulle_abs(p, s, m, _):
    """As above with the draw rate falling with the score's size (not its square),
    smoothed near zero, and the decisive games' width moving with the material."""
    d0, d1, d2, b0, b1 = p
    x = borne(s) / 100
    nulle = sigmoide(d0 + d1 * m / MATERIEL_MAX - d2 * (np.sqrt(x * x + 1) - 1))
    b = np.maximum(1.0, b0 + b1 * m / MATERIEL_MAX)
    g = (1 - nulle) * sigmoide(borne(s) / b)
    return g, nulle, 1 - nulle - g


def nulle_abs_exclu(p):
    return p[2] < 0 or min(p[3], p[3] + p[4]) < 10


def nulle_pente(p, s, m, _):
    """As "nulle_abs" with the draw rate's fall with the score moving with the material."""
    d0, d1, d2, d3, b0, b1 = p
    x = borne(s) / 100
    nulle = sigmoide(d0 + d1 * m / MATERIEL_MAX - (d2 + d3 * m / MATERIEL_MAX) * (np.sqrt(x * x + 1) - 1))
    b = np.maximum(1.0, b0 + b1 * m / MATERIEL_MAX)
    g = (1 - nulle) * sigmoide(borne(s) / b)
    return g, nulle, 1 - nulle - g


def nulle_pente_exclu(p):
    return min(p[2], p[2] + p[3]) < 0 or min(p[4], p[4] + p[5]) < 10


def nulle_coups(p, s, m, pli):
    """The draw-rate model with the move number as its second input instead of the
    material."""
    d0, d1, d2, b0, b1 = p
    t = np.minimum(pli, 200) / 100
    x = borne(s) / 100
    nulle = sigmoide(d0 + d1 * t - d2 * (np.sqrt(x * x + 1) - 1))
    b = np.maximum(1.0, b0 + b1 * t)
    g = (1 - nulle) * sigmoide(borne(s) / b)
    return g, nulle, 1 - nulle - g


def nulle_les_deux(p, s, m, pli):
    """The draw-rate model with both the material and the move number."""
    d0, d1, d2, d3, b0, b1, b2 = p
    t = np.minimum(pli, 200) / 100
    x = borne(s) / 100
    nulle = sigmoide(d0 + d1 * m / MATERIEL_MAX + d2 * t - d3 * (np.sqrt(x * x + 1) - 1))
    b = np.maximum(1.0, b0 + b1 * m / MATERIEL_MAX + b2 * t)
    g = (1 - nulle) * sigmoide(borne(s) / b)
    return g, nulle, 1 - nulle - g


def nulle_les_deux_exclu(p):
    return p[3] < 0 or min(p[4], p[4] + p[5], p[4] + 2 * p[6], p[4] + p[5] + 2 * p[6]) < 10


MODELES = {
    "actuel": (actuel, [200, 0, 300, 0], actuel_exclu),
    "centres": (centres, [200, 0, 200, 0, 300, 0], centres_exclu),
    "nulle": (nulle_a_part, [-1.0, 0.0, 0.1, 150], nulle_a_part_exclu),
    "nulle_abs": (nulle_abs, [-1.0, 0.0, 0.5, 150, 0], nulle_abs_exclu),
    "nulle_pente": (nulle_pente, [-1.0, 0.0, 0.5, 0.0, 150, 0], nulle_pente_exclu),
    "nulle_coups": (nulle_coups, [-1.0, 0.0, 0.5, 150, 0], nulle_abs_exclu),
    "nulle_les_deux": (nulle_les_deux, [-1.0, 0.0, 0.0, 0.5, 150, 0, 0], nulle_les_deux_exclu),
}


def vraisemblance(nom, p, donnees):
    """Mean log-likelihood per position of the games' results."""
    f, _, exclu = MODELES[nom]
    if exclu(p):
        return -math.inf
    r, sc, m, pli = donnees
    g, d, pe = f(p, sc, m, pli)
    q = np.where(r == 1, g, np.where(r == 0, pe, d))
    return float(np.mean(np.log(np.maximum(q, 1e-9))))


def ajuste(nom, donnees, depart=None):
    """Nelder-Mead on the negative log-likelihood, started again from where it stopped
    (a simplex can shrink before the optimum)."""
    p, v = nelder_mead(nom, donnees, list(depart or MODELES[nom][1]))
    while True:
        q, w = nelder_mead(nom, donnees, p)
        if w <= v + 1e-6:
            return (q, w) if w > v else (p, v)
        p, v = q, w


def nelder_mead(nom, donnees, x0):
    cout = lambda x: -vraisemblance(nom, x, donnees)  # noqa: E731
    n = len(x0)
    simplexe = [x0] + [[v + (0.25 * v if i == j and v else (0.5 if i == j else 0)) for j, v in enumerate(x0)]
                       for i in range(n)]
    valeurs = [cout(x) for x in simplexe]
    for _ in range(400 * n):
        ordre = sorted(range(n + 1), key=lambda i: valeurs[i])
        simplexe = [simplexe[i] for i in ordre]
        valeurs = [valeurs[i] for i in ordre]
        if valeurs[-1] - valeurs[0] < 1e-7:
            break
        centre = [sum(x[j] for x in simplexe[:-1]) / n for j in range(n)]
        pire = simplexe[-1]
        point = lambda t: [c + t * (c - w) for c, w in zip(centre, pire)]  # noqa: E731
        r = point(1)
        vr = cout(r)
        if vr < valeurs[0]:
            e = point(2)
            ve = cout(e)
            simplexe[-1], valeurs[-1] = (e, ve) if ve < vr else (r, vr)
        elif vr < valeurs[-2]:
            simplexe[-1], valeurs[-1] = r, vr
        else:
            c = point(-0.5)
            vc = cout(c)
            if vc < valeurs[-1]:
                simplexe[-1], valeurs[-1] = c, vc
            else:
                simplexe = [simplexe[0]] + [[(a + b) / 2 for a, b in zip(simplexe[0], x)] for x in simplexe[1:]]
                valeurs = [valeurs[0]] + [cout(x) for x in simplexe[1:]]
    i = min(range(n + 1), key=lambda i: valeurs[i])
    return simplexe[i], -valeurs[i]


def lit_donnees(chemins):
    """{(file, game): [(result, score, material, ply)]} of the positions scored in
    centipawns, and the number of mate scores left out."""
    jeux, mats = {}, 0
    for f_num, chemin in enumerate(chemins):
        courantes = []
        with open(chemin) as f:
            for ligne in f:
                if ligne.startswith("# game"):
                    numero = int(ligne.split()[2].rstrip(":"))
                    if courantes:
                        jeux[(f_num, numero)] = courantes
                    courantes = []
                    continue
                r, genre, v, m, pli = ligne.split()
                if genre != "cp":
                    mats += 1
                    continue
                courantes.append((float(r), int(v), int(m), int(pli)))
    return jeux, mats


def tableaux(lignes):
    """The positions as four arrays: result, score, material, ply."""
    return tuple(np.array([x[i] for x in lignes], dtype=float) for i in range(4))


BORNES = [-10000, -400, -250, -150, -100, -50, -20, 20, 50, 100, 150, 250, 400, 10000]


def table(modeles, donnees):
    """Per score bucket: positions, observed W/D/L % and each model's mean prediction."""
    r, sc, m, pli = donnees
    tete = "| score (cp, side to move) | positions | observed W/D/L % | " + \
        " | ".join(f"{nom} W/D/L %" for nom, _, _ in modeles) + " |"
    sortie = [tete, "|---|---:|---|" + "---|" * len(modeles)]
    for bas, haut in zip(BORNES, BORNES[1:]):
        dans = (sc >= bas) & (sc < haut)
        k = int(dans.sum())
        if not k:
            continue
        obs = [float((r[dans] == v).mean()) * 100 for v in (1, 0.5, 0)]
        nom = f"< {haut}" if bas == -10000 else f">= {bas}" if haut == 10000 else f"{bas} .. {haut}"
        texte = f"| {nom} | {k} | {obs[0]:.0f} / {obs[1]:.0f} / {obs[2]:.0f} |"
        for _, f, p in modeles:
            pred = [float(np.mean(x)) * 100 for x in f(p, sc[dans], m[dans], pli[dans])]
            texte += f" {pred[0]:.0f} / {pred[1]:.0f} / {pred[2]:.0f} |"
        sortie.append(texte)
    return "\n".join(sortie)


def monotonie(f, p):
    """Whether win rises and loss falls with the score at every material: the review's
    losses need it."""
    cp = np.arange(-3000, 3001, 5, dtype=float)
    for m in range(0, 81):
        g, _, pe = f(p, cp, np.full_like(cp, m), np.full_like(cp, 60))
        if np.any(np.diff(g) < -1e-12) or np.any(np.diff(pe) > 1e-12):
            return f"NOT monotone at material {m}"
    return "monotone in the score at every material"


# The model uci/wdl.cpp had before this fit, as it shipped: the reference to beat.
AVANT = [431.2, -405.6, 328.1, -97.8]


def fit(args):
    jeux, mats = lit_donnees(args.data)
    # Split by game, not by position: the positions of one game share its result.
    # The opponents take turns by game number: a hash of it, not the number itself, picks
    # the folds, or one fold would hold one opponent's games.
    pli_de = {k: zlib.crc32(f"{k[0]} {k[1]}".encode()) % args.held_out for k in jeux}
    tenus = {k: v for k, v in jeux.items() if pli_de[k] == 0}
    appris = {k: v for k, v in jeux.items() if pli_de[k] != 0}
    test = [x for v in tenus.values() for x in v]
    apprentissage = [x for v in appris.values() for x in v]
    print(f"{len(jeux)} games, {len(apprentissage) + len(test)} positions scored in centipawns "
          f"({mats} mate scores left out); fitted on {len(appris)} games ({len(apprentissage)} positions), "
          f"held out {len(tenus)} games ({len(test)} positions)")
    if np is None:
        sys.exit("the fit needs numpy: Debian's python3-numpy, run with /usr/bin/python3")
    a_compter, t_compter = tableaux(apprentissage), tableaux(test)
    print(f"before (shipped constants {AVANT}): held-out log-likelihood per position "
          f"{vraisemblance('actuel', AVANT, t_compter):.4f}")
    resultats = {}
    for nom in args.model or MODELES:
        # The two centres start where the one centre ended.
        depart = None
        if nom == "centres" and "actuel" in resultats:
            a0, a1, b0, b1 = resultats["actuel"]
            depart = [a0, a1, a0, a1, b0, b1]
        p, v = ajuste(nom, a_compter, depart)
        vt = vraisemblance(nom, p, t_compter)
        resultats[nom] = p
        # Every game held out once (k folds by game): less luck in the choice than one split.
        total = 0.0
        for pli_k in range(args.held_out):
            dedans = tableaux([x for k, v in jeux.items() if pli_de[k] != pli_k for x in v])
            dehors = tableaux([x for k, v in jeux.items() if pli_de[k] == pli_k for x in v])
            q, _ = ajuste(nom, dedans, p)
            total += vraisemblance(nom, q, dehors) * len(dehors[0])
        vk = total / (len(apprentissage) + len(test))
        print(f"{nom:14s} {len(p)} constants: fitted {v:.4f}, held out {vt:.4f}, {args.held_out} folds {vk:.4f}  "
              f"[{', '.join(f'{x:.4g}' for x in p)}]", flush=True)
    choisi = args.choose or max(resultats, key=lambda n: vraisemblance(n, resultats[n], t_compter))
    print(f"\nchosen: {choisi}\n")
    # Rounded as uci/wdl.cpp writes them, so that the points below are the shipped model's.
    f, p = MODELES[choisi][0], [float(f"{x:.4g}") for x in resultats[choisi]]
    print(f"const ConstantesWdl constantes_wdl = {{{', '.join(f'{x:.4g}' for x in p)}}};")
    print("A few points of the chosen model, per mille (cp, material: win draw loss):")
    for cp in (0, 30, 100, 250, 600, -150):
        print("   ", "  ".join(f"{cp:5d} {m:2d}: " + " ".join(f"{1000 * float(v):6.1f}" for v in f(p, cp, m, 60))
                             for m in (8, 40, 78)))
    print(monotonie(f, p))
    print("Held-out games:")
    print(table([("before", actuel, AVANT), (choisi, f, p)], t_compter))


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("etapes", nargs="+", choices=["games", "scores", "fit"])
    a.add_argument("--talvor", default="./talvor")
    a.add_argument("--stockfish", default="/usr/games/stockfish")
    a.add_argument("--elo", type=int, action="append", help="Stockfish levels (default 1350 1700 2100)")
    a.add_argument("--games", type=int, default=240)
    a.add_argument("--nodes", type=int, default=3000, help="node budget a move in the games")
    a.add_argument("--tc", help="a clock for the games instead of the node budget, e.g. 2+0.05")
    a.add_argument("--score-nodes", type=int, default=10000, help="node budget of each position's score")
    a.add_argument("--seed", type=int, default=33)
    a.add_argument("--pgn", required=True)
    a.add_argument("--data", required=True, action="append",
                   help="positions' file; fit takes several, games and scores the first")
    a.add_argument("--held-out", type=int, default=5,
                   help="one game in N is held out of the fit (and N folds)")
    a.add_argument("--model", action="append", choices=list(MODELES), help="models to fit (default all)")
    a.add_argument("--choose", choices=list(MODELES), help="the model whose table is printed (default the best "
                   "held out)")
    global args
    args = a.parse_args()
    args.elo = args.elo or [1350, 1700, 2100]
    if ("games" in args.etapes or "scores" in args.etapes) and len(args.data) > 1:
        a.error("games and scores write one --data")
    for e in args.etapes:
        {"games": parties, "scores": scores, "fit": fit}[e](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
