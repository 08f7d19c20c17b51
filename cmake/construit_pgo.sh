#!/usr/bin/env bash
# The profile-guided build: the programs built once to record how the search runs, a
# training run (talvor-tools bench, the search at its default settings over bench's
# positions), then built again from that record, in the same folder. What ships is
# built this way (the Debian package); the tests' build is a plain Release build.
#
#   cmake/construit_pgo.sh BUILD-DIR [CMAKE-ARGUMENTS...]
#     BUILD-DIR           the build folder (made if missing)
#     CMAKE-ARGUMENTS     passed to both configure steps (e.g. -DTALVOR_DEBIAN=ON)
#   Environment: TALVOR_PGO_TACHES (parallel build jobs, default: the processors).
#
# Needs GCC. Exit status 0 when the second build is done; the record is kept in
# BUILD-DIR/profils-pgo for a later rebuild with -DTALVOR_PGO=USE.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ] || [ $# -lt 1 ]; then
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    [ $# -ge 1 ] && exit 0 || exit 2
fi
racine=$(cd "$(dirname "$0")/.." && pwd)
construction=$1
shift
taches=${TALVOR_PGO_TACHES:-$(nproc)}

echo "== PGO 1/3: instrumented build in $construction"
# No compiler cache: a cached instrumented object may carry another compile's source
# locations, which the second build then refuses.
cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Release -DTALVOR_PGO=GENERATE "$@" \
    -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
construction=$(cd "$construction" && pwd)
# A record of other sources would not match them: start from none.
rm -rf "$construction/profils-pgo"
cmake --build "$construction" -j"$taches" --target talvor-tools >/dev/null

echo "== PGO 2/3: training (talvor-tools bench)"
entrainement=$(mktemp -d /tmp/talvor-pgo.XXXXXX)
trap 'rm -rf "$entrainement"' EXIT
(cd "$entrainement" && "$construction/talvor-tools" bench) | tail -1
[ -d "$construction/profils-pgo" ] || { echo "FAILED: the training wrote no record" >&2; exit 1; }

echo "== PGO 3/3: build from the record"
cmake -S "$racine" -B "$construction" -DTALVOR_PGO=USE "$@" -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
cmake --build "$construction" -j"$taches" >/dev/null
echo "== PGO: built in $construction"
