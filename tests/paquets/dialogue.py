#!/usr/bin/env python3
"""Feeds UCI commands to an engine the way an interface does: after each "go" it waits
for the "bestmove" before sending more, so that no command lands in a search (where
"quit" would end it without an answer). Prints what the engine wrote; exit status 0
when every go was answered and the engine ended with status 0 after "quit".

  dialogue.py [--cwd DIR] [--timeout S] COMMANDS -- ENGINE [ARG...]
    COMMANDS  a file of commands, one per line ("quit" is sent at the end)
"""
import argparse
import subprocess
import sys
import threading
import queue


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--cwd", default=None, help="the engine's working directory")
    a.add_argument("--timeout", type=float, default=60, help="seconds allowed for each answer")
    a.add_argument("commandes")
    a.add_argument("moteur", nargs=argparse.REMAINDER)
    args = a.parse_args()
    moteur = args.moteur[1:] if args.moteur[:1] == ["--"] else args.moteur
    if not moteur:
        a.error("no engine command")
    p = subprocess.Popen(moteur, cwd=args.cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    lignes = queue.Queue()

    def lit():
        for l in p.stdout:
            lignes.put(l.rstrip("\r\n"))
        lignes.put(None)

    threading.Thread(target=lit, daemon=True).start()
    ok = True
    with open(args.commandes) as f:
        commandes = [l.rstrip("\n") for l in f if l.strip() and l.strip() != "quit"]
    for c in commandes:
        p.stdin.write(c + "\n")
        p.stdin.flush()
        if c.split()[0] == "go":
            while True:
                try:
                    l = lignes.get(timeout=args.timeout)
                except queue.Empty:
                    l = None
                if l is None:
                    print(f"dialogue: no bestmove after '{c}'", file=sys.stderr)
                    ok = False
                    break
                print(l)
                if l.startswith("bestmove"):
                    break
            if not ok:
                break
    p.stdin.write("quit\n")
    p.stdin.close()
    try:
        statut = p.wait(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        statut = -1
    while True:
        l = lignes.get()
        if l is None:
            break
        print(l)
    if statut != 0:
        print(f"dialogue: the engine ended with status {statut}", file=sys.stderr)
    return 0 if ok and statut == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
