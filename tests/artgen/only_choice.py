#!/usr/bin/env python3
"""artgen's --only: a family's name (or its first words) draws that family's pictures, a part of a
path draws the pictures whose path holds it, and a word that keeps no picture is refused before
anything is drawn, with the families and their folders listed.

    only_choice.py ARTGEN
"""
import os
import subprocess
import sys
import tempfile

# (--only's word, status, the pictures it draws (None: nothing drawn), words of its message)
CASES = [
    ("board", 0, {"gfx/ramka/", "gfx/ramka-40x40/", "gfx/bg/deski/"}, []),
    ("cursor", 0, {"gfx/gui/"}, []),
    ("no-picture-has-this", 2, None,
     ["--only no-picture-has-this names no family", "boardFrame", "gfx/ramka/", "gfx/bg/deski/"]),
]


def drawn_folders(out):
    folders = set()
    for root, _, files in os.walk(out):
        for name in files:
            folders.add(os.path.relpath(root, out) + "/")
    return folders


def main():
    artgen = sys.argv[1]
    failures = []
    for word, status, folders, words in CASES:
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([artgen, "--out", out, "--only", word],
                                 capture_output=True, text=True, check=False)
            said = run.stdout + run.stderr
            drawn = drawn_folders(out)
            if run.returncode != status:
                failures.append(f"--only {word}: status {run.returncode}, not {status}\n{said}")
            if (folders or set()) != drawn:
                failures.append(
                    f"--only {word}: drew into {sorted(drawn)}, not {sorted(folders or [])}")
            for w in words:
                if w not in said:
                    failures.append(f"--only {word}: the message lacks '{w}'\n{said}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
