#!/usr/bin/env python3
"""Talvor's Syzygy probes against Debian's `fathom` prober.

Draws random legal positions spread over the tables of a folder (both sides to move,
and positions with an en-passant capture when the table has a pawn on each side),
then compares:
  - the WDL and DTZ that `talvor-tools tb` reads with those `fathom` prints;
  - with --engine, the move the engine chooses (`go depth D`): it must keep the
    result fathom gives the position (a winning move from a win, a winning or drawing
    move from a draw).
Prints the counts and every disagreement; exit status 1 on any.

  tests/tablebases/oracle_syzygy.py --tools build/talvor-tools --engine build/talvor \\
      --tables ../shared/testdata/syzygy --positions 1000
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time

PIECES = "KQRBNP"


def attaques(piece, case, occupees, blanc):
    """Squares a piece on `case` attacks (0 = a1)."""
    f, r = case % 8, case // 8
    res = set()
    t = piece.upper()
    if t == "P":
        dr = 1 if blanc else -1
        for df in (-1, 1):
            if 0 <= f + df < 8 and 0 <= r + dr < 8:
                res.add((r + dr) * 8 + f + df)
        return res
    if t == "N":
        sauts = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
    elif t == "K":
        sauts = [(a, b) for a in (-1, 0, 1) for b in (-1, 0, 1) if a or b]
    else:
        sauts = []
    for df, dr in sauts:
        if 0 <= f + df < 8 and 0 <= r + dr < 8:
            res.add((r + dr) * 8 + f + df)
    directions = []
    if t in "RQ":
        directions += [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if t in "BQ":
        directions += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for df, dr in directions:
        ff, rr = f + df, r + dr
        while 0 <= ff < 8 and 0 <= rr < 8:
            res.add(rr * 8 + ff)
            if rr * 8 + ff in occupees:
                break
            ff, rr = ff + df, rr + dr
    return res


def attaquee(plateau, case, par_blanc):
    occ = set(plateau)
    for s, p in plateau.items():
        if p.isupper() == par_blanc and case in attaques(p, s, occ, par_blanc):
            return True
    return False


def fen_de(plateau, blanc, ep):
    rangs = []
    for r in range(7, -1, -1):
        ligne, vides = "", 0
        for f in range(8):
            p = plateau.get(r * 8 + f)
            if p:
                if vides:
                    ligne += str(vides)
                vides = 0
                ligne += p
            else:
                vides += 1
        if vides:
            ligne += str(vides)
        rangs.append(ligne)
    ep_txt = "-" if ep is None else "abcdefgh"[ep % 8] + str(ep // 8 + 1)
    return "/".join(rangs) + (" w " if blanc else " b ") + "- " + ep_txt + " 0 1"


def position_au_hasard(h, table, blanc, avec_ep):
    """A legal position of the table's material, or None."""
    blancs, noirs = table.split("v")
    pieces = [c for c in blancs] + [c.lower() for c in noirs]
    for _ in range(200):
        plateau = {}
        ep = None
        ok = True
        for p in pieces:
            cases = [s for s in range(64) if s not in plateau and not (p in "Pp" and (s < 8 or s >= 56))]
            plateau[h.choice(cases)] = p
        if avec_ep:
            # The side not to move has just pushed a pawn two squares, beside a pawn of
            # the side to move.
            pion_pousse = "p" if blanc else "P"
            rang = 4 if blanc else 3
            cases = [s for s, p in plateau.items() if p == pion_pousse]
            if not cases:
                return None
            s = cases[0]
            del plateau[s]
            f = h.randrange(8)
            cible = rang * 8 + f
            derriere = cible + (8 if blanc else -8)
            depart = cible + (16 if blanc else -16)
            if cible in plateau or derriere in plateau or depart in plateau:
                continue
            plateau[cible] = pion_pousse
            capteur = "P" if blanc else "p"
            capteurs = [s for s, p in plateau.items() if p == capteur]
            voisins = [cible + d for d in (-1, 1) if 0 <= f + d < 8 and cible + d not in plateau]
            if not capteurs or not voisins:
                continue
            del plateau[capteurs[0]]
            plateau[h.choice(voisins)] = capteur
            ep = derriere
        rois = {p: s for s, p in plateau.items() if p in "Kk"}
        if abs(rois["K"] % 8 - rois["k"] % 8) <= 1 and abs(rois["K"] // 8 - rois["k"] // 8) <= 1:
            continue
        # The side not to move is not in check.
        if attaquee(plateau, rois["k"] if blanc else rois["K"], blanc):
            continue
        if ok:
            return fen_de(plateau, blanc, ep)
    return None


def meme_coup(san_fathom, uci, san):
    """Whether fathom's text names our move: fathom may tell two pieces apart by rank
    where SAN uses the file (Q5d8 for Qad8)."""
    if san_fathom == san:
        return True
    m = re.fullmatch(r"([KQRBN])([a-h]?)([1-8]?)x?([a-h][1-8])", san_fathom)
    if not m or not san.startswith(m.group(1)) or uci[2:4] != m.group(4):
        return False
    return (not m.group(2) or uci[0] == m.group(2)) and (not m.group(3) or uci[1] == m.group(3))


def lit_fathom(fathom, tables, fen, launcher):
    sortie = subprocess.run(launcher + [fathom, "--path=" + tables, fen], capture_output=True, text=True,
                            timeout=60).stdout
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', sortie, re.M))
    return tags


WDL_FATHOM = {"Win": "win", "Loss": "loss", "Draw": "draw", "CursedWin": "cursed-win",
              "BlessedLoss": "blessed-loss"}


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--tools", required=True, help="talvor-tools")
    a.add_argument("--engine", help="talvor: also check the move it chooses")
    a.add_argument("--tables", required=True)
    a.add_argument("--tables-talvor", help="the same folder as Talvor's programs see it (under Wine: Z:\\...)")
    a.add_argument("--fathom", default=shutil.which("fathom") or "/usr/games/fathom")
    a.add_argument("--positions", type=int, default=1000)
    a.add_argument("--depth", type=int, default=3, help="depth of the engine's searches")
    a.add_argument("--seed", type=int, default=23)
    a.add_argument("--launcher", default="", help="program that runs Talvor's programs (wine)")
    args = a.parse_args()
    launcher = args.launcher.split() if args.launcher else []
    tables_talvor = args.tables_talvor or args.tables
    h = random.Random(args.seed)
    tables = sorted(f[:-5] for f in os.listdir(args.tables) if f.endswith(".rtbw"))
    if not tables:
        sys.exit("no tables in " + args.tables)

    # Positions: round robin over the tables and both sides to move; four in five of
    # the positions of a table with a pawn each side get an en-passant capture.
    fens = []
    i = 0
    while len(fens) < args.positions:
        table = tables[i % len(tables)]
        blanc = (i // len(tables)) % 2 == 0
        deux_pions = "P" in table.split("v")[0] and "P" in table.split("v")[1]
        avec_ep = deux_pions and h.random() < 0.8
        fen = position_au_hasard(h, table, blanc, avec_ep)
        if fen:
            fens.append((table, fen))
        i += 1
    print(f"{len(fens)} positions over {len(tables)} tables, "
          f"{sum(1 for _, f in fens if f.split()[3] != '-')} with an en-passant square", flush=True)

    # Talvor's answers, all in one run.
    entree = "".join(f + "\n" for _, f in fens)
    sortie = subprocess.run(launcher + [args.tools, "tb", "-", "--path", tables_talvor], input=entree,
                            capture_output=True, text=True, timeout=3600).stdout
    talvor = {}
    courant = None
    for ligne in sortie.splitlines():
        mots = ligne.split()
        if not mots:
            continue
        if mots[0] == "fen":
            courant = ligne[4:].strip()
            talvor[courant] = {"moves": {}}
        elif courant and mots[0] in ("wdl", "dtz", "error"):
            talvor[courant][mots[0]] = " ".join(mots[1:])
        elif courant and mots[0] == "move":
            talvor[courant]["moves"][mots[2].rstrip("+#")] = (mots[1], mots[3])

    desaccords = 0
    resultats = {}
    debut = time.time()
    for n, (table, fen) in enumerate(fens):
        f = lit_fathom(args.fathom, args.tables, fen, [])
        t = talvor.get(fen, {})
        wdl_f = WDL_FATHOM.get(f.get("WDL", ""), "?")
        dtz_f = f.get("DTZ", "?")
        if not t.get("moves") and wdl_f == "win" and dtz_f == "0":
            wdl_f = "loss"  # fathom reports a checkmated side as "Win"
        resultats[fen] = (f, wdl_f)
        dtz_t = t.get("dtz", "?")
        dtz_t = str(abs(int(dtz_t))) if dtz_t.lstrip("-").isdigit() else dtz_t
        if t.get("wdl") != wdl_f or dtz_t != dtz_f:
            desaccords += 1
            print(f"DISAGREE {table} {fen}: talvor wdl {t.get('wdl')} dtz {t.get('dtz')}, "
                  f"fathom wdl {f.get('WDL')} dtz {dtz_f}")
        if (n + 1) % 200 == 0:
            print(f"  {n + 1} compared, {desaccords} disagreements ({time.time() - debut:.0f} s)", flush=True)
    print(f"WDL and DTZ: {len(fens) - desaccords}/{len(fens)} equal")

    pires = 0
    if args.engine:
        moteur = subprocess.Popen(launcher + [args.engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        moteur.stdin.write(f"uci\nsetoption name SyzygyPath value {tables_talvor}\nisready\n")
        while moteur.stdout.readline().strip() != "readyok":
            pass
        essais = 0
        for table, fen in fens:
            f, wdl_f = resultats[fen]
            t = talvor.get(fen, {})
            if not t.get("moves"):
                continue
            essais += 1
            moteur.stdin.write(f"ucinewgame\nposition fen {fen}\ngo depth {args.depth}\n")
            while True:
                ligne = moteur.stdout.readline()
                if not ligne:
                    sys.exit("the engine stopped")
                if ligne.startswith("bestmove"):
                    choisi = ligne.split()[1]
                    break
            gagnants = {m.strip().rstrip("+#") for m in f.get("WinningMoves", "").split(",") if m.strip()}
            nuls = {m.strip().rstrip("+#") for m in f.get("DrawingMoves", "").split(",") if m.strip()}
            san = {uci: s for s, (uci, _) in t["moves"].items()}.get(choisi, "?")
            gagne = any(meme_coup(g, choisi, san) for g in gagnants)
            tient = gagne or any(meme_coup(g, choisi, san) for g in nuls)
            if (wdl_f in ("win", "cursed-win") and gagnants and not gagne) or \
               (wdl_f in ("draw", "blessed-loss") and (gagnants | nuls) and not tient):
                pires += 1
                print(f"WORSE {table} {fen}: {wdl_f}, chose {choisi} ({san}); winning {sorted(gagnants)}, "
                      f"drawing {sorted(nuls)}")
        moteur.stdin.write("quit\n")
        moteur.wait(timeout=30)
        print(f"root choice: {essais - pires}/{essais} keep the result")
    sys.exit(1 if desaccords or pires else 0)


if __name__ == "__main__":
    main()
