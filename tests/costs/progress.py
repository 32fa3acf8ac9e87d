#!/usr/bin/env python3
"""What a stage of the test command has done, and only what is known of it.

A test stage: runs ctest, keeps its whole output in a log file, and shows a line for each test
done that fits 100 columns: how many of the stage's tests are done, of all (ctest's own count),
the time the stage has run so far, and the test's result, time and name; a failed test's output as
ctest gives it; the summary; the count and names of the tests that did not run, each with the
GoogleTest tests skipped within it and why (from ctest's LastTest.log of the build folder); and,
last, the log's name. While no test ends for QUIET_SECONDS (the long ones start first), a line
says how many run and which has run longest. The status is ctest's; with the environment
variable CI set (to anything but empty), a test skipped fails the stage too.

  tests/costs/progress.py --log LOG -- ctest --test-dir BUILD ARGS...
  tests/costs/progress.py --log LOG --replay OUTPUT [--last-test-log LASTTEST]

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
# In ctest's LastTest.log: the start of a test's record, and GoogleTest's line for a test skipped
# (after its reason: "file:line: Skipped", then the message).
RECORD = re.compile(r"^\d+/\d+ Test: (.+?)\s*$")
SKIPPED_TEST = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)$")
SKIP_REASON = re.compile(r"^.*:\d+: Skipped$")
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


def shape(lines, progress, log, out, skipped=None):
    """Shows `lines` (ctest's output, None for a quiet spell) as they come; every line goes to
    `log`, and the name of every test skipped to `skipped` (a list). True when a test failed."""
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
            not_run = "Skipped" in status
            failed = status != "Passed" and "(Disabled)" not in status and not not_run
            any_failed = any_failed or failed
            if not_run and skipped is not None:
                skipped.append(name)
            out.write(progress.result_line(status, seconds, name) + "\n")
            showing_output = failed
        elif line.strip() or showing_output:
            # A failed test's output, ctest's summary and anything else it says.
            out.write(line + "\n")
        out.flush()
    return any_failed


def skipped_within(last_test_log):
    """From ctest's LastTest.log: for each ctest test, the GoogleTest tests skipped in it, each
    with its reason ("Suite.Name: why")."""
    within, test, reason, expect_reason = {}, None, "", False
    try:
        with open(last_test_log, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.rstrip("\n")
                record = RECORD.match(line)
                if record:
                    test, reason, expect_reason = record.group(1), "", False
                elif expect_reason:
                    reason, expect_reason = line.strip(), False
                elif SKIP_REASON.match(line):
                    expect_reason = True
                elif test is not None and SKIPPED_TEST.match(line):
                    name = SKIPPED_TEST.match(line).group(1)
                    within.setdefault(test, []).append(name + (": " + reason if reason else ""))
                    reason = ""
    except OSError:
        pass
    return within


def tell_skipped(skipped, within, out):
    """The last lines of a stage with tests not run: how many, and which, with the GoogleTest
    tests skipped in each. Nothing when none."""
    if not skipped:
        return
    out.write(f"{len(skipped)} test{'' if len(skipped) == 1 else 's'} did not run here, "
              "counted neither passed nor failed:\n")
    for name in skipped:
        out.write(f"  {name.split(PARAMETER)[0]}\n")
        for inner in within.get(name, []):
            out.write(f"    skipped {inner}\n")
    out.flush()


def test_dir(command):
    """The build folder a ctest command runs in (--test-dir), or the working folder."""
    for k, arg in enumerate(command):
        if arg == "--test-dir" and k + 1 < len(command):
            return command[k + 1]
        if arg.startswith("--test-dir="):
            return arg[len("--test-dir="):]
    return "."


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
    parser.add_argument("--last-test-log")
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
    skipped = []
    with open(options.log, "w", encoding="utf-8", errors="replace") as log:
        if options.replay:
            with open(options.replay, encoding="utf-8", errors="replace") as f:
                # A recorded run has no clock of its own.
                failed = shape((line.rstrip("\n") for line in f), Progress(clock=lambda: 0.0),
                               log, sys.stdout, skipped)
            status = 1 if failed else 0
            last_test_log = options.last_test_log
        else:
            progress = Progress()
            run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, errors="replace")
            shape(lines_of(run.stdout), progress, log, sys.stdout, skipped)
            status = run.wait()
            last_test_log = os.path.join(test_dir(command), "Testing", "Temporary", "LastTest.log")
    tell_skipped(skipped, skipped_within(last_test_log) if last_test_log else {}, sys.stdout)
    if skipped and os.environ.get("CI"):
        print("CI is set: a test that did not run fails the stage.")
        status = status or 1
    print(f"The whole output of ctest: {options.log}")
    return status


if __name__ == "__main__":
    sys.exit(main())
