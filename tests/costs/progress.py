#!/usr/bin/env python3
"""What a stage of the test command has done, and only what is known of it.

A test stage: runs ctest, keeps its whole output in a log file, and shows a line for each test
done that fits 100 columns: how many of the stage's tests are done, of all (ctest's own count),
the time the stage has run so far, and the test's result, time and name; a failed test's output as
ctest gives it; the summary; and, last, the log's name. While no test ends for QUIET_SECONDS (the
long ones start first), a line says how many run and which has run longest. The status is ctest's.

  tests/costs/progress.py --log LOG -- ctest ARGS...
  tests/costs/progress.py --log LOG --replay OUTPUT

With --replay the output is read from a file (a recorded run) instead of running ctest; the
status is then 1 when a test failed.

No estimate of the time left, nor a share of the work by the tests' recorded costs: on a busy
machine the tests slow unevenly (the long ones mostly wait, the short ones mostly start their
processes), and on two loaded cores such an estimate said from 0.4 to 2.4 times the time really
left, and the share 94 % at 68 % of the stage's time. The count of tests done is a fact.

The fuzzers' wait: while the command waits on the fuzzers of a run in BUILD that began at or after
SINCE (seconds since the epoch), a line every EVERY seconds (default 30) says how long they have
run, how many of them are done, and how far each running one has come: the inputs it has run past
by its log (libFuzzer logs its count at each power of two and each new find) of the inputs it was
given. It runs until it is stopped.

  tests/costs/progress.py --fuzzers BUILD --since SINCE [--every EVERY]
"""
import argparse
import glob
import os
import queue
import re
import subprocess
import sys
import threading
import time

WIDTH = 100
# Seconds without a test done before a line says that the stage goes on.
QUIET_SECONDS = 30

# A test's name may hold spaces: a GoogleTest table's case adds "  # GetParam() = ..." to it. ctest
# pads a name with a space and at least three dots.
RESULT = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (.+?) \.{3,}\s*(.*?)\s+([\d.]+) sec\s*$")
START = re.compile(r"^\s*Start\s+\d+: (.+?)\s*$")
PARAMETER = "  # GetParam() = "


def clock_time(seconds):
    """Minutes and seconds: 7:05."""
    seconds = max(int(seconds), 0)
    return f"{seconds // 60}:{seconds % 60:02d}"


def fit(line):
    return line if len(line) <= WIDTH else line[:WIDTH - 3] + "..."


class Progress:
    """What a stage has done: the tests done, of all that ctest runs (as its result lines count
    them; unknown before the first), the time since the stage began, and the tests running."""

    def __init__(self, clock=time.monotonic):
        self.clock = clock
        self.started = clock()
        self.done = 0
        self.total = None
        self.running = {}  # name -> when it started

    def start(self, name):
        self.running[name] = self.clock()

    def finish(self, name, total=None):
        self.running.pop(name, None)
        self.done += 1
        if total:
            self.total = total

    def head(self, now):
        of = "?" if self.total is None else str(self.total)
        return f"{self.done:>{len(of)}}/{of} done, {clock_time(now - self.started)} so far"

    def result_line(self, status, seconds, name):
        status = " ".join(status.replace("***", " ").split()) or "?"
        shown = name.split(PARAMETER)[0]
        return fit(f"{self.head(self.clock())}  {status:<7} {float(seconds):6.1f} s  {shown}")

    def quiet_line(self):
        now = self.clock()
        line = f"{self.head(now)}; {len(self.running)} running"
        if self.running:
            name, since = min(self.running.items(), key=lambda item: item[1])
            line += f", the longest for {clock_time(now - since)}: {name.split(PARAMETER)[0]}"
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
            _, total, name, status, seconds = result.groups()
            progress.finish(name, int(total))
            failed = status != "Passed" and "(Disabled)" not in status
            any_failed = any_failed or failed
            out.write(progress.result_line(status, seconds, name) + "\n")
            showing_output = failed
        elif line.strip() or showing_output:
            # A failed test's output, ctest's summary and anything else it says.
            out.write(line + "\n")
        out.flush()
    return any_failed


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


# The fuzzers (tools/fuzz/run_fuzzers.sh): a run's folder BUILD/fuzz-run-XXXXXX holds a folder of
# seeds for each target, corpus/TARGET, and each started target's log, fuzz_TARGET.log; a running
# target's process is given its corpus folder and, run by inputs, -runs=N.
PAST = re.compile(rb"^#(\d+)\s", re.M)
# The end of a log is enough to find the last count in it.
LOG_TAIL = 65536


def fuzzer_run(build, since):
    """The newest run folder in `build` changed at or after `since`, or None."""
    runs = []
    for folder in glob.glob(os.path.join(build, "fuzz-run-*")):
        try:
            changed = os.stat(folder).st_mtime
        except OSError:
            continue
        if changed >= since - 1:
            runs.append((changed, folder))
    return max(runs)[1] if runs else None


def fuzzer_processes(run):
    """The inputs each of the run's fuzzers still running was given, by target (None: not by
    inputs)."""
    corpus = os.path.join(os.path.realpath(run), "corpus") + os.sep
    given = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                if f.read().rsplit(b")", 1)[-1].split()[0] == b"Z":
                    continue  # ended, not yet waited for
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().decode(errors="replace").split("\0")
        except (OSError, IndexError):
            continue  # gone, or not ours to read
        for arg in args:
            if arg.startswith(corpus) and os.sep not in arg[len(corpus):].rstrip(os.sep):
                runs = [a[len("-runs="):] for a in args if a.startswith("-runs=")]
                given[arg[len(corpus):].rstrip(os.sep)] = \
                    int(runs[0]) if runs and runs[0].isdigit() else None
    return given


def inputs_past(log):
    """The last count of inputs run that a fuzzer's log gives, or None."""
    try:
        with open(log, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(f.tell() - LOG_TAIL, 0))
            counts = PAST.findall(f.read())
    except OSError:
        return None
    return int(counts[-1]) if counts else None


def fuzzers_line(run, so_far, running):
    """A line of the fuzzers' wait (and, when more run than it holds, lines below it, indented):
    `running` maps each running target to the inputs it was given (or None)."""
    head = f"fuzzers, {clock_time(so_far)} so far"
    if run is None:
        return head + ": building them and making their seeds"
    try:
        targets = sorted(e.name for e in os.scandir(os.path.join(run, "corpus")) if e.is_dir())
    except OSError:
        targets = []
    started = [t for t in targets if os.path.exists(os.path.join(run, f"fuzz_{t}.log"))]
    done = len([t for t in started if t not in running])
    head += f": {done}/{len(targets)} done"
    if not running:
        return fit(head + ("" if started else ", making their seeds"))
    past = {t: inputs_past(os.path.join(run, f"fuzz_{t}.log")) for t in running}
    # The furthest from done first: the command waits on them.
    order = sorted(running, key=lambda t: ((past[t] or 0) / running[t] if running[t] else 0, t))
    shown = [f"{t} " + ("starting" if past[t] is None else
                        f"{past[t]}/{running[t]}" if running[t] else str(past[t])) for t in order]
    # As many a line as fit, the rest on lines of their own below.
    lines, line = [], head + ", running (inputs past/given): "
    for k, item in enumerate(shown):
        piece = item + ("," if k + 1 < len(shown) else "")
        if len(line) + len(piece) > WIDTH:
            lines.append(line.rstrip())
            line = "  "
        line += piece + " "
    return "\n".join(lines + [line.rstrip()])


def watch_fuzzers(build, since, every, out):
    while True:
        run = fuzzer_run(build, since)
        running = fuzzer_processes(run) if run else {}
        out.write(fuzzers_line(run, time.time() - since, running) + "\n")
        out.flush()
        time.sleep(every)


def main():
    args, command = sys.argv[1:], []
    if "--" in args:
        command = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--log")
    parser.add_argument("--replay")
    parser.add_argument("--fuzzers")
    parser.add_argument("--since", type=float)
    parser.add_argument("--every", type=float, default=30.0)
    options = parser.parse_args(args)
    if options.fuzzers:
        if options.since is None or options.log or options.replay or command:
            parser.error("give --fuzzers BUILD with --since SINCE only")
        watch_fuzzers(options.fuzzers, options.since, max(options.every, 1.0), sys.stdout)
        return 0
    if not options.log or bool(options.replay) == bool(command):
        parser.error("give --log LOG with either -- ctest ARGS... or --replay OUTPUT")
    # ctest passes on what the tests print, whatever its encoding.
    sys.stdout.reconfigure(errors="replace")
    with open(options.log, "w", encoding="utf-8", errors="replace") as log:
        if options.replay:
            with open(options.replay, encoding="utf-8", errors="replace") as f:
                # A recorded run has no clock of its own.
                failed = shape((line.rstrip("\n") for line in f), Progress(clock=lambda: 0.0),
                               log, sys.stdout)
            status = 1 if failed else 0
        else:
            progress = Progress()
            run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, errors="replace")
            shape(lines_of(run.stdout), progress, log, sys.stdout)
            status = run.wait()
    print(f"The whole output of ctest: {options.log}")
    return status


if __name__ == "__main__":
    sys.exit(main())
