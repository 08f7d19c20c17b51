#!/usr/bin/env python3
"""talvor-tools analyse from the outside: the pages it writes (graph, diagrams, nothing
fetched from the network), its PGN read back by pgn-extract and Scid, the blunders of
a fixture judged so, bad input, Ctrl-C and the run that goes on, --force.

Exit status 0 when every check holds, 1 otherwise, 77 when a tool is missing."""
import argparse
import glob
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(ICI, "parties_revue.pgn")
FIXTURE_960 = os.path.join(ICI, "partie_960.pgn")
# Games from our match script, moves in coordinates (Chess960 castling king onto rook).
FIXTURE_COORDONNEES = os.path.join(ICI, "..", "book", "donnees", "coordonnees.pgn")

echecs = []


def verifie(condition, message):
    if not condition:
        echecs.append(message)
        print("FAIL:", message)


def lance(outil, *arguments, cwd=None):
    return subprocess.run([outil, "analyse", *arguments], capture_output=True, text=True, timeout=600, cwd=cwd)


# What a page must not fetch: a network address in src or href, an @import, a url()
# other than a reference inside the page (#id).
RESEAU = [
    re.compile(r"""(?:src|href)\s*=\s*["']?\s*(?:https?:)?//""", re.I),
    re.compile(r"@import", re.I),
    re.compile(r"""url\(\s*["']?(?!#)""", re.I),
    re.compile(r"<script", re.I),
    re.compile(r"<link\b", re.I),
]


def verifie_page(chemin, pgn):
    page = open(chemin, encoding="utf-8").read()
    nom = os.path.basename(chemin)
    verifie(page.count('<svg class="graphe"') == 1, f"{nom}: one evaluation graph")
    for motif in RESEAU:
        verifie(not motif.search(page), f"{nom}: nothing from the network ({motif.pattern})")
    # Every mistake and blunder of the PGN has its diagram, and only they.
    fautes = len(re.findall(r"\$[24]\b", pgn))
    diagrammes = page.count('<svg class="diagramme"')
    verifie(diagrammes == fautes, f"{nom}: {diagrammes} diagrams for {fautes} mistakes and blunders")
    # Each point of the graph leads to a move of the list.
    cibles = set(re.findall(r'id="(m\d+)"', page))
    liens = re.findall(r'href="#(m\d+)"', page)
    verifie(liens and all(l in cibles for l in liens), f"{nom}: the graph's links lead to moves")
    verifie("@media print" in page and 'name="viewport"' in page, f"{nom}: phone and print styles")


def coups_uci(pgn_extract, chemin):
    """Each game's main line in coordinates, as pgn-extract replays it."""
    p = subprocess.run([pgn_extract, "-s", "-V", "-C", "-N", "-Wuci", chemin], capture_output=True, text=True)
    parties = []
    for bloc in re.split(r"\n\s*\n", p.stdout):
        if bloc.strip() and not bloc.lstrip().startswith("["):
            parties.append([m.lower() for m in bloc.split() if m not in ("1-0", "0-1", "1/2-1/2", "*")])
    return parties


def garde_pages(dossier, cible):
    """Every page made, with its PGN, copied flat into `cible` (emptied first) under the
    name of its output folder."""
    shutil.rmtree(cible, ignore_errors=True)
    os.makedirs(cible)
    for page in sorted(glob.glob(os.path.join(dossier, "**", "game-*.html"), recursive=True)):
        nom = os.path.relpath(page, dossier).replace(os.sep, "-")
        shutil.copy(page, os.path.join(cible, nom))
        shutil.copy(page[:-4] + "pgn", os.path.join(cible, nom[:-4] + "pgn"))


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--tools", required=True)
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    a.add_argument("--tkscid", default="/usr/games/tkscid")
    a.add_argument("--keep-pages", help="folder where every page made is copied, for pages_chromium.py")
    args = a.parse_args()
    for outil in (args.tools, args.pgn_extract):
        if not shutil.which(outil):
            print("missing tool:", outil)
            return 77
    dossier = tempfile.mkdtemp(prefix="talvor-analyse-")
    sortie = os.path.join(dossier, "revue")

    r = lance(args.tools, FIXTURE, "--depth", "7", "--out", sortie)
    # One game cannot be read: it is named with its line, the others are reviewed.
    verifie(r.returncode == 2, f"exit status 2 with an unreadable game, not {r.returncode}: {r.stderr}")
    verifie(re.search(r"game 5 \(line \d+\) skipped: comment not closed", r.stderr), "the unreadable game named")
    verifie("game 4 (line" in r.stderr and "2. Ke3 is not legal" in r.stderr, "the illegal move named")
    pages = sorted(glob.glob(os.path.join(sortie, "game-*.html")))
    verifie(len(pages) == 4, f"four pages, not {len(pages)}")
    for page in pages:
        verifie_page(page, open(page[:-4] + "pgn").read())

    tous = os.path.join(sortie, "all.pgn")
    texte = open(tous).read()
    # The blunders of the fixture: a queen given for a bishop, a queen left to a knight's
    # discovered capture.
    verifie(re.search(r"5\.\.\. Bxd1 \$4", texte), "5... Bxd1 a blunder")
    verifie(re.search(r"6\. Nxd5 \$4", texte), "6. Nxd5 a blunder")
    verifie(re.search(r"\[%eval #\d+\]", texte) and re.search(r"\[%eval -?\d+\.\d\d\]", texte), "[%eval] forms")
    verifie("The review stops here: move 2. Ke3" in " ".join(texte.split()), "the illegal move's game stops with its reason")
    verifie('[FEN "6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1"]' in texte and "1... Kf8" in texte,
            "a game from a position with Black to move")

    # pgn-extract reads every game back, without a word on its error stream.
    p = subprocess.run([args.pgn_extract, "-s", "-o", os.path.join(dossier, "relu.pgn"), tous],
                       capture_output=True, text=True)
    verifie(p.returncode == 0 and not p.stderr.strip(), f"pgn-extract: {p.stderr}")
    relu = open(os.path.join(dossier, "relu.pgn")).read()
    verifie(relu.count("[Event ") == 4, "pgn-extract kept the four games")
    if shutil.which(args.tkscid):
        script = os.path.join(dossier, "lit.tcl")
        with open(script, "w") as f:
            # A Scid base is files: made in the test's own folder.
            f.write("set b [sc_base create [lindex $argv 1]]\nset r [sc_base import $b [lindex $argv 0]]\n"
                    "puts \"import $r\"\nexit 0\n")
        s = subprocess.run([args.tkscid, script, tous, os.path.join(dossier, "scid")], capture_output=True,
                           text=True, timeout=60)
        verifie(s.stdout.strip() == "import 4 {}", f"Scid imports four games without an error: {s.stdout} {s.stderr}")

    # A Chess960 game (Shredder-FEN, castling king-side with the king already on g1) is
    # reviewed to its end and written back with what a reader needs to replay it.
    r = lance(args.tools, FIXTURE_960, "--depth", "5", "--out", os.path.join(dossier, "960"))
    verifie(r.returncode == 0 and "1 games reviewed" in r.stdout, f"the Chess960 game: {r.returncode} {r.stderr}")
    pgn960 = os.path.join(dossier, "960", "all.pgn")
    texte = " ".join(open(pgn960).read().split())
    for attendu in ('[Variant "Chess960"]', '[SetUp "1"]', '[FEN "bnrbnqkr/pppppppp/8/8/8/8/PPPPPPPP/BNRBNQKR w HChc',
                    "11. O-O", "13. Rfe1", "28. Qh8#"):
        verifie(attendu in texte, f"the Chess960 review has {attendu}")
    p = subprocess.run([args.pgn_extract, "-s", "-o", os.path.join(dossier, "relu960.pgn"), pgn960],
                       capture_output=True, text=True)
    verifie(p.returncode == 0 and not p.stderr.strip(), f"pgn-extract on the Chess960 review: {p.stderr}")
    verifie("Qh8#" in open(os.path.join(dossier, "relu960.pgn")).read(), "pgn-extract replays the Chess960 game")

    # Games with coordinate moves are reviewed whole and written in SAN: the same moves,
    # as pgn-extract replays both files.
    r = lance(args.tools, FIXTURE_COORDONNEES, "--depth", "3", "--out", os.path.join(dossier, "coordonnees"))
    verifie(r.returncode == 0 and "4 games reviewed, 0 skipped" in r.stdout,
            f"the games in coordinates: {r.returncode} {r.stdout} {r.stderr}")
    sortie_coordonnees = os.path.join(dossier, "coordonnees", "all.pgn")
    attendus, relus = coups_uci(args.pgn_extract, FIXTURE_COORDONNEES), coups_uci(args.pgn_extract, sortie_coordonnees)
    verifie(len(attendus) == 4 and relus == attendus,
            f"the review of coordinate games keeps their moves: {[len(c) for c in attendus]} {[len(c) for c in relus]}")
    texte = " ".join(open(sortie_coordonnees).read().split())
    for attendu in ("O-O-O", "bxa1=R", '[Variant "Chess960"]'):
        verifie(attendu in texte, f"the review of coordinate games has {attendu}")

    # Book moves: with a book where the tool is started (where the engine looks for its
    # own), the plies that stay in it are marked and not judged, a queen given away there
    # included; started elsewhere, the same move is a blunder.
    livre = os.path.join(dossier, "livre")
    os.makedirs(os.path.join(livre, "ailleurs"))
    with open(os.path.join(livre, "parties.pgn"), "w") as f:
        f.write('[Event "a"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Qg5 3. Nxg5 1-0\n\n'
                '[Event "b"]\n[Result "0-1"]\n\n1. d4 d5 2. c4 e6 0-1\n')
    b = subprocess.run([args.tools, "book", "build", "--max-ply", "4", "--quiet", livre,
                        os.path.join(livre, "parties.pgn")], capture_output=True, text=True, timeout=60)
    verifie(b.returncode == 0 and os.path.exists(os.path.join(livre, "Talvor.bib")), f"book build: {b.stderr}")
    partie = os.path.join(livre, "revue.pgn")
    with open(partie, "w") as f:
        f.write('[Event "r"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Qg5 3. Nxg5 d6 4. Nf3 Nc6 1-0\n')
    textes = {}
    for nom, ici in (("avec", livre), ("sans", os.path.join(livre, "ailleurs"))):
        r = lance(args.tools, partie, "--depth", "6", "--out", os.path.join(dossier, "livre-" + nom), cwd=ici)
        verifie(r.returncode == 0, f"the review {nom} a book: {r.returncode} {r.stderr}")
        textes[nom] = " ".join(open(os.path.join(dossier, "livre-" + nom, "all.pgn")).read().split())
    t = textes["avec"]
    verifie(all(re.search(re.escape(c) + r" \{ Book\. \[%eval", t) for c in ("1. e4", "1... e5", "2. Nf3", "2... Qg5")),
            f"the four book plies marked: {t}")
    verifie(t.count("Book.") == 4 and "$4" not in t and "0 blunders" in t and "Blunder" not in t,
            f"only the book plies marked, none judged: {t}")
    verifie(re.search(r"2\.\.\. Qg5 \$4", textes["sans"]) and "Book." not in textes["sans"],
            f"without the book the queen given is a blunder: {textes['sans']}")
    page = open(os.path.join(dossier, "livre-avec", "game-0001.html")).read()
    verifie(page.count('class="livre">book') == 4, "the page marks the four book plies")

    # The progress bar, on a terminal (redrawn at most every 0.2 s: about 1.7 s of search
    # here): a move count never past the game's last move, each line drawn over the whole
    # of the one before, and cleared before a message.
    if shutil.which("script"):
        commande = " ".join(shlex.quote(x) for x in [args.tools, "analyse", FIXTURE, "--movetime", "40", "--out",
                                                     os.path.join(dossier, "barre")])
        t = subprocess.run(["script", "-qc", commande + " 2>&1 >/dev/null", "/dev/null"], capture_output=True,
                           timeout=300, stdin=subprocess.DEVNULL)
        morceaux = t.stdout.decode(errors="replace").replace("\r\n", "\n").split("\r")
        dessins = [m for m in morceaux if m.startswith("[")]
        verifie(len(dessins) >= 4, f"the bar is drawn: {morceaux}")
        for m in dessins:
            c = re.search(r"game (\d+)/5  move (\d+)/(\d+)  left", m)
            verifie(c and int(c.group(2)) <= int(c.group(3)), f"a move count past the game's end: {m!r}")
        largeur = 0
        for m in morceaux:
            if m.startswith("["):
                verifie(len(m) >= largeur, f"a line shorter than the one it covers: {m!r}")
                largeur = len(m.rstrip())
            elif m and not m.strip():
                verifie(len(m) >= largeur, f"a clear shorter than the line: {len(m)} < {largeur}")
                largeur = 0

    # Long games: one of 500 moves is reviewed to its end (past what the engine's game
    # record holds at once); one past the review's limit of 2000 plies says where it stops.
    def partie_longue(chemin, plis):
        coups = ["e4", "e5", "d4", "d5"]
        while len(coups) < plis:
            coups += ["Nf3", "Nf6", "Ng1", "Ng8"]
        mots = []
        for i, c in enumerate(coups[:plis]):
            mots += [f"{i // 2 + 1}.", c] if i % 2 == 0 else [c]
        with open(chemin, "w") as f:
            f.write('[Event "long"]\n[Result "1/2-1/2"]\n\n' + "\n".join(" ".join(mots[i:i + 12])
                                                                  for i in range(0, len(mots), 12)) + " 1/2-1/2\n")
    for plis, entier in ((1000, True), (2010, False)):
        chemin = os.path.join(dossier, f"long{plis}.pgn")
        partie_longue(chemin, plis)
        r = lance(args.tools, chemin, "--nodes", "50", "--out", os.path.join(dossier, f"long{plis}"))
        texte = open(os.path.join(dossier, f"long{plis}", "all.pgn")).read()
        evals = texte.count("[%eval")
        if entier:
            verifie(r.returncode == 0 and evals == plis and "500... Ng8" in texte and "1/2-1/2\n" in texte,
                    f"a game of 500 moves reviewed whole: {r.returncode} {evals} evals {r.stderr}")
        else:
            verifie(r.returncode == 0 and evals == 2000 and "stops after ply 2000 of 2010" in r.stderr,
                    f"a game past the limit says where it stops: {r.returncode} {evals} evals {r.stderr}")

    # An output of other settings is not replaced without --force.
    avant = open(tous).read()
    r = lance(args.tools, FIXTURE, "--depth", "6", "--out", sortie)
    verifie(r.returncode == 1 and "--force" in r.stderr and open(tous).read() == avant, "no overwrite without --force")
    r = lance(args.tools, FIXTURE, "--depth", "6", "--out", sortie, "--force")
    verifie(r.returncode == 2 and open(tous).read() != avant, "--force replaces")

    # Empty input.
    vide = os.path.join(dossier, "vide.pgn")
    open(vide, "w").close()
    r = lance(args.tools, vide, "--depth", "3", "--out", os.path.join(dossier, "vide"))
    verifie(r.returncode == 0 and "0 games reviewed" in r.stdout, f"an empty file: {r.returncode} {r.stdout}")

    # Ctrl-C: what is searched is kept, the same command goes on from there.
    suite = os.path.join(dossier, "suite")
    commande = [args.tools, "analyse", FIXTURE, "--depth", "9", "--out", suite]
    proc = subprocess.Popen(commande, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    cache = os.path.join(suite, ".cache", "game-0001.txt")
    fin = time.monotonic() + 120
    while time.monotonic() < fin and proc.poll() is None:
        if os.path.exists(cache) and sum(1 for _ in open(cache)) >= 4:
            break
        time.sleep(0.05)
    proc.send_signal(signal.SIGINT)
    _, erreur = proc.communicate(timeout=60)
    verifie(proc.returncode == 130 and "interrupted" in erreur, f"Ctrl-C: status {proc.returncode}, {erreur}")
    gardees = sum(1 for _ in open(cache))
    verifie(gardees >= 4, f"{gardees} positions kept after Ctrl-C")
    r = subprocess.run(commande, capture_output=True, text=True, timeout=600)
    m = re.search(r"(\d+) positions searched, (\d+) from the cache", r.stdout)
    verifie(r.returncode == 2 and m and int(m.group(2)) >= gardees,
            f"the second run goes on: {r.returncode} {r.stdout}")

    if args.keep_pages:
        garde_pages(dossier, args.keep_pages)
    if not echecs:
        shutil.rmtree(dossier)
        print("all checks passed")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
