#!/usr/bin/env bash
# The search's signature: the node count of `talvor-tools bench`. A change meant to
# leave the search alone (speed, tidying, threads at Threads 1) must leave it as it is;
# a change to the search updates SIGNATURE below in the same commit and says why.
#
#   tests/signature.sh [TALVOR-TOOLS [EXPECTED]]
#
# Prints the signature; exits 1 when it differs from EXPECTED (default: SIGNATURE).
set -euo pipefail
SIGNATURE=11852273

outils=${1:-build/talvor-tools}
attendu=${2:-$SIGNATURE}
if [ ! -x "$outils" ]; then
    echo "signature: no talvor-tools at $outils (build first, or give its path)" >&2
    exit 2
fi
noeuds=$("$outils" bench | sed -n 's/^Nodes searched: *\([0-9][0-9]*\)$/\1/p')
if [ -z "$noeuds" ]; then
    echo "signature: bench printed no node count" >&2
    exit 2
fi
echo "$noeuds"
if [ "$noeuds" != "$attendu" ]; then
    echo "signature: bench gives $noeuds nodes, expected $attendu" >&2
    exit 1
fi
