#!/usr/bin/env python3
"""The test command's shaping of a test stage (progress.py) over a recorded ctest output: a line a
test within 100 columns with the share of the stage's work done by the recorded costs, a failed
test's output, the summary, the whole output in the log, the log named last, and the status.

    progress_test.py   (from any folder)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "progress_fixture")


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "ctest.log")
        run = subprocess.run(
            [sys.executable, os.path.join(HERE, "progress.py"),
             "--costs", os.path.join(FIXTURE, "costs.txt"), "--log", log,
             "--replay", os.path.join(FIXTURE, "ctest_output.txt"),
             "--tests", os.path.join(FIXTURE, "tests.txt")],
            capture_output=True, text=True, check=False)
        lines = run.stdout.splitlines()
        check(run.returncode == 1, f"status {run.returncode} after a failed test")
        results = [l for l in lines if "% done" in l]
        # The costs 16, 1, 1, 2, 4 (a table's case, whose name holds spaces) and 0.5, a new test
        # (in the costs with no runs: a place held only) weighing their median (1.5): 26 in all.
        shares = [int(l.split("%")[0]) for l in results]
        check(shares == [4, 8, 15, 31, 92, 98, 100], f"shares {shares}")
        check(any("Passed" in l and l.endswith("Each/Table.Case/Slow") for l in results),
              "the table's case is not shown as passed by its name")
        check(all(len(l) <= 100 and "left: " in l for l in results),
              "a result line:\n" + "\n".join(results))
        check(any("Failed" in l and "Failing.TheSumOfTwoAndTwo" in l for l in results),
              "no failed line")
        check("sums_test.cpp:12: Failure" in lines, "the failure's output is not shown")
        check(not any("Start" in l for l in lines), "a start line is shown")
        check("The following tests FAILED:" in lines, "the summary is not shown")
        check(lines and lines[-1] == f"The whole output of ctest: {log}",
              f"the last line: {lines[-1:]}")
        with open(log, encoding="utf-8") as f:
            logged = f.read()
        with open(os.path.join(FIXTURE, "ctest_output.txt"), encoding="utf-8") as f:
            check(logged == f.read(), "the log is not the whole output")
    # The stage's first half minute: four tests of 100 s each run side by side (they start
    # first), and only two tests of a second have ended. The stage has some 75 s left (the long
    # ones' 70 s, then the short ones), not the hour that the ended tests' pace alone would say.
    sys.path.insert(0, HERE)
    import progress
    now = [0.0]
    names = [f"Long.{i}" for i in range(4)] + [f"Short.{i}" for i in range(20)]
    costs = {name: (100.0 if name.startswith("Long") else 1.0) for name in names}
    stage = progress.Progress(names, costs, clock=lambda: now[0])
    for name in names[:6]:
        stage.start(name)
    now[0] = 1.0
    stage.finish("Short.0")
    stage.finish("Short.1")
    for name in names[6:8]:
        stage.start(name)
    now[0] = 30.0
    left = stage.left()
    check(left is not None and 40 < left < 150, f"the first half minute's estimate: {left} s")
    check(stage.share() > 0.25, f"the first half minute's share: {stage.share()}")

    # A whole stage on a busy machine, played as ctest runs it: eight places, two of them for
    # the short tests; the long tests take three times their recorded seconds, a short test
    # half a second more than its own; a few short ones start among the long ones (ctest orders
    # them by a COST of their own). After the first minute, each estimate is within a fifth of
    # the time the stage then still takes.
    tests = [progress.Test(f"Long.{i}", 0, False) for i in range(8)]
    tests += [progress.Test(f"Short.{i}", 100 if i % 50 == 0 else 0, True) for i in range(200)]
    recorded = {t.name: (60.0 - 5 * int(t.name.split(".")[1]) if not t.short
                         else 0.1 + (199 - int(t.name.split(".")[1])) * 0.005) for t in tests}

    def takes(test):
        return 3 * recorded[test.name] if not test.short else 0.5 + recorded[test.name]

    now[0] = 0.0
    stage = progress.Progress(tests, recorded, clock=lambda: now[0], slots=8, lane=2)
    waiting = sorted(tests, key=lambda t: -(t.order or recorded[t.name]))
    running, events = [], []
    while waiting or running:
        while len(running) < 8:
            fits = [t for t in waiting if not t.short or sum(r[1].short for r in running) < 2]
            if not fits:
                break
            test = fits[0]
            waiting.remove(test)
            stage.start(test.name)
            running.append((now[0] + takes(test), test))
        running.sort(key=lambda r: r[0])
        ends, test = running.pop(0)
        now[0] = ends
        stage.finish(test.name)
        events.append((ends, stage.left()))
    last = events[-1][0]
    off = [(at, left, last - at) for at, left in events
           if at >= 60 and last - at > 1 and not 0.8 <= left / (last - at) <= 1.2]
    check(not off, "estimates off by more than a fifth (at, estimate, left): %s" % off[:5])

    for f in failures:
        print(f)
    if failures:
        print(run.stdout, run.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
