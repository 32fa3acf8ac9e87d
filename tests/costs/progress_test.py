#!/usr/bin/env python3
"""The test command's shaping of a test stage (progress.py) over a recorded ctest output: a line a
test within 100 columns with the tests done of all and the time so far, a failed test's output,
the summary, the whole output in the log, the log named last, and the status; the tests that did
not run, counted and named with the tests skipped in them and why, and failing the stage with CI
set; the line of a quiet spell; and the lines of the wait on the fuzzers, from a run's folder and
its running fuzzers.

    progress_test.py   (from any folder)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "progress_fixture")
sys.path.insert(0, HERE)
import progress  # noqa: E402


def check_replay(check):
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "ctest.log")
        run = subprocess.run(
            [sys.executable, os.path.join(HERE, "progress.py"), "--log", log,
             "--replay", os.path.join(FIXTURE, "ctest_output.txt")],
            capture_output=True, text=True, check=False)
        lines = run.stdout.splitlines()
        check(run.returncode == 1, f"status {run.returncode} after a failed test")
        results = [l for l in lines if " done, " in l]
        # ctest's own count of the tests done, of all; a recorded run has no time of its own.
        check([l.split(" so far")[0] for l in results] ==
              [f"{k}/7 done, 0:00" for k in range(1, 8)], "the counts:\n" + "\n".join(results))
        check(not any("%" in l or "left" in l for l in results), "a share or an estimate shown")
        check(any("Passed" in l and l.endswith("Each/Table.Case/Slow") for l in results),
              "the table's case is not shown as passed by its name")
        check(all(len(l) <= 100 for l in results), "a result line:\n" + "\n".join(results))
        check(any(l.endswith("...") and "Long.AWholeGame" in l for l in results),
              "the long name is not cut to the width")
        check(any("Failed" in l and "Failing.TheSumOfTwoAndTwo" in l for l in results),
              "no failed line")
        check(any("Not Run (Disabled)" in l for l in results), "the disabled test's line")
        check("sums_test.cpp:12: Failure" in lines, "the failure's output is not shown")
        check(not any("Start" in l for l in lines), "a start line is shown")
        check("The following tests FAILED:" in lines, "the summary is not shown")
        check(lines and lines[-1] == f"The whole output of ctest: {log}",
              f"the last line: {lines[-1:]}")
        with open(log, encoding="utf-8") as f:
            logged = f.read()
        with open(os.path.join(FIXTURE, "ctest_output.txt"), encoding="utf-8") as f:
            check(logged == f.read(), "the log is not the whole output")


def check_skipped(check):
    """A batch in which a test was skipped: not run, counted and named at the end with the test
    skipped in it and why; the stage passes, unless CI is set."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "ctest.log")
        for ci, status in (("", 0), ("true", 1)):
            run = subprocess.run(
                [sys.executable, os.path.join(HERE, "progress.py"), "--log", log,
                 "--replay", os.path.join(FIXTURE, "ctest_skipped.txt"),
                 "--last-test-log", os.path.join(FIXTURE, "last_test_skipped.log")],
                capture_output=True, text=True, check=False, env=dict(os.environ, CI=ci))
            lines = run.stdout.splitlines()
            check(run.returncode == status, f"CI={ci!r}: status {run.returncode}")
            check(any("Skipped" in l and l.endswith("Desktop.* (2 tests)") for l in lines),
                  f"CI={ci!r}: the batch's line:\n" + run.stdout)
            told = lines.index("1 test did not run here, counted neither passed nor failed:") \
                if "1 test did not run here, counted neither passed nor failed:" in lines else -1
            check(told >= 0 and lines[told + 1:told + 3] ==
                  ["  Desktop.* (2 tests)", "    skipped Desktop.Opens: needs Xvfb"],
                  f"CI={ci!r}: the tests not run:\n" + run.stdout)
            check(lines and lines[-1] == f"The whole output of ctest: {log}",
                  f"CI={ci!r}: the last line: {lines[-1:]}")


def check_clock(check):
    """The time so far and the quiet spell's line, by a clock the test sets."""
    now = [1000.0]
    stage = progress.Progress(clock=lambda: now[0])
    check(stage.quiet_line() == "0/? done, 0:00 so far; 0 running", stage.quiet_line())
    stage.start("Each/Table.Case/Long  # GetParam() = a long one")
    now[0] += 2
    stage.start("Short.One")
    stage.start("Short.Two")
    now[0] += 10
    stage.finish("Short.One", 140)
    cases = [
        (stage.result_line("Passed", "9.96", "Short.One"),
         "  1/140 done, 0:12 so far  Passed    10.0 s  Short.One"),
        (stage.result_line("***Failed", "0.5", "Short.Two"),
         "  1/140 done, 0:12 so far  Failed     0.5 s  Short.Two"),
    ]
    now[0] += 605
    cases.append((stage.quiet_line(), "  1/140 done, 10:17 so far; 2 running, the longest for "
                                      "10:17: Each/Table.Case/Long"))
    for got, expected in cases:
        check(got == expected, f"{got!r}, expected {expected!r}")


def check_fuzzers(check):
    """A run's folder as tools/fuzz/run_fuzzers.sh makes it: a target done, two running (one past
    its seeds, one still starting), one not started; a stale run's folder beside it."""
    with tempfile.TemporaryDirectory() as build:
        since = 1_700_000_000.0
        stale = os.path.join(build, "fuzz-run-old")
        run = os.path.join(build, "fuzz-run-new")
        targets = ["bca_reader", "board_level", "story_part", "tsc_roundtrip"]
        for folder in (stale, run):
            for target in targets:
                os.makedirs(os.path.join(folder, "corpus", target))
        logs = {
            "tsc_roundtrip": "#2\tINITED cov: 9\n#31000\tDONE cov: 90\nDone 31000 runs in 40 s\n"
                             "stat::number_of_executed_units: 31000\n",
            "board_level": "INFO: Seed: 1\n#2\tINITED cov: 9\n#64\tpulse  cov: 20\n"
                           "#71\tNEW    cov: 21 L: 30/40 MS: 1 Copy-\n",
            "bca_reader": "INFO: Seed: 1\nINFO: Loaded 1 modules\n",
        }
        for target, text in logs.items():
            with open(os.path.join(run, f"fuzz_{target}.log"), "w", encoding="utf-8") as f:
                f.write(text)
        os.utime(stale, (since - 100, since - 100))
        os.utime(run, (since + 5, since + 5))
        check(progress.fuzzer_run(build, since) == run, "the run's folder is not the new one")
        check(progress.fuzzer_run(build, since + 10) is None, "a run's folder from before")

        # Processes given the corpus folders as the fuzzers are, waiting on their input; one of
        # the stale run's is not this run's.
        def waiting(*args):
            return subprocess.Popen([sys.executable, "-c", "import sys; sys.stdin.read()", *args],
                                    stdin=subprocess.PIPE)
        children = [waiting("-runs=175", "-max_len=16384", os.path.join(run, "corpus", "board_level")),
                    waiting("-max_total_time=60", os.path.join(run, "corpus", "bca_reader") + "/"),
                    waiting("-runs=99", os.path.join(stale, "corpus", "story_part"))]
        try:
            running = progress.fuzzer_processes(run)
        finally:
            for child in children:
                child.stdin.close()
                child.wait()
        check(running == {"board_level": 175, "bca_reader": None}, f"running: {running}")
        ended = progress.fuzzer_processes(run)
        check(ended == {}, f"running once ended: {ended}")

        cases = [
            (progress.fuzzers_line(None, 42, {}),
             "fuzzers, 0:42 so far: building them and making their seeds"),
            (progress.fuzzers_line(run, 125, running),
             "fuzzers, 2:05 so far: 1/4 done, running (inputs past/given): bca_reader starting, "
             "board_level 71/175"),
            (progress.fuzzers_line(run, 400, ended), "fuzzers, 6:40 so far: 3/4 done"),
        ]
        for got, expected in cases:
            check(got == expected, f"{got!r}, expected {expected!r}")
        # More running than a line holds: the rest on lines below it, the least done first.
        many = {target: 175 for target in targets}
        many.update({f"{t}_{k}": 1000 for t in targets for k in range(3)})
        lines = progress.fuzzers_line(run, 60, many).split("\n")
        shown = [item.split()[0] for l in lines for item in l.split(": ")[-1].split(",") if item.strip()]
        check(len(lines) > 1 and all(len(l) <= 100 for l in lines)
              and all(l.startswith("  ") for l in lines[1:])
              and sorted(shown) == sorted(many) and shown[0] == "bca_reader"
              and shown[-2:] == ["board_level", "tsc_roundtrip"], "lines of many:\n" + "\n".join(lines))

        # The command's own line, at once (it then goes on until it is stopped).
        watch = subprocess.Popen([sys.executable, os.path.join(HERE, "progress.py"),
                                  "--fuzzers", build, "--since", str(since)],
                                 stdout=subprocess.PIPE, text=True)
        first = watch.stdout.readline().rstrip("\n")
        watch.kill()
        watch.wait()
        watch.stdout.close()
        check(first.startswith("fuzzers, ") and first.endswith(" so far: 3/4 done"),
              f"the command's first line: {first!r}")


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    check_replay(check)
    check_skipped(check)
    check_clock(check)
    check_fuzzers(check)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
