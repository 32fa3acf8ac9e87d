#!/usr/bin/env python3
"""The menu entry written for launchers under awkward install prefixes: a prefix may hold
characters that mean something in a desktop entry ("%f" a field code, '"' the quote, '$' and '`'
shell characters, '\\' the escape). For each, the entry must pass desktop-file-validate, and its
Exec, read by the desktop entry rules, must give back exactly the launcher's path as the one
argument, its TryExec the same path. A prefix with a line break, a tab or a '%' is refused with
a message: a '%' written "%%" passes the rules, but GLib's launcher will not load such an entry.

    check_desktop_entry.py --cmake CMAKE --writer write_desktop_entry.cmake --entry-in IN --scratch DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

PREFIXES = [
    "/opt/games",
    '/opt/say "hi"',
    "/opt/$HOME",
    "/opt/`id`",
    "/opt/back\\slash",
    "/opt/all \" $ ` \\ 'of them'",
]
REFUSED = ["/opt/two\nlines", "/opt/tab\there", "/opt/100%f", "/opt/%u %%f", "/opt/50%"]


def unescape_string(value):
    """The escapes of a string value: \\s \\n \\t \\r \\\\."""
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def take_character(value, i, arg):
    """Appends the character at i to arg ("%%" is one "%", any other "%" a field code, refused);
    returns the index after it."""
    if value[i] != "%":
        arg.append(value[i])
        return i + 1
    if value[i + 1:i + 2] != "%":
        raise ValueError("field code %r" % value[i:i + 2])
    arg.append("%")
    return i + 2


def exec_arguments(value):
    """The arguments of an Exec value after its string escapes, by the quoting and field code
    rules; raises ValueError on a field code or a malformed quote."""
    args, i, n = [], 0, len(value)
    while i < n:
        if value[i] == " ":
            i += 1
            continue
        arg = []
        if value[i] == '"':
            i += 1
            while True:
                if i >= n:
                    raise ValueError("unterminated quote")
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 >= n or value[i + 1] not in '"`$\\':
                        raise ValueError("a backslash before %r" % value[i + 1:i + 2])
                    arg.append(value[i + 1])
                    i += 2
                    continue
                i = take_character(value, i, arg)
        else:
            while i < n and value[i] != " ":
                c = value[i]
                if c in '"`$\\':
                    raise ValueError("a reserved character %r outside quotes" % c)
                i = take_character(value, i, arg)
        args.append("".join(arg))
    return args


def write(cmake, writer, entry_in, launcher, entry):
    return subprocess.run([cmake, "-DLAUNCHER=" + launcher, "-DENTRY_IN=" + entry_in,
                           "-DENTRY=" + entry, "-P", writer],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--writer", required=True)
    parser.add_argument("--entry-in", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    entry = os.path.join(args.scratch, "org.mirethorn.Mirethorn.desktop")
    failures = []
    for prefix in PREFIXES:
        launcher = prefix + "/bin/mirethorn"
        result = write(args.cmake, args.writer, args.entry_in, launcher, entry)
        if result.returncode != 0:
            failures.append("%r: the writer failed:\n%s" % (prefix, result.stdout))
            continue
        check = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        if check.returncode != 0 or "error" in check.stdout:
            failures.append("%r: desktop-file-validate says:\n%s" % (prefix, check.stdout))
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        try:
            argv = exec_arguments(unescape_string(keys["Exec"]))
        except ValueError as error:
            argv = ["unreadable: %s" % error]
        if argv != [launcher]:
            failures.append("%r: Exec=%s starts %r" % (prefix, keys["Exec"], argv))
        if unescape_string(keys["TryExec"]) != launcher:
            failures.append("%r: TryExec=%s" % (prefix, keys["TryExec"]))
    for prefix in REFUSED:
        result = write(args.cmake, args.writer, args.entry_in, prefix + "/bin/mirethorn", entry)
        said = " ".join(result.stdout.split())
        if result.returncode == 0 or "cannot be written in a desktop entry" not in said:
            failures.append("%r: not refused with its reason:\n%s" % (prefix, result.stdout))
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("The menu entry names the launcher of %d prefixes." % len(PREFIXES))


if __name__ == "__main__":
    main()
