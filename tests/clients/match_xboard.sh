#!/usr/bin/env bash
# A short match of Talvor against Fairy-Max played by xboard itself (Talvor through
# polyglot, xboard's -fUCI), on a virtual display. Leaves match.pgn and xboard.log in
# the working directory given. Fairy-Max runs behind fairymax_filtre.sh, which keeps it
# from crashing on xboard's "computer" command (see there).
#     match_xboard.sh TALVOR WORKDIR GAMES
set -u
talvor=$1
travail=$2
parties=$3
ici=$(cd "$(dirname "$0")" && pwd)
cd "$travail" || exit 2
export PATH="$PATH:/usr/games"
rm -f affichage.txt match.pgn
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x16 3>affichage.txt 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s affichage.txt ] && break; sleep 0.1; done
[ -s affichage.txt ] || { echo "Xvfb did not start"; exit 3; }
export DISPLAY=":$(head -1 affichage.txt)"
timeout 600 xboard -fUCI -fcp "$talvor" -fd "$travail" -scp "$ici/fairymax_filtre.sh" -sd "$travail" \
    -matchGames "$parties" -tc 0:10 -inc 0.1 -saveGameFile "$travail/match.pgn" \
    -noGUI -autoCallFlag true -popupExitMessage false -popupMoveErrors false \
    -soundProgram "" >xboard.log 2>&1
