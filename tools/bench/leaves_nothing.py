#!/usr/bin/env python3
"""The bench leaves nothing in the temporary folder, whether its run ends or is stopped.

  leaves_nothing.py run BENCH [ARG...]    the run ends with status 0 and leaves nothing
  leaves_nothing.py stop BENCH [ARG...]   stopped by SIGINT (sent to its process group, as Ctrl+C
                                          sends it), SIGTERM and SIGHUP (to the bench alone) once
                                          its scenes run: it ends by that signal, leaves nothing
                                          and no process of its

Each run gets a temporary folder of its own (TMPDIR), made here and looked into after the run, so
that other processes' folders of /tmp count for nothing. The bench is started in a session of its
own, with the stop signals at their default action whatever this script was started with (a
shell's background job has SIGINT ignored). Every wait has a cap by the clock and says what it
waited for when the cap is reached. Status 0 when everything held, 1 with the reasons otherwise.
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Caps by the clock, below CTest's timeout of the tests that run this.
RUN_CAP_S = 240
STARTED_CAP_S = 60
ENDED_CAP_S = 20
GONE_CAP_S = 10


def default_stops():
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)


def left_in(folder):
    """What is in `folder`: each name in it, with how many things it holds."""
    found = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        inside = sum(len(dirs) + len(files) for _, dirs, files in os.walk(path))
        found.append(f"{name} ({inside} things in it)" if inside else name)
    return found


def session_processes(sid):
    """The ids of the processes of session `sid`."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        # state, ppid, pgrp, session
        if len(fields) > 3 and int(fields[3]) == sid and fields[0] not in "ZX":
            pids.append(int(entry))
    return pids


def start(bench, args, tmpdir):
    env = dict(os.environ, TMPDIR=tmpdir)
    return subprocess.Popen([bench] + args, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True,
                            preexec_fn=default_stops)


def run(bench, args):
    tmpdir = tempfile.mkdtemp(prefix="bench-temporary-")
    try:
        proc = start(bench, args, tmpdir)
        try:
            output, _ = proc.communicate(timeout=RUN_CAP_S)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            output, _ = proc.communicate()
            return [f"the bench did not end within {RUN_CAP_S} s by the clock (waited for its "
                    f"run of {' '.join(args)} to end); its output:\n"
                    f"{output.decode(errors='replace')}"]
        failures = []
        # A bench that made its folders elsewhere would leave nothing here either.
        if f"scratch folders in {tmpdir} ".encode() not in output:
            failures.append(f"the bench did not say it made its folders in its temporary folder "
                            f"(TMPDIR) {tmpdir}; its output:\n{output.decode(errors='replace')}")
        if proc.returncode != 0:
            failures.append(f"the bench ended with status {proc.returncode}; its output:\n"
                            f"{output.decode(errors='replace')}")
        left = left_in(tmpdir)
        if left:
            failures.append(f"the bench's run left {len(left)} folders or files in its temporary "
                            f"folder (TMPDIR): {', '.join(left[:20])}")
        return failures
    finally:
        shutil.rmtree(tmpdir, ignore_errors=True)


def stop_once(bench, args, sig, to_group):
    """The bench started, stopped by `sig` once a scene runs: the reasons it failed."""
    to = "'s process group" if to_group else " alone"
    what = f"{signal.Signals(sig).name} sent to the bench{to}"
    tmpdir = tempfile.mkdtemp(prefix="bench-temporary-")
    proc = start(bench, args, tmpdir)
    failures = []
    try:
        # Its scenes run once it has printed their table's head and made a scene's home.
        output = b""
        deadline = time.monotonic() + STARTED_CAP_S
        started = False
        while not started and time.monotonic() < deadline and proc.poll() is None:
            ready, _, _ = select.select([proc.stdout], [], [], 0.01)
            if ready:
                chunk = os.read(proc.stdout.fileno(), 65536)
                output += chunk
            started = b"\nscene " in b"\n" + output and any(
                name.startswith("mirethorn-bench-") for name in os.listdir(tmpdir))
        if not started:
            return [f"{what}: the bench's scenes did not start within {STARTED_CAP_S} s by the "
                    f"clock (waited for the head of its table and a scene's home folder; "
                    f"status {proc.poll()}); its output:\n{output.decode(errors='replace')}"]
        if to_group:
            os.killpg(proc.pid, sig)
        else:
            os.kill(proc.pid, sig)
        # The bench itself, not its output: a child left running holds the output open.
        try:
            proc.wait(timeout=ENDED_CAP_S)
        except subprocess.TimeoutExpired:
            return [f"{what}: the bench did not end within {ENDED_CAP_S} s by the clock of the "
                    f"signal (waited for it to end)"]
        while select.select([proc.stdout], [], [], 0)[0]:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            output += chunk
        if proc.returncode != -sig:
            failures.append(f"{what}: the bench ended with {proc.returncode}, not killed by the "
                            f"signal ({-sig}); its output:\n{output.decode(errors='replace')}")
        left = left_in(tmpdir)
        if left:
            failures.append(f"{what}: the bench left {len(left)} folders or files in its "
                            f"temporary folder (TMPDIR): {', '.join(left[:20])}")
        deadline = time.monotonic() + GONE_CAP_S
        remaining = session_processes(proc.pid)
        while remaining and time.monotonic() < deadline:
            time.sleep(0.05)
            remaining = session_processes(proc.pid)
        if remaining:
            failures.append(f"{what}: {len(remaining)} processes of the bench's session were still "
                            f"there {GONE_CAP_S} s by the clock after it ended (waited for them to "
                            f"go): {remaining}")
        return failures
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            pass
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(tmpdir, ignore_errors=True)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("run", "stop"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, bench, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if mode == "run":
        failures = run(bench, args)
    else:
        failures = []
        for sig, to_group in ((signal.SIGINT, True), (signal.SIGTERM, False),
                              (signal.SIGHUP, False)):
            failures += stop_once(bench, args, sig, to_group)
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    if not failures:
        print("the bench left nothing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
