#!/usr/bin/env python3
"""A/B test: this build of Talvor against a reference build of a git commit.

The reference is built from the commit in a temporary folder (git archive + cmake,
the engine target only) and kept in a cache folder named after the commit, so a
second run starts at once. The two builds play pairs of games from a balanced book:
each opening once with each colour. The games are played and judged by match.py's
game loop (Stockfish lists the legal moves, pgn-extract replays the PGN).

The run stops after --games games, or earlier when a sequential probability ratio
test (--sprt ELO0 ELO1, logistic Elo, GSPRT log-likelihood ratio on the pentanomial
model of game pairs) accepts one of its hypotheses. It prints W/D/L from the new
build's side, the Elo difference with its 95% interval, the LLR, and the faults of
each build (time forfeits, illegal moves, crashes or hangs). With --time-log it also
writes every timed move (build, game, move number, clock before, time spent) as CSV,
and the summary gives each build's mean time per move and clock left at move 60.

SIGINT or SIGTERM stops the run after the pairs under way, with the summary.

Exit status: 0 when the new build made no fault, 1 otherwise, 2 when a tool is missing
or the reference cannot be built.

Examples, from the repository root after building:
  tests/match/ab.py --reference 69121d9 --tc 10+0.1 --games 300 --sprt 0 10
  tests/match/ab.py --reference 69121d9 --nodes 20000 --games 200 --concurrency 2
  tests/match/ab.py --reference-binary /tmp/old/talvor --depth 6 --games 50
"""
import argparse
import hashlib
import math
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Arbitre, Limites, Moteur, ecrit_pgn, joue_partie, temps_de, verifie_pgn  # noqa: E402

RACINE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIVRE_DEFAUT = os.path.join(RACINE, "..", "shared", "testdata", "openings.pgn")


# ---------------------------------------------------------------------------
# Statistics

def score_de_elo(elo):
    """Expected score of a side that is `elo` points stronger (logistic)."""
    return 1 / (1 + 10 ** (-elo / 400))


def elo_de_score(s):
    s = min(max(s, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / s - 1)


def moyenne_variance(effectifs, valeurs):
    n = sum(effectifs)
    if n == 0:
        return None, None, 0
    m = sum(c * v for c, v in zip(effectifs, valeurs)) / n
    var = sum(c * (v - m) ** 2 for c, v in zip(effectifs, valeurs)) / n
    return m, var, n


def elo_intervalle(effectifs, valeurs):
    """Elo, lower and upper bound of the 95% interval, from the mean score of the
    samples (games: 0, 1/2, 1; or pairs: 0, 1/4 .. 1)."""
    m, var, n = moyenne_variance(effectifs, valeurs)
    if m is None:
        return None
    e = math.sqrt(var / n)
    return elo_de_score(m), elo_de_score(m - 1.96 * e), elo_de_score(m + 1.96 * e)


def llr(effectifs, valeurs, elo0, elo1):
    """The GSPRT log-likelihood ratio of H1 (elo1) against H0 (elo0): the normal
    approximation of the multinomial likelihoods, as fishtest uses for logistic Elo."""
    m, var, n = moyenne_variance(effectifs, valeurs)
    if m is None or var == 0:
        # No spread yet (every sample alike): regularise with half a sample of each kind.
        effectifs = [c + 0.5 for c in effectifs]
        m, var, n = moyenne_variance(effectifs, valeurs)
        if m is None or var == 0:
            return 0.0
    s0, s1 = score_de_elo(elo0), score_de_elo(elo1)
    return n * (s1 - s0) * (2 * m - s0 - s1) / (2 * var)


def bornes_sprt(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


VALEURS_PAIRES = [0, 0.25, 0.5, 0.75, 1]  # points of the new build in a pair, halved
VALEURS_PARTIES = [0, 0.5, 1]


# ---------------------------------------------------------------------------
# Builds and openings

def construit_reference(commit, cache, jobs):
    """The engine binary of `commit`, built once in cache/<hash>."""
    try:
        complet = subprocess.run(["git", "-C", RACINE, "rev-parse", "--verify", commit + "^{commit}"],
                                 capture_output=True, text=True, check=True).stdout.strip()
    except subprocess.CalledProcessError:
        print(f"unknown commit: {commit}", file=sys.stderr)
        return None
    dossier = os.path.join(cache, complet[:12])
    binaire = os.path.join(dossier, "build", "talvor")
    if os.path.exists(binaire):
        print(f"reference {complet[:12]}: {binaire} (cached)", flush=True)
        return binaire
    print(f"reference {complet[:12]}: building in {dossier} ...", flush=True)
    source = os.path.join(dossier, "src")
    os.makedirs(source, exist_ok=True)
    archive = subprocess.Popen(["git", "-C", RACINE, "archive", complet], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", source], stdin=archive.stdout, check=True)
    archive.wait()
    journal = os.path.join(dossier, "build.log")
    with open(journal, "w") as j:
        etapes = [["cmake", "-S", source, "-B", os.path.join(dossier, "build"), "-DCMAKE_BUILD_TYPE=Release"],
                  ["cmake", "--build", os.path.join(dossier, "build"), "--target", "talvor", "-j", str(jobs)]]
        for etape in etapes:
            if subprocess.run(etape, stdout=j, stderr=subprocess.STDOUT).returncode != 0:
                print(f"reference build failed, see {journal}", file=sys.stderr)
                return None
    print(f"reference {complet[:12]}: built", flush=True)
    return binaire


def lit_ouvertures(chemin, pgn_extract):
    """Each game of the book as UCI moves, through pgn-extract."""
    sortie = subprocess.run([pgn_extract, "-Wuci", "--notags", "-s", chemin], capture_output=True, text=True)
    ouvertures = []
    for bloc in sortie.stdout.split("\n\n"):
        mots = [m for m in bloc.split() if m not in ("*", "1-0", "0-1", "1/2-1/2")]
        if mots:
            ouvertures.append(" ".join(mots))
    return ouvertures


# ---------------------------------------------------------------------------
# The match

NOUVEAU, REFERENCE = "new", "ref"


def ouvertures_si_pret(outils, livre, pgn_extract):
    """The book's openings once every tool is found, or None with the reason on stderr."""
    for outil in outils:
        if not shutil.which(outil):
            print(f"missing tool: {outil}", file=sys.stderr)
            return None
    if not os.path.exists(livre):
        print(f"missing book: {livre}", file=sys.stderr)
        return None
    ouvertures = lit_ouvertures(livre, pgn_extract)
    if not ouvertures:
        print(f"no opening read from {livre}", file=sys.stderr)
        return None
    return ouvertures


class Match:
    def __init__(self, args, binaires, ouvertures):
        self.args = args
        self.binaires = binaires  # name -> command
        self.ouvertures = ouvertures
        self.verrou = threading.Lock()
        self.prochaine_paire = 0
        self.parties = {}  # game index -> (moves, result, reason, new plays white)
        self.paires = [0] * 5  # pentanomial counts: points of the new build in a pair, 0 .. 2 by halves
        self.wdl = [0, 0, 0]
        self.fautes = {NOUVEAU: {"temps": 0, "illegal": 0, "crash": 0},
                       REFERENCE: {"temps": 0, "illegal": 0, "crash": 0}}
        self.temps = []  # (name, game, move number, clock before, spent)
        self.arret = False
        self.raison_arret = f"{args.games} games played"
        self.limites = Limites(args.tc, args.nodes, args.depth, args.nodes_variation)
        self.bas, self.haut = bornes_sprt(args.alpha, args.beta)
        self.debut = time.monotonic()

    def llr(self):
        return llr(self.paires, VALEURS_PAIRES, self.args.sprt[0], self.args.sprt[1]) if self.args.sprt else None

    def prend_paire(self):
        with self.verrou:
            if self.arret or 2 * self.prochaine_paire >= self.args.games:
                return None
            i = self.prochaine_paire
            self.prochaine_paire += 1
            return i

    # The sides: the one measured first (its W/D/L, its colour in the record), then its opponent.
    cotes = (NOUVEAU, REFERENCE)

    def nom(self, cote):
        return cote

    def ouvre(self, cote):
        m = Moteur(self.binaires[cote], cote)
        if not m.initialise([("Hash", self.args.hash), ("Threads", self.args.threads)]):
            m.ferme()
            return None
        return m

    def joue(self, ordre, arbitre, ouverture, g, journal):
        """One game; the side at fault (or None) comes back as the side's key."""
        return joue_partie(ordre, arbitre, ouverture, self.limites, self.args.max_plies, journal,
                           self.args.start_clock, random.Random(g))

    def apres_partie(self, g, journal):
        self.temps += [(n, g + 1, c, h, e) for n, c, h, e in journal]

    def apres_paire(self):
        l = self.llr()
        if l is not None and not self.arret:
            if l >= self.haut:
                self.arret, self.raison_arret = True, f"SPRT: H1 accepted (elo >= {self.args.sprt[1]})"
            elif l <= self.bas:
                self.arret, self.raison_arret = True, f"SPRT: H0 accepted (elo <= {self.args.sprt[0]})"

    def joue_tout(self):
        """Plays every pair over --concurrency threads; SIGINT or SIGTERM lets the pairs under
        way end, then the summary comes as usual."""
        def interrompt(signum, _frame):
            with self.verrou:
                self.arret = True
                self.raison_arret = f"stopped by signal {signum}"
            print(f"signal {signum}: finishing the pairs under way", flush=True)

        signal.signal(signal.SIGINT, interrompt)
        signal.signal(signal.SIGTERM, interrompt)
        fils = [threading.Thread(target=self.travailleur) for _ in range(max(1, self.args.concurrency))]
        for f in fils:
            f.start()
        for f in fils:
            f.join()

    def travailleur(self):
        """Plays pairs of games (one opening, each colour once) until none is left."""
        arbitre = Arbitre(self.args.referee)
        mesure, adverse = self.cotes
        moteurs = {mesure: None, adverse: None}
        try:
            while True:
                i = self.prend_paire()
                if i is None:
                    return
                ouverture = self.ouvertures[(self.args.first_opening + i) % len(self.ouvertures)]
                points = 0.0
                for cote in (0, 1):
                    for c in moteurs:
                        if moteurs[c] is None or not moteurs[c].vivant():
                            moteurs[c] = self.ouvre(c)
                    mesure_blanc = cote == 0
                    g = 2 * i + cote
                    journal = []
                    if moteurs[mesure] is None or moteurs[adverse] is None:
                        fautif = mesure if moteurs[mesure] is None else adverse
                        coups, raison, faute = ouverture.split(), f"{self.nom(fautif)} did not start", "crash"
                        resultat = "0-1" if (fautif == mesure) == mesure_blanc else "1-0"
                    else:
                        ordre = [moteurs[mesure], moteurs[adverse]]
                        if not mesure_blanc:
                            ordre.reverse()
                        coups, resultat, raison, fautif, faute = self.joue(ordre, arbitre, ouverture, g, journal)
                    if fautif and moteurs.get(fautif):
                        moteurs[fautif].ferme()
                        moteurs[fautif] = None
                    if resultat == "1/2-1/2":
                        p = 0.5
                    else:
                        p = 1.0 if (resultat == "1-0") == mesure_blanc else 0.0
                    points += p
                    with self.verrou:
                        self.parties[g] = (coups, resultat, raison, mesure_blanc)
                        self.wdl[{1.0: 0, 0.5: 1, 0.0: 2}[p]] += 1
                        if fautif:
                            self.fautes[fautif][faute] += 1
                        self.apres_partie(g, journal)
                        self.affiche_partie(g, coups, resultat, raison, mesure_blanc)
                with self.verrou:
                    self.paires[int(round(points * 2))] += 1
                    self.apres_paire()
        finally:
            for m in moteurs.values():
                if m:
                    m.ferme()
            arbitre.ferme()

    def affiche_partie(self, g, coups, resultat, raison, nouveau_blanc):
        blanc, noir = (NOUVEAU, REFERENCE) if nouveau_blanc else (REFERENCE, NOUVEAU)
        w, d, l = self.wdl
        ligne = f"game {g + 1:4d}: {blanc} - {noir} {resultat:7s} ({raison}, {len(coups)} plies)  W/D/L {w}/{d}/{l}"
        e = elo_intervalle(self.wdl[::-1], VALEURS_PARTIES)
        if e:
            ligne += f"  Elo {e[0]:+.1f}"
        llr_ = self.llr()
        if llr_ is not None:
            ligne += f"  LLR {llr_:+.2f} [{self.bas:+.2f}, {self.haut:+.2f}]"
        ligne += f"  {time.monotonic() - self.debut:.0f}s"
        print(ligne, flush=True)

    def bilan(self):
        a = self.args
        w, d, l = self.wdl
        print(f"\n{self.raison_arret}. new vs ref at {self.limites.texte()}: W/D/L {w}/{d}/{l} "
              f"({w + d + l} games, {sum(self.paires)} pairs)")
        print("pairs (new's points 0, 0.5, 1, 1.5, 2): " + " ".join(str(c) for c in self.paires))
        e = elo_intervalle(self.paires, VALEURS_PAIRES)
        if e:
            print(f"Elo {e[0]:+.1f} (95% interval {e[1]:+.1f} .. {e[2]:+.1f}), pentanomial")
        e = elo_intervalle(self.wdl[::-1], VALEURS_PARTIES)
        if e:
            print(f"Elo {e[0]:+.1f} (95% interval {e[1]:+.1f} .. {e[2]:+.1f}), trinomial")
        if a.sprt:
            print(f"LLR {self.llr():+.2f} (bounds {self.bas:+.2f}, {self.haut:+.2f}; "
                  f"elo0 {a.sprt[0]}, elo1 {a.sprt[1]}, alpha {a.alpha}, beta {a.beta})")
        for nom in (NOUVEAU, REFERENCE):
            f = self.fautes[nom]
            print(f"{nom}: time forfeits {f['temps']}, illegal moves {f['illegal']}, crashes/hangs {f['crash']}")
        if self.limites.tc:
            base = temps_de(self.limites.tc)[0]
            for nom in (NOUVEAU, REFERENCE):
                t = [e for n, _, _, _, e in self.temps if n == nom]
                a60 = [h for n, _, c, h, _ in self.temps if n == nom and c == 60]
                ligne = f"{nom}: mean time per move {sum(t) / max(len(t), 1):.0f} ms over {len(t)} moves"
                if a60:
                    moy = sum(a60) / len(a60)
                    ligne += (f"; clock at move 60 {moy / 1000:.2f} s mean ({100 * moy / base:.0f}% of the base)"
                              f", {len(a60)} games reached it")
                print(ligne)


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--engine", default=os.path.join(RACINE, "build", "talvor"),
                   help="the build under test (default: build/talvor of this checkout)")
    ref = a.add_mutually_exclusive_group(required=True)
    ref.add_argument("--reference", metavar="COMMIT", help="git commit to build as the reference")
    ref.add_argument("--reference-binary", metavar="PATH", help="an already built reference engine")
    a.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "talvor-ab"),
                   help="where reference builds are kept, one folder per commit (default: %(default)s)")
    a.add_argument("--jobs", type=int, default=2, help="parallel jobs of the reference build (default 2)")
    lim = a.add_mutually_exclusive_group()
    lim.add_argument("--tc", default=None, help="clock: base+increment in seconds (10+0.1), or moves/seconds (40/60)")
    lim.add_argument("--nodes", type=int, help="fixed nodes per move (go nodes N)")
    lim.add_argument("--depth", type=int, help="fixed depth per move (go depth N)")
    a.add_argument("--nodes-variation", type=float, default=10, metavar="PCT",
                   help="with --nodes, each move's budget is drawn within +-PCT%% of it, so that an opening "
                        "played again gives another game (default 10; 0: every game of an opening is the same)")
    a.add_argument("--games", type=int, default=100, help="most games to play, rounded up to pairs (default 100)")
    a.add_argument("--sprt", type=float, nargs=2, metavar=("ELO0", "ELO1"),
                   help="stop early when the SPRT accepts H0 (elo <= ELO0) or H1 (elo >= ELO1)")
    a.add_argument("--alpha", type=float, default=0.05, help="SPRT false positive rate (default 0.05)")
    a.add_argument("--beta", type=float, default=0.05, help="SPRT false negative rate (default 0.05)")
    a.add_argument("--concurrency", type=int, default=1, help="games played at once (default 1)")
    a.add_argument("--book", default=LIVRE_DEFAUT, help="PGN of balanced openings (default: %(default)s)")
    a.add_argument("--first-opening", type=int, default=0, help="index of the first opening, to split runs")
    a.add_argument("--hash", type=int, default=16, help="Hash of both engines in MB (default 16)")
    a.add_argument("--threads", type=int, default=1,
                   help="Threads of both engines (default 1); with 2 or more, play one game at a time per "
                        "that many cores")
    a.add_argument("--max-plies", type=int, default=400, help="a game this long is a draw (default 400)")
    a.add_argument("--start-clock", type=int, default=None, metavar="MS",
                   help="each side's clock when the game starts, as if deep in a game at --tc "
                        "(the control's base comes back each period as usual)")
    a.add_argument("--pgn", default=None, help="write the games here")
    a.add_argument("--time-log", default=None, help="write every timed move here as CSV")
    a.add_argument("--referee", default="/usr/games/stockfish")
    a.add_argument("--pgn-extract", default="/usr/games/pgn-extract")
    args = a.parse_args()
    if not (args.tc or args.nodes or args.depth):
        args.tc = "10+0.1"

    ouvertures = ouvertures_si_pret((args.engine, args.referee, args.pgn_extract, "git", "cmake"), args.book,
                                    args.pgn_extract)
    if ouvertures is None:
        return 2
    if args.reference_binary:
        reference = os.path.abspath(args.reference_binary)
        if not shutil.which(reference):
            print(f"missing tool: {reference}", file=sys.stderr)
            return 2
    else:
        reference = construit_reference(args.reference, args.cache, args.jobs)
        if reference is None:
            return 2
    engine = os.path.abspath(args.engine)
    print(f"new: {engine} (sha1 {hashlib.sha1(open(engine, 'rb').read()).hexdigest()[:10]})\n"
          f"ref: {reference} (sha1 {hashlib.sha1(open(reference, 'rb').read()).hexdigest()[:10]})\n"
          f"{len(ouvertures)} openings from {args.book}, up to {args.games} games, concurrency {args.concurrency}",
          flush=True)

    match = Match(args, {NOUVEAU: [engine], REFERENCE: [reference]}, ouvertures)

    match.joue_tout()

    ordre = sorted(match.parties)
    ok_pgn = True
    if args.pgn:
        with open(args.pgn, "w") as pgn:
            for g in ordre:
                coups, resultat, raison, nouveau_blanc = match.parties[g]
                blanc, noir = (NOUVEAU, REFERENCE) if nouveau_blanc else (REFERENCE, NOUVEAU)
                ecrit_pgn(pgn, g + 1, blanc, noir, coups, resultat, raison, match.limites.texte())
        ok_pgn, message = verifie_pgn(args.pgn, [match.parties[g][0] for g in ordre], args.pgn_extract)
        print(("PGN check: " if ok_pgn else "PGN check FAILED: ") + message)
    if args.time_log:
        with open(args.time_log, "w") as f:
            f.write("build,game,move,clock_ms,spent_ms\n")
            for n, g, c, h, e in sorted(match.temps, key=lambda t: (t[1], t[2], t[0])):
                f.write(f"{n},{g},{c},{h},{e}\n")
    match.bilan()
    return 0 if ok_pgn and not any(match.fautes[NOUVEAU].values()) else 1


if __name__ == "__main__":
    sys.exit(main())
