#!/usr/bin/env python3
"""A test stage that says where it is: runs ctest, keeps its whole output in a log file, and
shows a line for each test done that fits 100 columns, with how much of the stage's work is done
and an estimate of the time left; a failed test's output as ctest gives it; the summary; and,
last, the log's name.

  tests/costs/progress.py --costs COSTS --log LOG -- ctest ARGS...
  tests/costs/progress.py --costs COSTS --log LOG --replay OUTPUT --tests NAMES

The work is what the recorded costs (COSTS, as tests/costs/normal.txt: name, runs, seconds) say
each test takes: a count of tests would say little, for the longest few take most of a stage.
A test the costs do not name, or name with no runs, weighs as their median. A running test has
done as much of its work as it has run, up to its cost. The estimate divides the work left by the
pace of the work done so far. While no test ends for a while (the long ones
start first), a line says how long the stage and its longest running test have run. The status is ctest's.
With --replay the output is read from a file (a recorded run) and NAMES lists the tests, one a
line, instead of running ctest; the status is then 1 when a test failed.
"""
import argparse
import json
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

WIDTH = 100
# Seconds without a test done before a line says that the stage goes on.
QUIET_SECONDS = 30

# A test's name may hold spaces: a GoogleTest table's case adds "  # GetParam() = ..." to it. ctest
# pads a name with a space and at least three dots.
RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (.+?) \.{3,}\s*(.*?)\s+([\d.]+) sec\s*$")
START = re.compile(r"^\s*Start\s+\d+: (.+?)\s*$")
PARAMETER = "  # GetParam() = "
# A line of the costs: the name, how many runs, the seconds. One of no runs holds a place only
# (a test that runs first, or is skipped where the costs were taken): it says nothing of its cost.
COST = re.compile(r"^(.*\S)\s+(\d+)\s+(\S+)\s*$")


def read_costs(path):
    """The costs by test name; none when the file cannot be read (every test then weighs one)."""
    costs = {}
    try:
        f = open(path, encoding="utf-8", errors="replace")
    except OSError:
        return costs
    with f:
        for line in f:
            line = line.rstrip("\n")
            if line.strip() == "---":
                break  # the names of the tests that failed last follow
            cost = COST.match(line)
            if cost and not line.startswith("#") and int(cost.group(2)) > 0:
                try:
                    costs[cost.group(1)] = float(cost.group(3))
                except ValueError:
                    pass
    return costs


def duration(seconds):
    seconds = int(seconds)
    if seconds < 90:
        return f"{seconds} s"
    return f"{(seconds + 30) // 60} min"


def fit(line):
    return line if len(line) <= WIDTH else line[:WIDTH - 3] + "..."


class Progress:
    """What the stage has done of its work, from the tests' recorded costs."""

    def __init__(self, names, costs, clock=time.monotonic):
        known = [costs[n] for n in names if n in costs]
        usual = statistics.median(known) if known else 1.0
        self.weight = {n: costs.get(n, usual) for n in names}
        self.usual = usual
        self.total = sum(self.weight.values()) or 1.0
        self.done = 0.0
        self.clock = clock
        self.started = clock()
        self.running = {}  # name -> when it started

    def start(self, name):
        self.running[name] = self.clock()

    def finish(self, name):
        self.running.pop(name, None)
        self.done += self.weight.get(name, self.usual)

    def work_done(self, now=None):
        """The work of the tests done, and of those running as far as they have run (at most
        their whole cost): the long tests start first, and a stage's first minute is theirs."""
        now = self.clock() if now is None else now
        running = sum(min(max(now - since, 0.0), self.weight.get(name, self.usual))
                      for name, since in self.running.items())
        return min(self.done + running, self.total)

    def share(self, now=None):
        return self.work_done(now) / self.total

    def left(self, now=None):
        """The estimate of the time left, or None before there is a pace to go by."""
        now = self.clock() if now is None else now
        elapsed = now - self.started
        done = self.work_done(now)
        if done <= 0 or elapsed <= 0:
            return None
        return (self.total - done) * elapsed / done

    def head(self, now=None):
        # One reading of the clock for the share and the estimate, which then agree.
        now = self.clock() if now is None else now
        left = self.left(now)
        estimate = "left: ?" if left is None else "left: ~" + duration(left)
        return f"{100 * self.share(now):3.0f}% done, {estimate:<12}"

    def result_line(self, name, status, seconds):
        status = " ".join(status.replace("***", " ").split()) or "?"
        shown = name.split(PARAMETER)[0]
        return fit(f"{self.head()} {status:<7} {float(seconds):6.1f} s  {shown}")

    def quiet_line(self):
        now = self.clock()
        line = f"{self.head(now)} {len(self.running)} running, {duration(now - self.started)} so far"
        if self.running:
            name, since = min(self.running.items(), key=lambda item: item[1])
            line += f"; the longest, {duration(now - since)}: {name.split(PARAMETER)[0]}"
        return fit(line)


def shape(lines, progress, log, out):
    """Shows `lines` (ctest's output, None for a quiet spell) as they come; every line goes to
    `log`. True when a test failed."""
    any_failed = False
    showing_output = False  # within a failed test's output
    for line in lines:
        if line is None:
            out.write(progress.quiet_line() + "\n")
            out.flush()
            continue
        log.write(line + "\n")
        started = START.match(line)
        result = RESULT.match(line)
        if started:
            progress.start(started.group(1))
            showing_output = False
        elif result:
            name, status, seconds = result.groups()
            progress.finish(name)
            failed = status != "Passed" and "(Disabled)" not in status
            any_failed = any_failed or failed
            out.write(progress.result_line(name, status, seconds) + "\n")
            showing_output = failed
        elif line.strip() or showing_output:
            # A failed test's output, ctest's summary and anything else it says.
            out.write(line + "\n")
        out.flush()
    return any_failed


def listed_tests(command):
    listing = subprocess.run(command + ["--show-only=json-v1"], capture_output=True, text=True,
                             check=False)
    try:
        return [t["name"] for t in json.loads(listing.stdout).get("tests", [])]
    except (ValueError, KeyError, TypeError, AttributeError):
        return []  # the tests then weigh as they come


def lines_of(stream):
    """The stream's lines, and None each time QUIET_SECONDS pass without one."""
    lines = queue.Queue()

    def read():
        for line in stream:
            lines.put(line.rstrip("\n"))
        lines.put(StopIteration)

    threading.Thread(target=read, daemon=True).start()
    while True:
        try:
            line = lines.get(timeout=QUIET_SECONDS)
        except queue.Empty:
            yield None
            continue
        if line is StopIteration:
            return
        yield line


def main():
    args, command = sys.argv[1:], []
    if "--" in args:
        command = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--costs", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--replay")
    parser.add_argument("--tests")
    options = parser.parse_args(args)
    if bool(options.replay) == bool(command) or bool(options.replay) != bool(options.tests):
        parser.error("give either -- ctest ARGS..., or --replay OUTPUT with --tests NAMES")
    # ctest passes on what the tests print, whatever its encoding.
    sys.stdout.reconfigure(errors="replace")
    costs = read_costs(options.costs)
    with open(options.log, "w", encoding="utf-8", errors="replace") as log:
        if options.replay:
            with open(options.tests, encoding="utf-8") as f:
                names = [n.strip() for n in f if n.strip()]
            with open(options.replay, encoding="utf-8", errors="replace") as f:
                failed = shape((line.rstrip("\n") for line in f), Progress(names, costs), log,
                               sys.stdout)
            status = 1 if failed else 0
        else:
            progress = Progress(listed_tests(command), costs)
            run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, errors="replace")
            shape(lines_of(run.stdout), progress, log, sys.stdout)
            status = run.wait()
    print(f"The whole output of ctest: {options.log}")
    return status


if __name__ == "__main__":
    sys.exit(main())
