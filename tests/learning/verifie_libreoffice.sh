#!/usr/bin/env bash
# Opens the learning reports the way a person would: the engine plays a short game with
# learning on, LibreOffice converts "apprentissage.txt" and "Position.txt" to PDF, and
# the first page of each becomes a PNG to look at. Too heavy for CI (LibreOffice); run by
# hand: tests/learning/verifie_libreoffice.sh BUILD_DIR [OUTPUT_DIR]
# Needs libreoffice-writer and poppler-utils. The Chess Merida font is usually missing:
# the diagrams then show placeholder boxes, while all the text must read correctly.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [OUTPUT_DIR]}" && pwd)
sortie=${2:-$(mktemp -d /tmp/talvor-rapports-XXXXXX)}
mkdir -p "$sortie"
cd "$sortie"
rm -f apprentissage.txt Position.txt

partie=(e2e4 e7e5 d1h5 b8c6 h5f7 e8f7 g1f3 g8f6 f1c4 d7d5 c4d5 f6d5 e4d5 d8d5 b1c3 d5d8 d2d3 f8e7 c1e3 h8f8 e1g1 f7g8)
{
    printf 'uci\nsetoption name Apprentissage value true\n'
    for ((p = 0; p <= 22; p += 2)); do
        if ((p == 0)); then echo "position startpos"; else echo "position startpos moves ${partie[*]:0:p}"; fi
        echo "go depth 3"
    done
    echo quit
} | "$build/talvor" > moteur.txt

for f in apprentissage.txt Position.txt; do
    [[ -s $f ]] || { echo "$f was not written" >&2; exit 1; }
done
# The extension says text; the content is RTF, so name the import filter.
HOME="$sortie/profil" soffice --headless --infilter="Rich Text Format" --convert-to pdf \
    --outdir "$sortie" apprentissage.txt Position.txt
for f in apprentissage Position; do
    [[ -s $f.pdf ]] || { echo "LibreOffice could not convert $f.txt" >&2; exit 1; }
    pdftoppm -r 80 -png -f 1 -l 1 "$f.pdf" "$f"
    pdftotext -layout "$f.pdf" "$f.pdf.txt"
done
grep -q "FEN : " apprentissage.pdf.txt && grep -q "Valeur : " Position.pdf.txt \
    || { echo "the converted text lacks the report lines" >&2; exit 1; }
echo "reports, PDFs and page images in $sortie"
