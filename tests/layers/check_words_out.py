#!/usr/bin/env python3
"""Every word of the program reaches standard output and standard error through its one writer.

  check_words_out.py --src DIR --library LIB --cxx COMPILER

The writer (src/platform/common/words_out.cpp) never holds the thread that says a word for longer
than a moment, whatever the stream is: a full pipe, a stopped terminal, a file on a disk that
stops answering, a background job under `stty tostop`. A file of src/ that writes to either
stream itself (printf, std::cerr, fprintf(stderr, ...), a write to descriptor 1 or 2, even a
flush of stdio's streams) may hold the game there.

The text of src/ shows only half of it: a stream named by a constant of another name, a library
call that prints by itself, a builtin the compiler turns into puts. So the game's compiled objects
(LIB, the game's static library) are read too: every reference to a function or object that can
reach the standard streams, however it was spelled, is placed on the source line its code came
from (the objects' line tables, through the functions inlined there), and fails unless that line
is the writer's. A call that takes a descriptor (write, dup, fdopen, a syscall) fails when the
descriptor it is given is standard output or error; a call that prints by itself (printf, warnx,
psignal, error, std::wcerr) fails wherever it is.

Prints each such place with its file and line, and ends with status 1 if there is any. Before
the check, each half is tried on sources of its own (the objects' half on sources compiled by
COMPILER with the game's optimisation): it must report each way to a stream and nothing else.
"""
import argparse
import os
import re
import subprocess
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
    r"""\bstd::w?(?:cout|cerr|clog)\b
      | \b(?:stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b
      | (?<![\w:.>])(?:std::|::|__builtin_)?(?:printf|vprintf|puts|putchar|perror|dprintf|vdprintf
                                            |psignal|psiginfo|warnx?|errx?|error(?:_at_line)?)\s*\(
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


# --- What the compiled objects reach -------------------------------------------------------------

# Functions and objects that reach standard output or error whatever their arguments.
ALWAYS_STREAMS = {
    "stdout", "stderr", "_IO_2_1_stdout_", "_IO_2_1_stderr_",
    "_ZSt4cout", "_ZSt4cerr", "_ZSt4clog", "_ZSt5wcout", "_ZSt5wcerr", "_ZSt5wclog",
    "printf", "vprintf", "puts", "putchar", "putchar_unlocked", "__printf_chk", "__vprintf_chk",
    "wprintf", "vwprintf", "putwchar", "__wprintf_chk", "__vwprintf_chk",
    "perror", "psignal", "psiginfo", "herror", "warn", "warnx", "vwarn", "vwarnx",
    "err", "errx", "verr", "verrx", "error", "error_at_line", "verror", "verror_at_line",
}
# Calls that reach a stream when an argument names it: the register that holds the argument, the
# values that name a stream (None: nothing given, a null FILE* for fflush), and another register
# that must hold one of some values too (fcntl duplicates only with F_DUPFD or F_DUPFD_CLOEXEC).
STREAM_DESCRIPTOR = (1, 2)
BY_ARGUMENT = {
    **{name: ("di", STREAM_DESCRIPTOR, None) for name in (
        "write", "writev", "pwrite", "pwrite64", "pwritev", "pwritev2", "send", "sendto",
        "sendmsg", "dprintf", "vdprintf", "__dprintf_chk", "__vdprintf_chk", "dup", "dup2",
        "dup3", "fdopen", "sendfile", "sendfile64", "tee", "vmsplice", "copy_file_range")},
    "splice": ("dx", STREAM_DESCRIPTOR, None),
    "fcntl": ("di", STREAM_DESCRIPTOR, ("si", (0, 1030))),
    "fcntl64": ("di", STREAM_DESCRIPTOR, ("si", (0, 1030))),
    # syscall(number, fd, ...): the descriptor is the call's second argument.
    "syscall": ("si", STREAM_DESCRIPTOR, None),
    "fflush": ("di", (0,), None),
    "fflush_unlocked": ("di", (0,), None),
}
# The writer's own files, where its compiled code came from.
WRITER_SOURCES = ("src/platform/common/words_out.cpp", "src/platform/common/words_out.h")

LOCATION = re.compile(r"^(inlined by )?(/.*?):(\d+)(?: \(discriminator \d+\))?(?: \(.*\))?$")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\t(\S+)\s*(.*)$")
RELOCATION = re.compile(r"^\s+[0-9a-f]+: R_X86_64_\w+\t([^\s+-]+)")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
REGISTER_FAMILY = {
    "di": {"%rdi", "%edi", "%di", "%dil"}, "si": {"%rsi", "%esi", "%si", "%sil"},
    "dx": {"%rdx", "%edx", "%dx", "%dl"},
}


def operands(text):
    """An instruction's operands, AT&T order (the destination last), commas in brackets kept."""
    text = text.split("#", 1)[0].split("<", 1)[0].strip()
    found, depth, start = [], 0, 0
    for at, char in enumerate(text):
        depth += char == "("
        depth -= char == ")"
        if char == "," and depth == 0:
            found.append(text[start:at].strip())
            start = at + 1
    if text:
        found.append(text[start:].strip())
    return found


def value_in(register, before):
    """The number a register was last given in the straight run of instructions before a call
    (None when not a constant, or given outside that run)."""
    family = REGISTER_FAMILY[register]
    for mnemonic, args in reversed(before):
        if mnemonic.startswith(("call", "jmp", "ret", "ud2")):
            return None
        parts = operands(args)
        if not parts or parts[-1] not in family:
            continue
        if mnemonic.startswith("xor") and len(parts) == 2 and parts[0] in family:
            return 0
        if mnemonic.startswith("mov") and parts[0].startswith("$"):
            try:
                return int(parts[0][1:], 0)
            except ValueError:
                return None
        return None
    return None


def below_src(path):
    """A compiled path from its src/ folder on (the objects may have been compiled elsewhere)."""
    at = path.rfind("/src/")
    return path[at + 1:] if at >= 0 else path


def stream_reaches(library):
    """(source, line, what) of each place in the objects of `library` (or an object) whose code
    reaches standard output or error, the writer's own places left out."""
    names = sorted(ALWAYS_STREAMS | set(BY_ARGUMENT))
    listed = subprocess.run(["nm", "-A", "-u", library], capture_output=True, text=True,
                            check=True).stdout
    members = set()
    for line in listed.splitlines():
        words = line.split()
        if words and (words[-1] in ALWAYS_STREAMS or words[-1] in BY_ARGUMENT):
            # "library.a:member.o:" for a library's member, "object.o:" for an object.
            members.add(words[0].rstrip(":").rsplit(":", 1)[-1])
    found = set()
    if not members:
        return found
    with tempfile.TemporaryDirectory() as scratch:
        if library.endswith(".a"):
            subprocess.run(["ar", "x", os.path.abspath(library)] + sorted(members),
                           cwd=scratch, check=True)
            objects = [os.path.join(scratch, m) for m in sorted(members)]
        else:
            objects = [library]
        listing = subprocess.run(["objdump", "-d", "-r", "-l", "--inlines", "--no-show-raw-insn"]
                                 + objects, capture_output=True, text=True, check=True).stdout
    # The source lines of the code that follows: where it is written, then where each function
    # it was inlined from was called. Its place is the first of them outside the system's
    # headers (std::cerr's operator<< is the caller's).
    chain, chain_open, place, before = [], False, ("?", 0), []
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            before.append((match.group(2), match.group(3)))
            chain_open = False
            continue
        match = RELOCATION.match(line)
        if match:
            symbol = match.group(1)
            if place[0].endswith(WRITER_SOURCES):
                continue
            if symbol in ALWAYS_STREAMS:
                found.add((place[0], place[1], symbol))
            elif symbol in BY_ARGUMENT and before and before[-1][0].startswith(("call", "jmp")):
                register, values, also = BY_ARGUMENT[symbol]
                given = value_in(register, before[:-1])
                if given in values and (also is None or value_in(also[0], before[:-1]) in also[1]):
                    found.add((place[0], place[1], "%s(%s)" % (symbol, given)))
            continue
        match = LOCATION.match(line)
        if match:
            if not match.group(1):
                chain = []
            elif not chain_open:
                chain = chain[:1]
            chain_open = True
            chain.append((match.group(2), int(match.group(3))))
            own = [(path, number) for path, number in chain if not path.startswith("/usr/")]
            path, number = (own or chain)[0]
            place = (below_src(path), number)
        elif FUNCTION.match(line):
            chain, place, before = [], ("?", 0), []
    return found


SELF_TEST_FILES = {
    "bad/a.cpp": 'void F() {\n  std::fprintf(stderr, "x\\n");\n}\n',
    "bad/b.cpp": 'void F() { std::cout << 1; }\nvoid G() { printf("%d", 1); }\n',
    "bad/c.h": 'inline void F() { write(2, "x", 1); puts("y"); }\n',
    "bad/d.c": 'void F(void) { fflush(stdout); }\n',
    "bad/e.cpp": 'int F() { return open("/dev/stderr", 1); }\n',
    "bad/f.cpp": ('void F() { std::wcerr << L"x"; }\nvoid G() { warnx("x"); error(0, 0, "x"); }\n'
                  'void H(int s) { __builtin_printf("x"); psignal(s, "x"); }\n'),
    "good/f.cpp": ('// printf(stderr) in a comment, std::cerr too\n'
                   'void F() { Say("stderr printf("); snprintf(b, 1, "x"); file.write(2, 3); }\n'
                   'void G() { std::fprintf(f, "x"); fwrite(b, 1, 1, f); png_error(p, "x"); }\n'
                   'void H() { posix_spawn_file_actions_adddup2(&a, o, STDOUT_FILENO); }\n'
                   '/* std::cout\n   puts( */ int x;\n'),
    "platform/common/words_out.cpp": 'void F() { write(STDERR_FILENO, "x", 1); }\n',
}
SELF_TEST_EXPECTED = {("bad/a.cpp", 2), ("bad/b.cpp", 1), ("bad/b.cpp", 2), ("bad/c.h", 1),
                      ("bad/d.c", 1), ("bad/e.cpp", 1), ("bad/f.cpp", 1), ("bad/f.cpp", 2),
                      ("bad/f.cpp", 3)}


# Sources compiled for the object check's own trial: each way to reach a stream that compiles,
# one a line, then code that writes to files only; and the writer, which may do all of it.
SELF_TEST_HEADERS = ("#include <err.h>\n#include <error.h>\n#include <fcntl.h>\n"
                     "#include <signal.h>\n#include <stdio.h>\n#include <sys/syscall.h>\n"
                     "#include <unistd.h>\n#include <iostream>\n")
SELF_TEST_OBJECTS = {
    "src/room/a.cpp": SELF_TEST_HEADERS + (
        'namespace { constexpr int kErr = 2; }\n'                                       # 9
        'void Wide() { std::wcerr << L"x"; }\n'                                         # 10
        'void Named(const char* s) { (void)!write(kErr, s, 1); }\n'                     # 11
        'void WarnX() { warnx("x"); }\n'                                                # 12
        'void Error() { error(0, 0, "x"); }\n'                                          # 13
        'void Builtin(int n) { __builtin_printf("%d\\n", n); }\n'                       # 14
        'void Signal(int s) { psignal(s, "x"); }\n'                                     # 15
        'FILE* Duplicated() { return fdopen(dup(2), "w"); }\n'                          # 16
        'void Syscall(const char* s) { syscall(SYS_write, 2, s, 1); }\n'                # 17
        'void ToFile(int fd, const char* s, FILE* f) {\n'
        '  (void)!write(fd, s, 1); fprintf(f, "x"); fflush(f); fclose(fdopen(dup(fd), "w"));\n'
        '}\n'
        'long Descriptors(int fd) { return syscall(SYS_gettid) + fcntl(2, F_GETFD) + fd; }\n'),
    "src/platform/common/words_out.cpp": SELF_TEST_HEADERS + (
        'void Say(const char* s) { (void)!write(2, s, 1); std::cerr << s; fflush(nullptr); }\n'),
}
SELF_TEST_REACHES = {("src/room/a.cpp", line) for line in range(10, 18)}


def self_test_objects(compiler):
    """The object check on objects of its own, compiled as the game is: each way reported on its
    line, the writer and the writes to files not."""
    with tempfile.TemporaryDirectory() as root:
        objects = []
        for name, text in SELF_TEST_OBJECTS.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            objects.append(path + ".o")
            subprocess.run([compiler, "-O2", "-g1", "-c", path, "-o", objects[-1]], check=True)
        library = os.path.join(root, "library.a")
        subprocess.run(["ar", "rcs", library] + objects, check=True)
        got = {(path, line) for path, line, _ in stream_reaches(library)}
    if got != SELF_TEST_REACHES:
        print("the object check itself is wrong: it reported %s, where %s were expected"
              % (sorted(got), sorted(SELF_TEST_REACHES)))
        return False
    return True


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
    parser.add_argument("--library", required=True, help="the game's static library")
    parser.add_argument("--cxx", required=True, help="the compiler that built it")
    args = parser.parse_args()
    if not self_test() or not self_test_objects(args.cxx):
        return 1
    found = direct_writes(args.src)
    for path, number, line in found:
        print("%s:%d: writes to standard output or error itself, not through "
              "platform/common/words_out.h: %s" % (path, number, line))
    reached = sorted(stream_reaches(args.library))
    for path, number, what in reached:
        print("%s:%d: its compiled code reaches standard output or error (%s), not through "
              "platform/common/words_out.h" % (path, number, what))
    return 1 if found or reached else 0


if __name__ == "__main__":
    sys.exit(main())
