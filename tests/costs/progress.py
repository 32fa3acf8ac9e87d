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
done as much of its work as it has run at the pace of the tests done, up to its cost. The
estimate plays the rest of the stage as ctest runs it (as many at a time as its -j, the short
tests within their lane, the costliest first), each test taking what the tests of its kind done
so far took here for their recorded seconds: the long tests, which mostly wait, and the short
ones, which take mostly their process's start, slow differently on a busy machine. While no
test ends for a while (the long ones start first), a line says how long the stage and its
longest running test have run. The status is ctest's.
With --replay the output is read from a file (a recorded run) and NAMES lists the tests, one a
line, instead of running ctest; the status is then 1 when a test failed.
"""
import argparse
import collections
import heapq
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


def fitted(rows):
    """The least squares line through (recorded, taken) rows: its start and slope."""
    n = len(rows)
    mean_r = sum(r for r, _ in rows) / n
    mean_t = sum(t for _, t in rows) / n
    spread = sum((r - mean_r) ** 2 for r, _ in rows)
    slope = sum((r - mean_r) * (t - mean_t) for r, t in rows) / spread if spread > 0 else 0.0
    return mean_t - slope * mean_r, slope


def duration(seconds):
    seconds = int(seconds)
    if seconds < 90:
        return f"{seconds} s"
    return f"{(seconds + 30) // 60} min"


def fit(line):
    return line if len(line) <= WIDTH else line[:WIDTH - 3] + "..."


class Test:
    """A test as ctest lists it: its name, the cost by which ctest orders it (its COST, or else
    its recorded seconds) and whether it runs in the short tests' lane."""

    def __init__(self, name, order=None, short=False):
        self.name, self.order, self.short = name, order, short


class Progress:
    """What the stage has done of its work, from the tests' recorded costs, and how long the rest
    will take as ctest runs it: `slots` tests at a time (ctest's -j; by default as many as have
    been seen running at once), at most `lane` of them short ones (0: no lane)."""

    # How often the estimate is worked out anew (it counts down in between).
    ESTIMATE_EVERY = 2.0
    # The recorded seconds of work the pace takes to leave the recorded one behind.
    PRIOR = 60.0

    def __init__(self, tests, costs, clock=time.monotonic, slots=0, lane=0):
        tests = [t if isinstance(t, Test) else Test(t) for t in tests]
        names = [t.name for t in tests]
        known = [costs[n] for n in names if n in costs]
        usual = statistics.median(known) if known else 1.0
        self.weight = {n: costs.get(n, usual) for n in names}
        self.recorded = {n for n in names if n in costs}
        self.order = {t.name: t.order if t.order else self.weight[t.name] for t in tests}
        self.short = {t.name for t in tests if t.short}
        self.usual = usual
        self.total = sum(self.weight.values()) or 1.0
        self.done = 0.0
        self.clock = clock
        self.started = clock()
        self.slots, self.lane, self.most_running = slots, lane, 0
        self.running = {}  # name -> when it started
        self.ended = set()
        # Of the tests done with a recorded cost, by kind (short or not): their recorded seconds
        # and the seconds they took here.
        self.taken = {True: [], False: []}
        self.estimate = None  # (when, seconds left)
        self.shown = 0.0  # the share last shown

    def start(self, name):
        self.running[name] = self.clock()
        self.most_running = max(self.most_running, len(self.running))

    def finish(self, name, seconds=None):
        """`seconds`: what ctest says the test took (else the time since its start)."""
        since = self.running.pop(name, None)
        self.ended.add(name)
        self.done += self.weight.get(name, self.usual)
        took = seconds if seconds is not None else None if since is None else self.clock() - since
        if name in self.recorded and took is not None:
            self.taken[name in self.short].append((self.weight[name], max(float(took), 0.01)))
        self.estimate = None

    def pace(self, short=None):
        """How many recorded seconds a test of the kind (short or not; None: either) does in a
        second here, by the tests done: a busy machine, or one smaller than where the costs were
        taken, makes each test slower."""
        kinds = [short] if short is not None and self.taken[short] else [True, False]
        rows = [row for kind in kinds for row in self.taken[kind]]
        # The first few tests done say little: the pace starts from the recorded one, as if
        # PRIOR recorded seconds had been done at it.
        recorded = sum(r[0] for r in rows) + self.PRIOR
        taken = sum(r[1] for r in rows) + self.PRIOR
        return min(max(recorded / taken, 0.02), 50.0)

    def timing(self, short):
        """The seconds a test of the kind takes here as a function of its recorded seconds: a
        start and a pace fitted to the tests of the kind done, less the tenth that fit worst (a
        few tests that waited on something else would sway it). A short test takes mostly its
        process's start, which a busy machine slows differently from the test's own work."""
        rows = self.taken[short]
        pace = self.pace(short)
        if len(rows) < 3:
            return lambda recorded: recorded / pace
        line = fitted(rows)
        kept = sorted(rows, key=lambda r: abs(r[1] - line[0] - line[1] * r[0]))
        kept = kept[:max(len(rows) * 9 // 10, 3)]
        start, slope = fitted(kept)
        if slope <= 0:
            # The tests took about the same whatever their costs.
            mean = sum(t for _, t in kept) / len(kept)
            return lambda recorded: mean
        if start < 0:
            return lambda recorded: recorded / pace
        return lambda recorded: start + slope * recorded

    def work_done(self, now=None):
        """The work of the tests done, and of those running as far as they have run (at the pace
        of the tests done, at most their whole cost): the long tests start first, and a stage's
        first minute is theirs."""
        now = self.clock() if now is None else now
        running = sum(min(max(now - since, 0.0) * self.pace(name in self.short),
                          self.weight.get(name, self.usual))
                      for name, since in self.running.items())
        return min(self.done + running, self.total)

    def share(self, now=None):
        """The share of the work done; never less than one shown before (a pace found slower
        takes back some of the running tests' work)."""
        self.shown = max(self.shown, self.work_done(now) / self.total)
        return self.shown

    def left(self, now=None):
        """The estimate of the time left, or None before any test has run: the stage played on
        as ctest runs it, each test taking its recorded seconds at the pace of its kind. A
        running test that has run past that is taken to end now."""
        now = self.clock() if now is None else now
        if not self.running and not self.ended:
            return None
        if self.estimate and now - self.estimate[0] < self.ESTIMATE_EVERY:
            return max(self.estimate[1] - (now - self.estimate[0]), 0.0)
        timing = {True: self.timing(True), False: self.timing(False)}

        def seconds(name):
            return timing[name in self.short](self.weight.get(name, self.usual))

        ends = [(max(seconds(name) - (now - since), 0.0), name in self.short)
                for name, since in self.running.items()]
        waiting = sorted((n for n in self.weight if n not in self.ended and n not in self.running),
                         key=lambda n: -self.order[n])
        slots = max(self.slots or self.most_running, 1)
        lane = self.lane if 0 < self.lane < slots else slots
        heapq.heapify(ends)
        free = slots - len(ends)
        free_lane = lane - sum(1 for _, short in ends if short)
        queues = {kind: collections.deque(n for n in waiting if (n in self.short) == kind)
                  for kind in (True, False)}
        at = last = 0.0
        while True:
            # ctest starts the costliest test that has a place: a short one only while the lane
            # has one too.
            while free > 0:
                fits = [k for k in (True, False) if queues[k] and (not k or free_lane > 0)]
                if not fits:
                    break
                kind = max(fits, key=lambda k: self.order[queues[k][0]])
                name = queues[kind].popleft()
                heapq.heappush(ends, (at + seconds(name), kind))
                free -= 1
                free_lane -= kind
            if not ends:
                break
            at, kind = heapq.heappop(ends)
            last = at
            free += 1
            free_lane += kind
        self.estimate = (now, last)
        return last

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
            progress.finish(name, float(seconds))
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
    """The tests the ctest command runs, as Tests (none when ctest cannot list them)."""
    listing = subprocess.run(command + ["--show-only=json-v1"], capture_output=True, text=True,
                             check=False)
    try:
        tests = []
        for test in json.loads(listing.stdout).get("tests", []):
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            tests.append(Test(test["name"], float(properties.get("COST") or 0),
                              "RESOURCE_GROUPS" in properties))
        return tests
    except (ValueError, KeyError, TypeError, AttributeError):
        return []  # the tests then weigh as they come


def places(command):
    """How many tests the ctest command runs at a time (its -j; 0: not said) and how many of them
    short ones (the places of the resource "short" in its --resource-spec-file; 0: no lane)."""
    slots = lane = 0
    for k, word in enumerate(command):
        value = command[k + 1] if k + 1 < len(command) else ""
        if word.startswith("-j") and word[2:].isdigit():
            slots = int(word[2:])
        elif word in ("-j", "--parallel") and value.isdigit():
            slots = int(value)
        elif word.startswith("--parallel=") and word[11:].isdigit():
            slots = int(word[11:])
        elif word == "--resource-spec-file" and value:
            try:
                with open(value, encoding="utf-8") as f:
                    spec = json.load(f)
                lane = sum(int(group.get("slots", 1)) for kinds in spec.get("local", [])
                           for group in kinds.get("short", []))
            except (OSError, ValueError, TypeError, AttributeError):
                pass
    return slots, lane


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
                # A recorded run has no clock of its own: only the tests done count.
                failed = shape((line.rstrip("\n") for line in f),
                               Progress(names, costs, clock=lambda: 0.0), log, sys.stdout)
            status = 1 if failed else 0
        else:
            slots, lane = places(command)
            progress = Progress(listed_tests(command), costs, slots=slots, lane=lane)
            run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, errors="replace")
            shape(lines_of(run.stdout), progress, log, sys.stdout)
            status = run.wait()
    print(f"The whole output of ctest: {options.log}")
    return status


if __name__ == "__main__":
    sys.exit(main())
