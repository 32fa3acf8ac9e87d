#!/usr/bin/env python3
"""The CTest tests of GoogleTest executables: each long test in a process of its own, and the
short tests of each suite together in one process.

  suite_batches.py --specs SPECS --costs COSTS --workdir DIR EXE...

SPECS has a line for each test executable of the build, its fields parted by tabs: the
executable, the file to write, the TIMEOUT and COST of its tests, a FILTER of its tests (empty:
all), a regular expression of the tests that run alone whatever they cost (empty: none), one of
the tests bounded by the time of the processes they wait on (empty: none), and the PROCESSORS
those are given, and a batch that holds one of them: CTest counts them against its -j. For
each EXE named, lists its tests (`--gtest_list_tests`, with FILTER if given) and writes the
add_test and set_tests_properties calls for ctest to include. One run serves every executable
whose list is out of date: ctest makes the lists as it starts, and an interpreter's start (with
a version manager's shim before it, half a second) for each executable held every test stage
back by several seconds. A test is long when COSTS (CTest's cost data of a whole run: name,
runs, seconds) gives it two seconds or more under its own name; every other test, one the costs
do not know included, runs with the rest of its suite's short tests, as
`EXE --gtest_filter=Suite.a:Suite.b:... --gtest_shuffle`, a test named `Suite.* (N tests)` in
CTest. Such a process starts once for the suite: on a virtual machine that pages slowly, a process
start costs several times what a short test's own work costs. The test main gives each test a
fresh home and the platform and services as a new process has them; a batch runs its tests in
an order drawn afresh each run (GoogleTest's seed from the clock), and says its seed ("Note:
Randomizing tests' orders with a seed of N"), so that a test that leaves something behind for the
next fails some day, and the failing order is played again with `--gtest_random_seed=N` added.
The short tests (batches and short tests alone) take a place in the short tests' lane (the
resource `short`, tests/costs/README.md). A test's COST (the order in which ctest starts them
while its cost data does not know them) is what the costs give it, a batch's the sum of its
tests'. Disabled tests are left out, as ctest leaves them. A test or batch in which a test was
skipped (and none failed) ends with status 77, which CTest shows as not run, never as passed.
"""
import argparse
import re
import subprocess
import sys

LONG_SECONDS = 2.0
# The status of a test program whose tests passed but for some skipped (support/skipped_status.h):
# CTest shows such a test, or batch, as not run.
SKIPPED_STATUS = 77


def read_costs(path):
    costs = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                match = re.match(r"^(.+) ([0-9]+) ([0-9.eE+-]+)$", line.rstrip("\n"))
                if match and not line.startswith("#"):
                    costs[match.group(1)] = float(match.group(3))
    except OSError:
        pass
    return costs


def listed_tests(exe, workdir, test_filter):
    """(suite, test, parameter shown or None) of every test EXE lists, in its order."""
    command = [exe, "--gtest_list_tests"]
    if test_filter:
        command.append("--gtest_filter=" + test_filter)
    listing = subprocess.run(command, cwd=workdir, capture_output=True, text=True, timeout=120)
    if listing.returncode != 0:
        sys.exit("%s --gtest_list_tests failed (status %d):\n%s%s"
                 % (exe, listing.returncode, listing.stdout, listing.stderr))
    tests, suite = [], None
    for line in listing.stdout.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
            suite = suite[:-1] if suite.endswith(".") else suite
            continue
        name, _, comment = line.strip().partition("#")
        name = name.strip()
        param = None
        comment = comment.strip()
        if comment.startswith("GetParam() = "):
            param = comment[len("GetParam() = "):]
        tests.append((suite, name, param))
    return tests


def ctest_name(suite, name, param):
    """A test alone under the name CMake's GoogleTest discovery gives it (the costs know it so):
    a parameter's index replaced by its value, or the value after a custom name."""
    full = suite + "." + name
    if param is None:
        return full
    head, _, last = full.rpartition("/")
    if last.isdigit():
        return head + "/" + param
    return full + "  # GetParam() = " + param


def cmake_quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") \
                     .replace(";", "\\;") + '"'


def write_batches(exe, out, timeout, cost, test_filter, alone_pattern, clock_pattern, processors,
                  costs, workdir):
    alone, batches = [], {}

    def clock_bound(full):
        return bool(clock_pattern) and re.search(clock_pattern, full) is not None
    for suite, name, param in listed_tests(exe, workdir, test_filter):
        if suite.startswith("DISABLED_") or name.startswith("DISABLED_") \
           or "/DISABLED_" in suite or ".DISABLED_" in suite:
            continue
        shown = ctest_name(suite, name, param)
        test_cost = costs.get(shown, 0.0)
        if test_cost >= LONG_SECONDS or (alone_pattern and re.search(alone_pattern, suite + "." + name)):
            alone.append((shown, suite + "." + name, test_cost))
        else:
            batches.setdefault(suite, []).append((suite + "." + name, test_cost))

    lines = ["# Made by tests/costs/suite_batches.py from %s: do not edit." % exe]

    def add(ctest, gtest_filter, short, test_cost, clocked, shuffled=False):
        arguments = [cmake_quoted("--gtest_filter=" + gtest_filter)]
        if shuffled:
            arguments.append(cmake_quoted("--gtest_shuffle"))
        lines.append("add_test(%s %s %s)" % (cmake_quoted(ctest), cmake_quoted(exe),
                                              " ".join(arguments)))
        # Each test's own cap by the clock (tests/support/test_cap.h), 30 s below the timeout.
        props = "WORKING_DIRECTORY %s TIMEOUT %s COST %s SKIP_RETURN_CODE %d ENVIRONMENT %s" % (
            cmake_quoted(workdir), timeout, max(float(cost), test_cost), SKIPPED_STATUS,
            cmake_quoted("MIRETHORN_TEST_CAP_S=%d" % (int(timeout) - 30)))
        if short:
            props += " RESOURCE_GROUPS short:1"
        if clocked:
            props += " PROCESSORS %s" % processors
        lines.append("set_tests_properties(%s PROPERTIES %s)" % (cmake_quoted(ctest), props))

    for shown, full, test_cost in alone:
        add(shown, full, False, test_cost, clock_bound(full))
    for suite, tests in batches.items():
        add("%s.* (%d test%s)" % (suite, len(tests), "" if len(tests) == 1 else "s"),
            ":".join(name for name, _ in tests), True, sum(c for _, c in tests),
            any(clock_bound(name) for name, _ in tests), True)
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--specs", required=True)
    parser.add_argument("--costs", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("exes", nargs="*")
    options = parser.parse_args()
    specs = {}
    with open(options.specs, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 8:
                specs[fields[0]] = fields[1:]
    costs = read_costs(options.costs)
    for exe in options.exes:
        if exe not in specs:
            sys.exit("%s: not in %s" % (exe, options.specs))
        out, timeout, cost, test_filter, alone_pattern, clock_pattern, processors = specs[exe]
        write_batches(exe, out, timeout, cost, test_filter, alone_pattern, clock_pattern,
                      processors, costs, options.workdir)


if __name__ == "__main__":
    main()
