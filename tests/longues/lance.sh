#!/usr/bin/env bash
# The long runs, not part of CI: hundreds of games at two time controls against peers
# from Debian's packages, and a whole game under valgrind with the hash tables resized
# again and again, and ten minutes of malformed input with "isready" answered within a
# second. Each must end with no crash, no illegal move, no time forfeit and no stall.
# Run it on a quiet machine: a loaded one makes the engines lose on time for nothing.
#     tests/longues/lance.sh BUILD_DIR [OUTPUT_DIR]
set -uo pipefail
construction=$(cd "${1:?build directory}" && pwd)
sortie=$(mkdir -p "${2:-longues-parties}" && cd "${2:-longues-parties}" && pwd)
ici=$(cd "$(dirname "$0")" && pwd)
match="$ici/../match/match.py"
echecs=0

lance() {
    local nom=$1
    shift
    echo "== $nom"
    if "$@" >"$sortie/$nom.log" 2>&1; then echo "   passed"; else echo "   FAILED"; echecs=$((echecs + 1)); fi
    tail -5 "$sortie/$nom.log" | sed 's/^/   /'
}

lance eclair-glaurung python3 "$match" --talvor "$construction/talvor" --opponent glaurung \
    --games 200 --tc 1+0.01 --pgn "$sortie/eclair-glaurung.pgn"
lance rapide-toga2 python3 "$match" --talvor "$construction/talvor" --opponent toga2 \
    --games 100 --tc 10+0.1 --pgn "$sortie/rapide-toga2.pgn"
lance valgrind python3 "$ici/partie_valgrind.py" --talvor "$construction/talvor"
lance soak python3 "$ici/soak_uci.py" --engine "$construction/talvor" --seconds 600
exit $echecs
