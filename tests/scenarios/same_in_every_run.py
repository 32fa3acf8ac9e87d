#!/usr/bin/env python3
"""A scenario's pictures are the same, byte for byte, in two runs of the screenshot runner: even
those that show a path in the runner's throw-away home folder, and when the two runs start at the
same time (as two builds' tests may on one machine).

    same_in_every_run.py RUNNER SCENARIO...   (run in the game folder)
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def shots(runner, scenario, outs):
    """Runs the scenario once into each folder of `outs`, all at the same time; the names of the
    pictures each run wrote."""
    runs = [subprocess.Popen([runner, scenario, out], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True) for out in outs]
    names = []
    for run, out in zip(runs, outs):
        said = run.communicate()[0]
        if run.returncode != 0:
            raise SystemExit(f"{scenario}: status {run.returncode}\n{said}")
        names.append(sorted(name for name in os.listdir(out) if name.endswith(".png")))
    return names


def main():
    runner, scenarios = sys.argv[1], sys.argv[2:]
    differ = []
    for scenario in scenarios:
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            names, others = shots(runner, scenario, [first, second])
            if not names or names != others:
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
