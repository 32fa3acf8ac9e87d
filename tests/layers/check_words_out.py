#!/usr/bin/env python3
"""Every word of the program reaches standard output and standard error through its one writer.

  check_words_out.py --src DIR

The writer (src/platform/common/words_out.cpp) never holds the thread that says a word for longer
than a moment, whatever the stream is: a full pipe, a stopped terminal, a file on a disk that
stops answering, a background job under `stty tostop`. A file of src/ that writes to either
stream itself (printf, std::cerr, fprintf(stderr, ...), a write to descriptor 1 or 2, even a
flush of stdio's streams) may hold the game there. Prints each such place with its file and line,
and ends with status 1 if there is any. Before the check, the check itself is tried on sources
of its own: it must report each kind of direct write and nothing else.
"""
import argparse
import os
import re
import sys
import tempfile

# The writer itself, and a program of its own whose standard output is its answer: the renderer's
# question runs in a child process and the game reads what it prints from a pipe.
ALLOWED_FILES = {
    os.path.join("platform", "common", "words_out.cpp"),
    os.path.join("platform", "video", "window", "renderer_question_main.c"),
}
# A child's standard streams set up before it runs: nothing is written.
ALLOWED_LINE = re.compile(r"posix_spawn_file_actions_\w+\s*\(")

DIRECT = re.compile(
    r"""\bstd::(?:cout|cerr|clog)\b
      | \b(?:stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b
      | (?<![\w:.>])(?:std::|::)?(?:printf|vprintf|puts|putchar|perror|dprintf|vdprintf)\s*\(
      | (?<![\w:.>])(?:::)?(?:write|writev|send)\s*\(\s*[12]\s*,""",
    re.X)
# Streams reached by name: in the text of a string.
BY_NAME = re.compile(r"/dev/std(?:out|err)\b|/proc/self/fd/[12]\b|/dev/fd/[12]\b")

COMMENT_OR_STRING = re.compile(
    r"""//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""", re.S)


def blanked(text):
    """The text with its comments and strings blanked out, its lines kept where they were."""
    return COMMENT_OR_STRING.sub(
        lambda m: "" if m.group(0).startswith("/") and "\n" not in m.group(0)
        else re.sub(r"[^\n]", " ", m.group(0)), text)


def direct_writes(src):
    """(path, line number, line) of each direct write to standard output or error under src."""
    found = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".c")):
                continue
            path = os.path.join(root, name)
            if os.path.relpath(path, src) in ALLOWED_FILES:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            lines = text.split("\n")
            code = blanked(text).split("\n")
            for number, (line, bare) in enumerate(zip(lines, code), 1):
                if ALLOWED_LINE.search(bare):
                    continue
                if DIRECT.search(bare) or BY_NAME.search(line):
                    found.append((path, number, line.strip()))
    return found


SELF_TEST_FILES = {
    "bad/a.cpp": 'void F() {\n  std::fprintf(stderr, "x\\n");\n}\n',
    "bad/b.cpp": 'void F() { std::cout << 1; }\nvoid G() { printf("%d", 1); }\n',
    "bad/c.h": 'inline void F() { write(2, "x", 1); puts("y"); }\n',
    "bad/d.c": 'void F(void) { fflush(stdout); }\n',
    "bad/e.cpp": 'int F() { return open("/dev/stderr", 1); }\n',
    "good/f.cpp": ('// printf(stderr) in a comment, std::cerr too\n'
                   'void F() { Say("stderr printf("); snprintf(b, 1, "x"); file.write(2, 3); }\n'
                   'void G() { std::fprintf(f, "x"); fwrite(b, 1, 1, f); }\n'
                   'void H() { posix_spawn_file_actions_adddup2(&a, o, STDOUT_FILENO); }\n'
                   '/* std::cout\n   puts( */ int x;\n'),
    "platform/common/words_out.cpp": 'void F() { write(STDERR_FILENO, "x", 1); }\n',
}
SELF_TEST_EXPECTED = {("bad/a.cpp", 2), ("bad/b.cpp", 1), ("bad/b.cpp", 2), ("bad/c.h", 1),
                      ("bad/d.c", 1), ("bad/e.cpp", 1)}


def self_test():
    """The check on sources of its own: each kind of direct write reported, nothing else."""
    with tempfile.TemporaryDirectory() as src:
        for name, text in SELF_TEST_FILES.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        got = {(os.path.relpath(path, src), number) for path, number, _ in direct_writes(src)}
    if got != SELF_TEST_EXPECTED:
        print("the check itself is wrong: it reported %s, where %s were expected"
              % (sorted(got), sorted(SELF_TEST_EXPECTED)))
        return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", required=True)
    args = parser.parse_args()
    if not self_test():
        return 1
    found = direct_writes(args.src)
    for path, number, line in found:
        print("%s:%d: writes to standard output or error itself, not through "
              "platform/common/words_out.h: %s" % (path, number, line))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
