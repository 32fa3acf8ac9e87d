#!/usr/bin/env python3
"""The CTest tests of one GoogleTest executable: each long test in a process of its own, and the
short tests of each suite together in one process.

  suite_batches.py --exe EXE --costs COSTS --out OUT.cmake --workdir DIR --timeout S --cost C
                   [--filter FILTER] [--alone REGEX]

Lists EXE's tests (`--gtest_list_tests`, with FILTER if given) and writes the add_test and
set_tests_properties calls for ctest to include. A test is long when COSTS (CTest's cost data
of a whole run: name, runs, seconds) gives it two seconds or more under its own name; every other
test, one the costs do not know included, runs with the rest of its suite's short tests, as
`EXE --gtest_filter=Suite.a:Suite.b:...`, a test named `Suite.* (N tests)` in CTest. Such a
process starts once for the suite: on a virtual machine that pages slowly, a process start costs
several times what a short test's own work costs. The test main gives each test a fresh home.
The short tests (batches and short tests alone) take a place in the short tests' lane (the
resource `short`, tests/costs/README.md). A test's COST (the order in which ctest starts them
while its cost data does not know them) is what the costs give it, a batch's the sum of its
tests'. Disabled tests are left out, as ctest leaves them.
"""
import argparse
import re
import subprocess
import sys

LONG_SECONDS = 2.0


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


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--costs", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--timeout", required=True)
    parser.add_argument("--cost", required=True)
    parser.add_argument("--filter", default="")
    parser.add_argument("--alone", default="",
                        help="a regular expression of the tests (Suite.Test) that run alone "
                             "whatever they cost: those that must be their process's first")
    options = parser.parse_args()
    costs = read_costs(options.costs)

    alone, batches = [], {}
    for suite, name, param in listed_tests(options.exe, options.workdir, options.filter):
        if suite.startswith("DISABLED_") or name.startswith("DISABLED_") \
           or "/DISABLED_" in suite or ".DISABLED_" in suite:
            continue
        shown = ctest_name(suite, name, param)
        cost = costs.get(shown, 0.0)
        if cost >= LONG_SECONDS or (options.alone and re.search(options.alone, suite + "." + name)):
            alone.append((shown, suite + "." + name, cost))
        else:
            batches.setdefault(suite, []).append((suite + "." + name, cost))

    lines = ["# Made by tests/costs/suite_batches.py from %s: do not edit." % options.exe]

    def add(ctest, gtest_filter, short, cost):
        lines.append("add_test(%s %s %s)" % (cmake_quoted(ctest), cmake_quoted(options.exe),
                                              cmake_quoted("--gtest_filter=" + gtest_filter)))
        props = "WORKING_DIRECTORY %s TIMEOUT %s COST %s" % (
            cmake_quoted(options.workdir), options.timeout, max(float(options.cost), cost))
        if short:
            props += " RESOURCE_GROUPS short:1"
        lines.append("set_tests_properties(%s PROPERTIES %s)" % (cmake_quoted(ctest), props))

    for shown, full, cost in alone:
        add(shown, full, False, cost)
    for suite, tests in batches.items():
        add("%s.* (%d test%s)" % (suite, len(tests), "" if len(tests) == 1 else "s"),
            ":".join(name for name, _ in tests), True, sum(cost for _, cost in tests))
    with open(options.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
