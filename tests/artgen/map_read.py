#!/usr/bin/env python3
"""artgen's --map-read FILE writes the world map as artgen reads it (a line a marker, a line a
stage) and leaves FILE as it is, its time too, when it holds that already: the build draws the
art again after a link of artgen only when the map reads otherwise, so that an edit of the game's
files artgen compiles in does not redraw every picture.

    map_read.py ARTGEN
"""
import os
import subprocess
import sys
import tempfile

LONG_AGO = 1_000_000_000  # a time no run of the test writes


def main():
    artgen = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        read = os.path.join(folder, "map-as-read.txt")
        # (what FILE holds before, or None: no file; whether the run must write it)
        for before, writes in ((None, True), ("same", False), ("marker 1 stage 9\n", True)):
            if before == "same":
                os.utime(read, (LONG_AGO, LONG_AGO))
            elif before is not None:
                with open(read, "w") as f:
                    f.write(before)
                os.utime(read, (LONG_AGO, LONG_AGO))
            run = subprocess.run([artgen, "--map-read", read], capture_output=True, text=True,
                                 check=False)
            if run.returncode != 0:
                failures.append(f"before {before!r}: status {run.returncode}\n{run.stderr}")
                break
            with open(read) as f:
                lines = f.read().splitlines()
            if not (any(l.startswith("marker 1 stage 1 ") for l in lines) and
                    any(l.startswith("stage 1 at ") for l in lines)):
                failures.append(f"before {before!r}: not the map as read:\n" + "\n".join(lines))
            rewritten = os.stat(read).st_mtime != LONG_AGO
            if rewritten != writes:
                failures.append(f"before {before!r}: the file was "
                                f"{'rewritten' if rewritten else 'left'}, it should be "
                                f"{'rewritten' if writes else 'left as it was'}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
