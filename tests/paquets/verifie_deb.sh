#!/usr/bin/env bash
# The Debian package, from the sources to a clean removal, step by step with what each
# step measured:
#   1. the profile-guided build with Debian's layout (-DTALVOR_DEBIAN=ON) and the package
#      (cpack -G DEB);
#      its control fields, Depends computed from the shared libraries;
#   2. lintian on it: every finding printed, an error fails the check;
#   3. apt-get install ./talvor_*.deb (the dependencies come from the Debian archive);
#   4. the installed programs: a scripted UCI session with /usr/games/talvor, the
#      opening names read from /usr/share/games/talvor by the engine (in a learning
#      report) and by the tools, the log in the user's state folder when the engine is
#      started in /usr/games as an ordinary user, "talvor bench", "man talvor";
#   5. a short match of /usr/games/talvor against Stockfish (tests/match/match.py);
#   6. apt-get purge: no package left, and no file or folder of it under /usr.
#
#   tests/paquets/verifie_deb.sh [BUILD-DIR]
#     BUILD-DIR  where to build the package (default build-deb)
#   Environment: TALVOR_PARTIES (games of the match, default 2), TALVOR_CADENCE
#   (default 3+0.03). Needs root, or sudo, for apt-get; the README's packages and
#   those of .ci/paquets-debian.
#
# Exit status 0 when every step passed. A package already installed is replaced, then
# removed at the end.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
racine=$(cd "$(dirname "$0")/../.." && pwd)
construction=${1:-build-deb}
if [ "$(id -u)" != 0 ]; then sudo=sudo; else sudo=; fi
export PATH="$PATH:/usr/games"
travail=$(mktemp -d /tmp/talvor-deb.XXXXXX)
chmod 755 "$travail"
installe=0
nettoie() {
    if [ "$installe" = 1 ]; then $sudo apt-get purge -y talvor >/dev/null 2>&1 || true; fi
    rm -rf "$travail"
}
trap nettoie EXIT
echoue() { echo "FAILED: $*" >&2; exit 1; }

echo "== 1. build and package in $construction"
# As it ships: the profile-guided build.
"$racine/cmake/construit_pgo.sh" "$construction" -DTALVOR_DEBIAN=ON -DBUILD_TESTING=OFF
rm -f "$construction"/talvor_*.deb
(cd "$construction" && cpack -G DEB >/dev/null)
paquet=$(ls "$construction"/talvor_*.deb)
echo "$paquet: $(stat -c %s "$paquet") bytes"
dpkg-deb -f "$paquet" Package Version Architecture Section Depends Suggests | sed 's/^/  /'
# The libraries it links, as dpkg-shlibdeps read them: the tablebase libraries among them.
# Read into a file first: under pipefail, grep -q leaving early can fail the writer by SIGPIPE.
dpkg-deb -f "$paquet" Depends > "$travail/depends.txt"
grep -q libgaviotatb "$travail/depends.txt" || echoue "Depends lacks the Gaviota library"
grep -q libfathom "$travail/depends.txt" || echoue "Depends lacks the Syzygy library"
dpkg-deb -c "$paquet" | awk '{ print "  " $6 }'

echo "== 2. lintian"
lintian --pedantic --display-info --show-overrides "$paquet" 2>&1 | grep -v '^N:\|root privileges' \
    | tee "$travail/lintian.txt" || true
[ -s "$travail/lintian.txt" ] || echo "  (no finding)"
if grep -q '^E:' "$travail/lintian.txt"; then echoue "lintian reports errors"; fi

echo "== 3. apt-get install ./$(basename "$paquet")"
# What lies under /usr before, to compare after the purge.
avant="$travail/avant.txt"
find /usr -xdev \( -path '*talvor*' -o -path '*Talvor*' \) -print 2>/dev/null | sort > "$avant"
# Minimal Debian images (Docker's) leave manual pages and documents out of every package;
# ours are asked for by name, since this check reads them.
cp "$paquet" "$travail/"
$sudo apt-get install -y --no-install-recommends \
    -o DPkg::Options::=--path-include=/usr/share/man/man6/talvor* \
    -o DPkg::Options::=--path-include=/usr/share/doc/talvor/* \
    "$travail/$(basename "$paquet")" > "$travail/apt.txt" 2>&1 || { cat "$travail/apt.txt"; echoue "apt-get install"; }
installe=1
dpkg -s talvor | sed -n 's/^\(Status\|Version\|Depends\): /  \1: /p'
[ "$(command -v talvor)" = /usr/games/talvor ] || echoue "talvor is not /usr/games/talvor on the PATH"
for f in /usr/games/talvor /usr/games/talvor-tools /usr/share/games/talvor/eco.bib /usr/share/games/talvor/eco.txt \
         /usr/share/doc/talvor/README.md /usr/share/doc/talvor/copyright /usr/share/man/man6/talvor.6.gz; do
    [ -e "$f" ] || echoue "$f not installed"
done

echo "== 4. the installed engine"
(cd "$travail" && python3 "$racine/tests/windows/session.py" --engine /usr/games/talvor)

echo "-- the opening names of /usr/share/games/talvor, read by the tools"
talvor-tools eco classify --dir /usr/share/games/talvor e4 e5 Nf3 Nc6 Bb5 | tee "$travail/eco.txt" | sed 's/^/  /'
grep -q C60 "$travail/eco.txt" || echoue "the Ruy Lopez is not C60"

echo "-- ... and by the engine, started in a folder without them: learning names the opening"
mkdir "$travail/partie"
# Black's eleven searches along a Spanish game: the first counts as the book move, the
# next ten are filed in apprentissage.txt with the name of the opening.
python3 - > "$travail/apprentissage.uci" <<'FIN'
ligne = ("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 "
         "h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4").split()
print("setoption name Apprentissage value true")
for n in range(5, 26, 2):
    print("position startpos moves " + " ".join(ligne[:n]) + "\ngo depth 2")
FIN
python3 "$racine/tests/paquets/dialogue.py" --cwd "$travail/partie" "$travail/apprentissage.uci" -- talvor \
    > "$travail/apprentissage.sortie"
[ -s "$travail/partie/apprentissage.txt" ] || echoue "no learning report written"
nom=$(grep -a -o '^C[0-9][0-9][a-z]*' "$travail/partie/apprentissage.txt" | head -1 || true)
[ -n "$nom" ] || echoue "the learning report names no opening"
echo "  apprentissage.txt names the opening $nom ($(grep -c 'Apprentissage :' "$travail/apprentissage.sortie") searches announced)"

echo "-- started in /usr/games by an ordinary user: the log in ~/.local/state/talvor"
maison="$travail/maison"
mkdir "$maison"
chown nobody "$maison"
printf 'uci\ndebug on\nposition startpos\ngo depth 5\n' > "$travail/journal.uci"
python3 "$racine/tests/paquets/dialogue.py" --cwd /usr/games "$travail/journal.uci" -- \
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$maison" /usr/games/talvor \
    > "$travail/nobody.sortie"
grep -q '^bestmove' "$travail/nobody.sortie" || echoue "no bestmove as nobody in /usr/games"
[ -s "$maison/.local/state/talvor/Talvor.log" ] || echoue "no log in $maison/.local/state/talvor"
[ ! -e /usr/games/Talvor.log ] || echoue "a log in /usr/games"
echo "  $(wc -l < "$maison/.local/state/talvor/Talvor.log") lines in ~/.local/state/talvor/Talvor.log: $(head -1 "$maison/.local/state/talvor/Talvor.log")"

echo "-- talvor bench"
(cd "$travail" && talvor bench) | tail -3 | sed 's/^/  /' | tee "$travail/bench.txt"
attendu=$(sed -n 's/^SIGNATURE=//p' "$racine/tests/signature.sh")
grep -q "^  $attendu nodes [0-9]* nps$" "$travail/bench.txt" || echoue "bench is not $attendu nodes"

echo "-- man talvor"
MANWIDTH=80 man talvor 2>/dev/null | col -b > "$travail/man.txt" || true
head -4 "$travail/man.txt" | sed 's/^/  /'
grep -q 'NalimovPath' "$travail/man.txt" || echoue "man talvor does not list the options"
grep -q '/usr/share/games/talvor' "$travail/man.txt" || echoue "man talvor does not name the data folder"
MANWIDTH=80 man talvor-tools 2>/dev/null | col -b > "$travail/man-tools.txt" || true
grep -q 'book build' "$travail/man-tools.txt" || echoue "man talvor-tools"
echo "  $(wc -l < "$travail/man.txt") lines"

echo "== 5. match of /usr/games/talvor against Stockfish"
(cd "$travail" && python3 "$racine/tests/match/match.py" --talvor /usr/games/talvor --opponent stockfish --elo 1500 \
    --games "${TALVOR_PARTIES:-2}" --tc "${TALVOR_CADENCE:-3+0.03}" --pgn "$travail/deb.pgn")

echo "== 6. apt-get purge talvor"
$sudo apt-get purge -y talvor > "$travail/apt.txt" 2>&1 || { cat "$travail/apt.txt"; echoue "apt-get purge"; }
installe=0
if dpkg -s talvor >/dev/null 2>&1; then echoue "talvor is still known to dpkg"; fi
find /usr -xdev \( -path '*talvor*' -o -path '*Talvor*' \) -print 2>/dev/null | sort > "$travail/apres.txt"
if ! diff "$avant" "$travail/apres.txt" > "$travail/reste.txt"; then
    cat "$travail/reste.txt"
    echoue "files left behind"
fi
echo "  nothing of talvor left under /usr"
echo "== Debian package: all steps passed"
