#!/usr/bin/env bash
# What OpenBench asks of an engine, checked as its workers do it:
#   1. the build: "make EXE=NAME" at the root of the repository, with CXX honoured;
#   2. "NAME bench", read the way OpenBench's worker reads it: from the last line up,
#      the first "<number> nodes" (or "nodes <number>") and "<number> nps" found, once
#      every character but letters, digits and blanks has become a blank. The node count
#      must be the signature of tests/signature.sh.
#
#   tests/paquets/openbench.sh [ENGINE]
#     ENGINE  an engine already built: skip the build and check its bench only
#             (CTest does this with the CMake build's talvor)
#
# Exit status 0 when both hold.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
racine=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
    moteur=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    echo "== 1. make EXE=talvor-ob"
    # The compiler OpenBench names is the one used.
    # Read whole first: under pipefail, grep -q leaving early can fail make by SIGPIPE.
    commandes=$(make -s -n -C "$racine" -B EXE=talvor-ob CXX=compilateur-choisi)
    grep -q '^compilateur-choisi ' <<<"$commandes" \
        || { echo "FAILED: the makefile does not take CXX" >&2; exit 1; }
    rm -f "$racine/talvor-ob"
    debut=$(date +%s)
    make -C "$racine" EXE=talvor-ob
    echo "built in $(( $(date +%s) - debut )) s: $(stat -c %s "$racine/talvor-ob") bytes"
    moteur=$racine/talvor-ob
fi

echo "== 2. $(basename "$moteur") bench"
sortie=$(cd /tmp && "$moteur" bench)
echo "$sortie" | tail -3
attendu=$(sed -n 's/^SIGNATURE=//p' "$racine/tests/signature.sh")
python3 - "$attendu" <<FIN
import re, sys
sortie = """$sortie"""
noeuds = nps = None
for ligne in sortie.strip().split("\n")[::-1]:
    ligne = re.sub(r"[^a-zA-Z0-9 ]+", " ", ligne).upper()
    n = re.search(r"([0-9]+ NODES)|(NODES[ ]+[0-9]+)", ligne)
    v = re.search(r"([0-9]+ NPS)|(NPS[ ]+[0-9]+)", ligne)
    if n and noeuds is None:
        noeuds = int(re.search(r"[0-9]+", n.group()).group())
    if v and nps is None:
        nps = int(re.search(r"[0-9]+", v.group()).group())
    if noeuds is not None and nps is not None:
        break
print(f"read as OpenBench reads it: bench {noeuds}, nps {nps}")
if noeuds != int(sys.argv[1]) or not nps:
    sys.exit(f"FAILED: expected bench {sys.argv[1]} and a speed")
FIN
echo "== OpenBench: passed"
