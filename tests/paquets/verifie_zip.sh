#!/usr/bin/env bash
# The Windows zip, as a user gets it, step by step with what each step measured:
#   1. the zip made by CPack in the cross build (cpack -G ZIP): its files, which must be
#      talvor.exe, talvor-tools.exe, README.txt and LICENSE.txt in one folder, the texts
#      with Windows line ends;
#   2. unpacked into a folder whose name holds a blank, under a fresh Wine prefix:
#      a scripted UCI session with that talvor.exe (tests/windows/session.py), then
#      "talvor.exe bench", whose last line must give the signature of
#      tests/signature.sh and a speed; the log in %LOCALAPPDATA%\Talvor when the
#      engine is started where no file can be made; "talvor-tools.exe --help".
#
#   tests/paquets/verifie_zip.sh [BUILD-WINDOWS]
#     BUILD-WINDOWS  the cross build (default build-windows), see the README
#   Environment: WINE (default wine).
#
# Exit status 0 when every step passed.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
racine=$(cd "$(dirname "$0")/../.." && pwd)
windows=$(cd "${1:-build-windows}" && pwd)
export WINEDEBUG=-all
wine=${WINE:-$(command -v wine || command -v wine-stable || echo wine)}
travail=$(mktemp -d /tmp/talvor-zip.XXXXXX)
nettoie() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$travail"
}
trap nettoie EXIT
export WINEPREFIX=$travail/wine
export PATH="$PATH:/usr/games"
echoue() { echo "FAILED: $*" >&2; exit 1; }

echo "== 1. the zip"
rm -f "$windows"/talvor-*.zip
(cd "$windows" && cpack -G ZIP >/dev/null)
zip=$(ls "$windows"/talvor-*-windows-x86_64.zip)
echo "$zip: $(stat -c %s "$zip") bytes"
python3 - "$zip" <<'FIN'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
noms = sorted(i.filename for i in z.infolist() if not i.is_dir())
for i in z.infolist():
    print(f"  {i.filename:50} {i.file_size:>9}")
dossiers = {n.split("/")[0] for n in noms}
fichiers = sorted(n.split("/", 1)[1] for n in noms)
if len(dossiers) != 1 or fichiers != ["LICENSE.txt", "README.txt", "talvor-tools.exe", "talvor.exe"]:
    sys.exit(f"FAILED: the zip holds {noms}")
for texte in ("README.txt", "LICENSE.txt"):
    octets = z.read(f"{noms[0].split('/')[0]}/{texte}")
    if octets.count(b"\n") != octets.count(b"\r\n") or b"\r\n" not in octets:
        sys.exit(f"FAILED: {texte} lacks Windows line ends")
print("  one folder, the four files, the texts with Windows line ends")
FIN

echo "== 2. unpacked under Wine"
dossier="$travail/mes programmes"
mkdir -p "$dossier"
python3 -m zipfile -e "$zip" "$dossier"
exe=$(ls -d "$dossier"/talvor-*-windows-x86_64)
mkdir -p "$WINEPREFIX"
wineserver -p || true
"$wine" wineboot -i >/dev/null 2>&1 || true
# The folder of the zip as the engine's working directory, as Windows GUIs start it.
cd "$exe"
python3 "$racine/tests/windows/session.py" --engine "$wine '$exe/talvor.exe'"
echo "-- talvor.exe bench"
"$wine" "$exe/talvor.exe" bench | tr -d '\r' | tail -3 | sed 's/^/  /' | tee "$travail/bench.txt"
attendu=$(sed -n 's/^SIGNATURE=//p' "$racine/tests/signature.sh")
grep -q "^  $attendu nodes [0-9]* nps$" "$travail/bench.txt" || echoue "talvor.exe bench is not $attendu nodes"
echo "-- started where no file can be made (/proc): the log in %LOCALAPPDATA%\\Talvor"
printf 'debug on\nposition startpos\ngo depth 5\n' > "$travail/journal.uci"
python3 "$racine/tests/paquets/dialogue.py" --cwd /proc "$travail/journal.uci" -- "$wine" "$exe/talvor.exe" \
    | tr -d '\r' | grep '^bestmove' | sed 's/^/  /'
journal=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Talvor/Talvor.log' | head -1)
[ -s "$journal" ] || echoue "no log in %LOCALAPPDATA%\\Talvor"
echo "  ${journal#"$WINEPREFIX/"}: $(head -1 "$journal" | tr -d '\r')"
echo "-- talvor-tools.exe --help"
"$wine" "$exe/talvor-tools.exe" --help | tr -d '\r' | head -3 | sed 's/^/  /'
echo "== Windows zip: all steps passed"
