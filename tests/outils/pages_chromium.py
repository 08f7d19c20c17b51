#!/usr/bin/env python3
"""The review's pages as a browser sees them: every page the review test kept (see
analyse_test.py --keep-pages) is loaded in Debian's headless Chromium, in one start for
all of them through a small index page, and its rendered DOM must hold the evaluation
graph (an SVG laid out on the page, its curve's points parsed, each point a link to a
move of the list) and one board diagram for each mistake and blunder of the game's PGN.
Nothing may be fetched: the pages fetch no resource, and Chromium's network log holds no
request other than the local files, with every host name resolving to nothing.

Exit status 0 when every check holds, 1 otherwise, 77 when Chromium or the pages are
missing (a failure instead when CI=true, where everything must run)."""
import argparse
import glob
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TEMOIN = "http://temoin.invalid/image.png"

# Run in the index page once every frame is loaded: what each page's DOM holds.
SCRIPT = r"""
function examine(cadre) {
  const d = cadre.contentDocument, r = {page: cadre.dataset.page};
  const ns = 'http://www.w3.org/2000/svg';
  const graphes = d.querySelectorAll('svg.graphe');
  r.graphes = graphes.length;
  if (graphes.length) {
    const g = graphes[0], boite = g.getBoundingClientRect();
    r.graphe_svg = g.namespaceURI === ns;
    r.graphe_largeur = Math.round(boite.width);
    r.graphe_hauteur = Math.round(boite.height);
    const courbe = g.querySelector('polyline.courbe');
    r.points = courbe ? courbe.points.numberOfItems : 0;
    const cercles = g.querySelectorAll('circle');
    r.cercles = cercles.length;
    r.cercles_lies = 0;
    r.liens_morts = [];
    for (const c of cercles) {
      const a = c.closest('a');
      const cible = a && (a.getAttribute('href') || '');
      if (cible && cible.startsWith('#') && d.getElementById(cible.slice(1))) r.cercles_lies++;
      else r.liens_morts.push(cible);
    }
    r.fautes_graphe = g.querySelectorAll('circle.j2, circle.j3').length;
  }
  r.diagrammes = [];
  r.coups = [...d.querySelectorAll('[id]')].filter(e => /^m\d+$/.test(e.id)).length;
  for (const s of d.querySelectorAll('svg.diagramme')) {
    const boite = s.getBoundingClientRect();
    r.diagrammes.push({svg: s.namespaceURI === ns, largeur: Math.round(boite.width),
                       cases: s.querySelectorAll('rect.cl, rect.cf').length,
                       joue: s.querySelectorAll('line.fj').length});
  }
  r.ressources = cadre.contentWindow.performance.getEntriesByType('resource').map(e => e.name);
  return r;
}
window.addEventListener('load', () => {
  const resultats = [];
  for (const cadre of document.querySelectorAll('iframe')) {
    try { resultats.push(examine(cadre)); }
    catch (e) { resultats.push({page: cadre.dataset.page, erreur: String(e)}); }
  }
  document.getElementById('resultats').textContent = JSON.stringify(resultats);
});
"""


def index(pages):
    cadres = "\n".join(f'<iframe data-page="{html.escape(os.path.basename(p))}" '
                       f'src="{html.escape(os.path.basename(p))}" width="420" height="1200"></iframe>'
                       for p in pages)
    return (f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>{SCRIPT}</script></head><body>\n"
            f"{cadres}\n<pre id=\"resultats\">pending</pre></body></html>\n")


def manque(raison):
    if os.environ.get("CI") == "true":
        print(f"FAIL: {raison} (CI=true: the tests must all run)")
        return 1
    print(f"skipped: {raison}")
    return 77


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--pages", required=True, help="folder of the pages (game-*.html beside game-*.pgn)")
    a.add_argument("--chromium", default="/usr/bin/chromium")
    args = a.parse_args()
    if not shutil.which(args.chromium):
        return manque(f"{args.chromium} is not installed (Debian's chromium package)")
    pages = sorted(glob.glob(os.path.join(args.pages, "*.html")))
    pages = [p for p in pages if os.path.basename(p) not in ("index.html", "temoin.html")]
    if not pages:
        return manque(f"no page in {args.pages}: the review test keeps them there")

    echecs = []

    def verifie(condition, message):
        if not condition:
            echecs.append(message)
            print("FAIL:", message)

    profil = tempfile.mkdtemp(prefix="talvor-chromium-")
    journal = os.path.join(profil, "reseau.json")
    # A witness beside the pages: one of them with a picture from the network, which the
    # two checks below must see fetched, or they would prove nothing.
    temoin = os.path.join(args.pages, "temoin.html")
    with open(pages[0], encoding="utf-8") as f:
        page = f.read()
    with open(temoin, "w", encoding="utf-8") as f:
        f.write(page.replace("<body>", f'<body><img src="{TEMOIN}" alt="">', 1))
    with open(os.path.join(args.pages, "index.html"), "w", encoding="utf-8") as f:
        f.write(index(pages + [temoin]))
    try:
        commande = [args.chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-sync",
                    "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
                    "--disable-extensions", f"--user-data-dir={os.path.join(profil, 'profil')}",
                    "--allow-file-access-from-files", '--host-resolver-rules=MAP * ~NOTFOUND',
                    f"--log-net-log={journal}", "--virtual-time-budget=20000", "--dump-dom",
                    "file://" + os.path.abspath(os.path.join(args.pages, "index.html"))]
        if os.geteuid() == 0:
            commande.insert(1, "--no-sandbox")
        r = subprocess.run(commande, capture_output=True, text=True, timeout=300)
        m = re.search(r'<pre id="resultats">(.*?)</pre>', r.stdout, re.S)
        if not m or m.group(1) == "pending":
            print(f"FAIL: Chromium gave no result (status {r.returncode}): {r.stderr[-2000:]}")
            return 1
        resultats = json.loads(html.unescape(m.group(1)))
        verifie(len(resultats) == len(pages) + 1, f"{len(resultats)} pages examined of {len(pages) + 1}")

        for r in resultats:
            nom = r["page"]
            if "erreur" in r:
                verifie(False, f"{nom}: {r['erreur']}")
                continue
            if nom == "temoin.html":
                verifie(r["ressources"] == [TEMOIN], f"the witness's picture is seen fetched: {r['ressources']}")
                continue
            pgn = open(os.path.join(args.pages, nom[:-4] + "pgn"), encoding="utf-8").read()
            fautes = len(re.findall(r"\$[24]\b", pgn))
            verifie(r["graphes"] == 1 and r["graphe_svg"], f"{nom}: one SVG graph ({r['graphes']})")
            if r["graphes"] != 1:
                continue
            verifie(r["graphe_largeur"] > 100 and r["graphe_hauteur"] > 20,
                    f"{nom}: the graph is laid out ({r['graphe_largeur']}x{r['graphe_hauteur']})")
            # A point per move searched: every move with its [%eval], and the mating move
            # (whose position has none) too.
            evals = pgn.count("[%eval")
            verifie(r["points"] == r["cercles"] + 1 and evals <= r["cercles"] <= r["coups"],
                    f"{nom}: {r['points']} points, {r['cercles']} move points, {evals} evals, {r['coups']} moves")
            verifie(r["cercles_lies"] == r["cercles"], f"{nom}: points without a move: {r['liens_morts'][:5]}")
            verifie(r["fautes_graphe"] == fautes, f"{nom}: {r['fautes_graphe']} mistakes on the graph for {fautes}")
            verifie(len(r["diagrammes"]) == fautes, f"{nom}: {len(r['diagrammes'])} diagrams for {fautes} mistakes")
            for d in r["diagrammes"]:
                verifie(d["svg"] and d["largeur"] > 100 and d["cases"] == 64 and d["joue"] == 1,
                        f"{nom}: a diagram laid out with its 64 squares and the move played: {d}")
            verifie(not r["ressources"], f"{nom}: resources fetched: {r['ressources']}")

        # Chromium's network log: the requests a page made (Chromium's own, for updates
        # and accounts, have no origin), which may only be the witness's.
        with open(journal, encoding="utf-8") as f:
            reseau = json.load(f)
        types = {v: k for k, v in reseau["constants"]["logEventTypes"].items()}
        demandes = sorted({e["params"].get("url", "?") for e in reseau["events"]
                           if types.get(e["type"]) == "URL_REQUEST_START_JOB"
                           and e.get("params", {}).get("initiator", "not an origin") != "not an origin"})
        verifie(TEMOIN in demandes, f"the network log records the witness's request: {demandes}")
        verifie(demandes == [TEMOIN], f"the pages asked the network for {[d for d in demandes if d != TEMOIN][:10]}")
    finally:
        shutil.rmtree(profil, ignore_errors=True)

    if not echecs:
        print(f"all checks passed: {len(pages)} pages rendered")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
