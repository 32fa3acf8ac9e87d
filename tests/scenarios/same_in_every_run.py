#!/usr/bin/env python3
"""A scenario's pictures are the same, byte for byte, in two runs of the screenshot runner: even
those that show a path in the runner's throw-away home folder.

    same_in_every_run.py RUNNER SCENARIO...   (run in the game folder)
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def shots(runner, scenario, out):
    run = subprocess.run([runner, scenario, out], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f"{scenario}: status {run.returncode}\n{run.stdout}{run.stderr}")
    return sorted(name for name in os.listdir(out) if name.endswith(".png"))


def main():
    runner, scenarios = sys.argv[1], sys.argv[2:]
    differ = []
    for scenario in scenarios:
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            names = shots(runner, scenario, first)
            if not names or names != shots(runner, scenario, second):
                differ.append(f"{scenario}: the runs wrote different pictures")
                continue
            differ += [f"{scenario}: {n} differs" for n in names
                       if not filecmp.cmp(os.path.join(first, n), os.path.join(second, n),
                                          shallow=False)]
    for d in differ:
        print(d)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
