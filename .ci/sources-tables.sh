#!/usr/bin/env bash
# The tablebase probing code for the Windows build, from Debian's source packages:
# fathom (Syzygy) and gaviotatb (Gaviota), unpacked into FOLDER, which the Windows
# build is then given as TALVOR_SOURCES_TABLES:
#     .ci/sources-tables.sh FOLDER          (as root: it may add a deb-src source)
# Only the upstream archives (.orig.tar.gz) are used: gaviotatb's Debian part has been
# seen to answer 404, and the probing code is all in the upstream archive.
set -euo pipefail
dossier=$(mkdir -p "${1:?folder}" && cd "$1" && pwd)
if ! ls "$dossier"/fathom_*.orig.tar.gz "$dossier"/gaviotatb_*.orig.tar.gz >/dev/null 2>&1; then
    # A deb-src source for the same mirrors and suites as the binary ones.
    if ! grep -rqsE '^(Types: .*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                > /etc/apt/sources.list.d/talvor-sources.sources
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/talvor-sources.list
        fi
        apt-get update
    fi
    (cd "$dossier" && apt-get source --download-only fathom gaviotatb) || true
fi
cd "$dossier"
ls fathom_*.orig.tar.gz gaviotatb_*.orig.tar.gz
rm -rf fathom-*/ gaviotatb-*/
tar xzf fathom_*.orig.tar.gz
tar xzf gaviotatb_*.orig.tar.gz
ls -d fathom-*/src gaviotatb-*/
