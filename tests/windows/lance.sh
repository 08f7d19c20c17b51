#!/usr/bin/env bash
# The Windows build checked under Wine, step by step with what each step measured:
#   1. the programs' sizes and the DLLs they import (only DLLs that every Windows has);
#   2. a fresh Wine prefix (timed);
#   3. a scripted UCI session (tests/windows/session.py), transcript included, with a
#      book built by talvor-tools.exe; then the same through tubes.exe, which gives
#      talvor.exe Windows pipes as a Windows GUI does;
#   4. bench under Wine against the Linux build: the same node count on both (the
#      signature of tests/signature.sh) and the ratio of their speeds;
#      Then bench 7 on one thread and on two: the ratio of their speeds;
#   5. a short match against Stockfish at limited strength (tests/match/match.py), on
#      two threads, every move judged, no illegal move, crash or time forfeit allowed;
#      5b. Chess960: perft 4 of ten Chess960 starts against the counts of the shared test
#      data, and a game pair from a random Chess960 start, its PGN re-read by pgn-extract;
#      5c. the game review: talvor-tools.exe analyse stopped by Ctrl-C (Wine turns SIGINT
#      into the console's Ctrl-C event) writes what is finished, the same command goes on;
#   6. the tablebases: Syzygy WDL, DTZ and root choice against Debian's fathom on 200
#      random positions (tests/tablebases/oracle_syzygy.py), a won KBNvK ending played
#      out against Stockfish with the tables (tests/match/finales.py), and a Gaviota
#      mate distance read from Debian's gaviotatb tables.
#
#   tests/windows/lance.sh [BUILD-WINDOWS [BUILD-LINUX]]
#     BUILD-WINDOWS  the cross build (default build-windows), see the README
#     BUILD-LINUX    the Linux build to compare bench with (default build)
#   Environment: WINE (default wine), WINEPREFIX (default: a new one, removed at the
#   end), TALVOR_PARTIES (games of the match, default 4), TALVOR_CADENCE (default 3+0.03).
#
# Exit status 0 when every step passed.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
racine=$(cd "$(dirname "$0")/../.." && pwd)
windows=$(cd "${1:-build-windows}" && pwd)
linux=$(cd "${2:-build}" && pwd)
export WINEDEBUG=-all
wine=${WINE:-$(command -v wine || command -v wine-stable || echo wine)}
travail=$(mktemp -d /tmp/talvor-windows.XXXXXX)
nettoie() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$travail"
}
trap nettoie EXIT
# A prefix of our own unless one is given: as root, in a folder that root owns.
export WINEPREFIX=${WINEPREFIX:-$travail/wine}
export PATH="$PATH:/usr/games"

echo "== 1. talvor.exe and talvor-tools.exe: size and imported DLLs"
for exe in talvor.exe talvor-tools.exe; do
    echo "$exe: $(stat -c %s "$windows/$exe") bytes"
    dll=$(x86_64-w64-mingw32-objdump -p "$windows/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "$dll" | sed 's/^/  DLL Name: /'
    # Only system DLLs: no C++ runtime, no threads library beside the program.
    autres=$(echo "$dll" | grep -viE '^(kernel32|msvcrt|advapi32|user32|ntdll)\.dll$' || true)
    if [ -n "$autres" ]; then
        echo "$exe needs DLLs that Windows does not have: $autres" >&2
        exit 1
    fi
done

echo "== 2. Wine prefix $WINEPREFIX"
# One Wine server for every program of the run, started first: each program then starts
# in a fraction of a second.
mkdir -p "$WINEPREFIX"
wineserver -p || true
debut=$(date +%s%N)
"$wine" wineboot -i >/dev/null 2>&1 || true
echo "wineboot: $(( ($(date +%s%N) - debut) / 1000000 )) ms"

echo "== 3. UCI session under Wine"
# A small book built by talvor-tools.exe, in a folder whose name holds a blank.
livre="$travail/mon livre"
mkdir -p "$livre"
livre_windows=$(WINEDEBUG=-all winepath -w "$livre" 2>/dev/null | tr -d '\r')
"$wine" "$windows/talvor-tools.exe" book build --quiet "$livre_windows" "$racine/tests/book/donnees/livre.pgn" >/dev/null
# Once on a Unix pipe, which Wine cannot peek (talvor.exe relays it into a pipe of its
# own), once through tubes.exe on Windows pipes, as a Windows GUI starts an engine.
python3 "$racine/tests/windows/session.py" --engine "$wine $windows/talvor.exe" --book "$livre_windows"
echo "-- the same through tubes.exe"
python3 "$racine/tests/windows/session.py" --engine "$wine $windows/tubes.exe $windows/talvor.exe" \
    --book "$livre_windows" | grep -E '^  (ok|FAILED)|^session'

echo "== 4. bench: Linux build, then Windows build under Wine"
"$linux/talvor-tools" bench | tr -d '\r' > "$travail/bench-linux.txt"
"$wine" "$windows/talvor-tools.exe" bench | tr -d '\r' > "$travail/bench-windows.txt"
for f in linux windows; do
    printf '%-8s %s, %s, %s\n' "$f" "$(grep '^Nodes searched' "$travail/bench-$f.txt")" \
        "$(grep '^Nodes/second' "$travail/bench-$f.txt")" "$(grep '^Total time' "$travail/bench-$f.txt")"
done
nps() { sed -n 's/^Nodes\/second: *//p' "$travail/bench-$1.txt"; }
python3 -c "import sys; print(f'nps Windows/Wine over Linux: {int(sys.argv[1]) / int(sys.argv[2]):.3f}')" "$(nps windows)" "$(nps linux)"
# The same search on both systems: the node count is the signature of tests/signature.sh.
attendu=$(sed -n 's/^SIGNATURE=//p' "$racine/tests/signature.sh")
for f in linux windows; do
    noeuds=$(sed -n 's/^Nodes searched: *//p' "$travail/bench-$f.txt")
    if [ "$noeuds" != "$attendu" ]; then
        echo "signature: bench of the $f build gives '$noeuds' nodes, expected $attendu" >&2
        exit 1
    fi
done
echo "signature $attendu on both"
# Helper threads search under Windows too: bench 7 on one thread, then on two.
for n in 1 2; do
    "$wine" "$windows/talvor-tools.exe" bench 7 --threads $n | tr -d '\r' > "$travail/bench-fils-$n.txt"
done
python3 -c "import sys; print(f'nps Windows/Wine, 2 threads over 1: {int(sys.argv[2]) / int(sys.argv[1]):.2f}')" \
    "$(sed -n 's/^Nodes\/second: *//p' "$travail/bench-fils-1.txt")" "$(sed -n 's/^Nodes\/second: *//p' "$travail/bench-fils-2.txt")"

echo "== 5. match under Wine against Stockfish"
cd "$travail"
python3 "$racine/tests/match/match.py" --launcher "$wine" --talvor "$windows/talvor.exe" \
    --opponent stockfish --elo 1500 --games "${TALVOR_PARTIES:-4}" --tc "${TALVOR_CADENCE:-3+0.03}" \
    --option Threads=2 --pgn "$travail/windows.pgn"

echo "== 5b. Chess960 under Wine: perft of Chess960 starts, then a game pair against Stockfish"
epd960="$racine/../shared/testdata/chess960.epd"
if [ -f "$epd960" ]; then
    # The first ten starts to depth 4 against the counts of the file (Stockfish's).
    head -n 10 "$epd960" | while read -r placement trait roques ep reste; do
        attendu=$(echo "$reste" | sed -n 's/.*;D4 \([0-9]*\).*/\1/p')
        compte=$("$wine" "$windows/talvor-tools.exe" perft 4 "$placement $trait $roques $ep" | tr -d '\r' | sed -n 's/^nodes //p')
        if [ "$compte" != "$attendu" ]; then
            echo "perft 4 of $placement $trait $roques: $compte, expected $attendu" >&2
            exit 1
        fi
        echo "  ok perft 4 $placement $roques: $compte"
    done
else
    echo "no $epd960: the perft of Chess960 starts skipped"
fi
python3 "$racine/tests/match/match.py" --launcher "$wine" --talvor "$windows/talvor.exe" --chess960 \
    --opponent stockfish --elo 1500 --games 2 --tc "${TALVOR_CADENCE:-3+0.03}" --pgn "$travail/windows960.pgn"
# pgn-extract says nothing of a file it reads without fault.
pgn-extract -s -r "$travail/windows960.pgn" >"$travail/pgn960.err" 2>&1 || true
if [ -s "$travail/pgn960.err" ]; then
    cat "$travail/pgn960.err" >&2
    exit 1
fi
grep -c '^\[Variant "Chess960"\]' "$travail/windows960.pgn" | sed 's/^/  Chess960 games re-read by pgn-extract: /'

echo "== 5c. the game review under Wine: Ctrl-C, then the same command goes on"
revue=("$wine" "$windows/talvor-tools.exe" analyse "$racine/tests/outils/parties_revue.pgn" --movetime 400
    --out "$travail/revue")
"${revue[@]}" >/dev/null 2>"$travail/revue1.err" &
analyse=$!
for _ in $(seq 600); do
    [ -f "$travail/revue/game-0001.pgn" ] && break
    sleep 0.1
done
kill -INT "$analyse"
statut=0
wait "$analyse" || statut=$?
tr -d '\r' <"$travail/revue1.err" | grep -a 'interrupted' || {
    echo "Ctrl-C under Wine: no interrupted review (exit $statut)" >&2
    cat "$travail/revue1.err" >&2
    exit 1
}
# The file's fifth game is unreadable on purpose: exit status 2, games 1-4 written.
statut=0
"${revue[@]}" >"$travail/revue2.out" 2>&1 || statut=$?
tr -d '\r' <"$travail/revue2.out" | grep -a -E 'games reviewed|from the cache'
if [ "$statut" != 2 ] || ! grep -q '4 games reviewed' "$travail/revue2.out" ||
    ! grep -q -E '[1-9][0-9]* from the cache' "$travail/revue2.out"; then
    echo "the review did not go on where Ctrl-C stopped it (exit $statut)" >&2
    exit 1
fi

echo "== 6. tablebases under Wine"
syzygy="$racine/../shared/testdata/syzygy"
if [ ! -d "$syzygy" ] && [ "${CI:-}" != true ]; then
    echo "no Syzygy tables at $syzygy (the shared test data belongs beside the checkout): step 6 skipped"
    echo "== Windows build under Wine: steps 1 to 5 passed"
    exit 0
fi
syzygy_windows=$(winepath -w "$syzygy" 2>/dev/null | tr -d '\r')
python3 "$racine/tests/tablebases/oracle_syzygy.py" --launcher "$wine" --tools "$windows/talvor-tools.exe" \
    --engine "$windows/talvor.exe" --tables "$syzygy" --tables-talvor "$syzygy_windows" --positions 200 --depth 2
python3 "$racine/tests/match/finales.py" --launcher "$wine" --talvor "$windows/talvor.exe" \
    --positions "$racine/tests/match/finales.epd" --index 16 --tc 1+0.01 --option "SyzygyPath=$syzygy_windows"
gaviota_windows=$(winepath -w /usr/share/gaviotatb/gtb4 2>/dev/null | tr -d '\r')
python3 - "$wine" "$windows/talvor.exe" "$gaviota_windows" <<'FIN'
import subprocess, sys
wine, exe, tables = sys.argv[1:4]
p = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
p.stdin.write(f"setoption name NalimovPath value {tables}\nposition fen 8/8/8/5k2/8/2Q5/3K4/8 w - - 0 1\ngo depth 6\n")
lignes = []
for l in p.stdout:
    lignes.append(l.strip())
    if l.startswith("bestmove"):
        break
p.stdin.write("quit\n")
p.wait(timeout=30)
score = [l for l in lignes if l.startswith("info depth") and " score " in l]
print("Gaviota under Wine:", score[-1] if score else "no score")
sys.exit(0 if score and " score mate 7 " in score[-1] else 1)
FIN
echo "== Windows build under Wine: all steps passed"
