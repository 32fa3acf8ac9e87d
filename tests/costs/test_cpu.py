#!/usr/bin/env python3
"""The processor time of each test of a build folder: where a test stage's CPU-s go.

  tests/costs/test_cpu.py BUILD OUT.tsv [-j N] [-R REGEX]

Runs the tests CTest lists for BUILD (with their commands, folders and environments, N at a
time, the costliest first) and writes one line a test, the costliest first: name, CPU-s (user
and system, of the test and of every process it waited for), wall seconds, exit status and minor
page faults. Prints the sum. CTest itself keeps only wall times, which a busy machine inflates;
processor time is what the stages' figures count. Run it as the stage runs them, e.g. for the
sanitizer tests: ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 test_cpu.py build-asan ...
"""
import argparse
import json
import os
import signal
import subprocess
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    parser.add_argument("-R", help="only the tests whose names match (as ctest -R)")
    args = parser.parse_args()
    listing = ["ctest", "--test-dir", args.build, "--show-only=json-v1"]
    if args.R:
        listing += ["-R", args.R]
    shown = json.loads(subprocess.run(listing, capture_output=True, text=True, check=True).stdout)
    tests = []
    for test in shown["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        env.update(pair.split("=", 1) for pair in props.get("ENVIRONMENT", []))
        tests.append((float(props.get("COST", 0)), test["name"], test["command"],
                      props.get("WORKING_DIRECTORY"), env))
    tests.sort(key=lambda t: -t[0])
    # Forked by hand, not through subprocess: its Popen reaps children of its own accord, and the
    # processor time of a child reaped there would be lost to os.wait4 below.
    running, results, started = {}, [], time.time()
    while tests or running:
        while tests and len(running) < args.j:
            _, name, command, folder, env = tests.pop(0)
            pid = os.fork()
            if pid == 0:
                try:
                    # Python ignores these; a test is started with them as CTest starts it.
                    for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                        signal.signal(sig, signal.SIG_DFL)
                    if folder:
                        os.chdir(folder)
                    null = os.open(os.devnull, os.O_RDWR)
                    for fd in (0, 1, 2):
                        os.dup2(null, fd)
                    os.execve(command[0], command, env)
                finally:
                    os._exit(127)
            running[pid] = (name, time.time())
        pid, status, usage = os.wait4(-1, 0)
        if pid in running:
            name, began = running.pop(pid)
            results.append((name, usage.ru_utime + usage.ru_stime, time.time() - began,
                            os.waitstatus_to_exitcode(status), usage.ru_minflt))
    results.sort(key=lambda r: -r[1])
    with open(args.out, "w") as f:
        f.writelines("%s\t%.2f\t%.1f\t%d\t%d\n" % r for r in results)
    failed = [r[0] for r in results if r[3] != 0]
    print("%d tests, %.1f CPU-s, %d page faults, %.0f s; %d failed%s" % (
        len(results), sum(r[1] for r in results), sum(r[4] for r in results),
        time.time() - started, len(failed),
        "".join("\n  " + name for name in failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
