#!/usr/bin/env python3
"""Every word of the program reaches standard output and standard error through its one writer.

  check_words_out.py --src DIR --library LIB --cxx COMPILER
  check_words_out.py --self-test --cxx COMPILER [--cxx-flag=--target=aarch64-linux-gnu]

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
is the writer's. A call that prints by itself (printf, warnx, psignal, error, std::wcerr) fails
wherever it is, and so does a shell's command (system, popen), whose words go to the streams the
game holds. A call that takes a descriptor or a FILE* (write, dup, fdopen, a syscall, fprintf,
fputs) fails when what it is given may be standard output or error, or a duplicate of either, or
a FILE* on one: the check follows the value back through every way the function's code may come
to the call, into the variables of the library it was loaded from (their first values and every
value stored in them by name), into the functions of the library that returned it (the writer's
too), to the callers that gave it as an argument, and through the system's calls that hand a
stream on (dup, fcntl's duplicates, fdopen, fileno). A string of the objects' constant data that
names a stream (its file, the terminal, a shell's `>&2`) fails where the code takes it, however
the source spelled it. The text's half joins the literals the compiler joins before it looks.

What neither half sees: a descriptor or FILE* that passes through memory other than a variable
named in the code (a structure reached by a pointer, a container, the heap), through a call by
pointer or a virtual one, more than eight calls away, or that is worked out by arithmetic; a name of a stream put together
while the program runs; what a child process started otherwise than by a shell writes to the
streams it inherits (the renderer's question keeps standard error, by design).

The objects are read as the code of their machine, x86-64 or arm64 (aarch64), each by its own
registers and instructions and by that machine's objdump (on a machine of the other kind, the
cross one: aarch64-linux-gnu-objdump), with the same questions and the same strictness.

Prints each such place with its file and line, and ends with status 1 if there is any. Before
the check, each half is tried on sources of its own (the objects' half on sources compiled by
COMPILER with the game's optimisation): it must report each way to a stream and nothing else.
--self-test makes only that trial, on the code COMPILER makes with the flags given (another
machine's code: clang++ --target=aarch64-linux-gnu, or aarch64-linux-gnu-g++).
"""
import argparse
import os
import platform
import re
import shutil
import struct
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
                                            |psignal|psiginfo|warnx?|errx?|error(?:_at_line)?
                                            |system|popen)\s*\(
      | (?<![\w:.>])(?:::)?(?:write|writev|send)\s*\(\s*[12]\s*,""",
    re.X)
# Streams reached by name, in the text of a string (the literals that the compiler joins, joined):
# their files, the terminal, and a shell's redirection into them.
BY_NAME = re.compile(r"/dev/(?:std(?:out|err)|tty|console|pts/)|/proc/self/fd/[12](?!\d)"
                     r"|/dev/fd/[12](?!\d)|>&\s*[12](?!\d)")

# A comment, or a literal: a raw string (its delimiter, its text), a string (its text), a
# character.
COMMENT_OR_LITERAL = re.compile(
    r"""(//[^\n]*|/\*.*?\*/)
      | (?:u8|[uUL])?R"([^()\\\s]{0,16})\((.*?)\)\2"
      | (?:u8|[uUL])?"((?:\\.|[^"\\\n])*)"
      | '(?:\\.|[^'\\\n])*'""", re.S | re.X)
ESCAPE = re.compile(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                  "e": "\x1b"}


def unescaped(text):
    """A string literal's text as the program holds it."""
    def one(match):
        code = match.group(1)
        if code[0] == "x":
            return chr(int(code[1:], 16) % 0x110000)
        if code[0] in "01234567":
            return chr(int(code, 8))
        return SIMPLE_ESCAPES.get(code, code)
    return ESCAPE.sub(one, text)


def blanked(text):
    """The text with its comments and strings blanked out, its lines kept where they were."""
    return COMMENT_OR_LITERAL.sub(
        lambda m: "" if m.group(0).startswith("//") else re.sub(r"[^\n]", " ", m.group(0)), text)


def strings_of(text):
    """(line, text) of each string the compiler makes of a file's literals: those written one
    after the other, with nothing but spaces, lines' ends and comments between, as one."""
    found, run, run_end = [], None, 0
    for match in COMMENT_OR_LITERAL.finditer(text):
        joins = run is not None and not text[run_end:match.start()].strip(" \t\r\n\\")
        if match.group(1) is not None:
            if joins:
                run_end = match.end()
            continue
        literal = match.group(3) if match.group(2) is not None else \
            unescaped(match.group(4)) if match.group(4) is not None else None
        if literal is None:
            run = None
            continue
        if joins:
            run[1] += literal
        else:
            run = [text.count("\n", 0, match.start()) + 1, literal]
            found.append(run)
        run_end = match.end()
    return [tuple(run) for run in found]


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
            places = {number for number, literal in strings_of(text) if BY_NAME.search(literal)}
            for number, (line, bare) in enumerate(zip(lines, code), 1):
                if ALLOWED_LINE.search(bare):
                    continue
                if DIRECT.search(bare) or number in places:
                    found.append((path, number, line.strip()))
    return found


# --- What the compiled objects reach -------------------------------------------------------------

# Functions and objects that reach standard output or error whatever their arguments; and the
# shell's commands, which write to the streams the game holds (a `>&2` sends them straight there).
ALWAYS_STREAMS = {
    "stdout", "stderr", "_IO_2_1_stdout_", "_IO_2_1_stderr_",
    "_ZSt4cout", "_ZSt4cerr", "_ZSt4clog", "_ZSt5wcout", "_ZSt5wcerr", "_ZSt5wclog",
    "printf", "vprintf", "puts", "putchar", "putchar_unlocked", "__printf_chk", "__vprintf_chk",
    "wprintf", "vwprintf", "putwchar", "__wprintf_chk", "__vwprintf_chk",
    "perror", "psignal", "psiginfo", "herror", "warn", "warnx", "vwarn", "vwarnx",
    "err", "errx", "verr", "verrx", "error", "error_at_line", "verror", "verror_at_line",
    "system", "popen",
}
# Calls that reach a stream when an argument names it: which argument (0 the first; its register
# is the machine's, Machine.arguments), what it must be to name a stream (a descriptor of one, a
# FILE* of one, or null: fflush's every stream), and another argument that must hold one of some
# values too (fcntl duplicates only with F_DUPFD or F_DUPFD_CLOEXEC).
DESCRIPTOR, FILE, NULL = "a stream's descriptor", "a stream's FILE", "null"
BY_ARGUMENT = {
    **{name: (0, DESCRIPTOR, None) for name in (
        "write", "writev", "pwrite", "pwrite64", "pwritev", "pwritev2", "send", "sendto",
        "sendmsg", "dprintf", "vdprintf", "__dprintf_chk", "__vdprintf_chk", "dup", "dup2",
        "dup3", "fdopen", "sendfile", "sendfile64", "tee", "vmsplice", "copy_file_range")},
    "splice": (2, DESCRIPTOR, None),
    "fcntl": (0, DESCRIPTOR, (1, (0, 1030))),
    "fcntl64": (0, DESCRIPTOR, (1, (0, 1030))),
    # syscall(number, fd, ...): the descriptor is the call's second argument.
    "syscall": (1, DESCRIPTOR, None),
    "fflush": (0, NULL, None),
    "fflush_unlocked": (0, NULL, None),
    # A FILE* of the streams, or opened on one of their descriptors, however it came there.
    **{name: (0, FILE, None) for name in (
        "fprintf", "vfprintf", "__fprintf_chk", "__vfprintf_chk", "fwprintf", "vfwprintf")},
    **{name: (1, FILE, None) for name in (
        "fputs", "fputs_unlocked", "fputc", "fputc_unlocked", "putc", "putc_unlocked", "_IO_putc",
        "fputws", "fputwc", "putwc")},
    **{name: (3, FILE, None) for name in ("fwrite", "fwrite_unlocked")},
}
# The C library's objects of the streams, and the stream each is.
STREAM_OBJECTS = {"stdout": "stdout", "stderr": "stderr", "_IO_2_1_stdout_": "stdout",
                  "_IO_2_1_stderr_": "stderr"}
# The writer's own files, where its compiled code came from.
WRITER_SOURCES = ("src/platform/common/words_out.cpp", "src/platform/common/words_out.h")
# How far the check follows a value through the functions that hand it on.
MOST_CALLS_FOLLOWED = 8

LOCATION = re.compile(r"^(inlined by )?(/.*?):(\d+)(?: \(discriminator \d+\))?(?: \(.*\))?$")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\t(\S+)\s*(.*)$")
RELOCATION = re.compile(r"^\s+([0-9a-f]+): (R_(?:X86_64|AARCH64)_\w+)\t([^\s+-]+)([+-]0x[0-9a-f]+)?")
FUNCTION = re.compile(r"^([0-9a-f]+) <(.+)>:$")
SECTION = re.compile(r"^Disassembly of section (\S+):$")
TARGET = re.compile(r"^([0-9a-f]+) <([^>+]+)(\+0x[0-9a-f]+)?>")
# arm64's branches name their target last (cbz x0, 24 <F+0x24>), before the disassembler's
# comment (b.ne 24 <F+0x24>  // b.any).
TARGET_LAST = re.compile(r"(?:^|,\s*)([0-9a-f]+) <([^>+]+)(\+0x[0-9a-f]+)?>\s*(?://.*)?$")
REGISTER_FAMILY = {
    "ax": {"%rax", "%eax", "%ax", "%al"}, "bx": {"%rbx", "%ebx", "%bx", "%bl"},
    "cx": {"%rcx", "%ecx", "%cx", "%cl"}, "dx": {"%rdx", "%edx", "%dx", "%dl"},
    "di": {"%rdi", "%edi", "%di", "%dil"}, "si": {"%rsi", "%esi", "%si", "%sil"},
    "bp": {"%rbp", "%ebp", "%bp", "%bpl"}, "sp": {"%rsp", "%esp", "%sp", "%spl"},
    **{"r%d" % n: {"%%r%d" % n, "%%r%dd" % n, "%%r%dw" % n, "%%r%db" % n}
       for n in range(8, 16)},
}
FAMILY_OF = {name: family for family, names in REGISTER_FAMILY.items() for name in names}
ARGUMENT_REGISTERS = ("di", "si", "dx", "cx", "r8", "r9")
CALLEE_SAVED = ("bx", "bp", "r12", "r13", "r14", "r15")
# Instructions that change a register they do not name (the string instructions, division).
IMPLICIT_WRITES = {
    "ax": ("mul", "div", "idiv", "cpuid", "rdtsc", "syscall", "lods", "cmpxchg", "cwtl", "cbtw"),
    "dx": ("mul", "div", "idiv", "cpuid", "rdtsc", "cqto", "cltd", "cwtd"),
    "cx": ("rep", "loop", "cpuid", "syscall"),
    "di": ("rep", "stos", "movs", "scas", "cmps"),
    "si": ("rep", "lods", "movs", "cmps"),
    "r11": ("syscall",),
}
# Calls after which the code does not go on (the next instruction is another path's).
NO_RETURN = re.compile(r"abort|_exit$|^exit$|throw|_Unwind_Resume|__stack_chk_fail|__assert_fail|"
                       r"terminate|__cxa_bad")


# --- arm64 (aarch64): the same questions of its registers and instructions ----------------------

ARM_FAMILY = {"x%d" % n: {"x%d" % n, "w%d" % n} for n in range(31)}
ARM_FAMILY_OF = {name: family for family, names in ARM_FAMILY.items() for name in names}
ARM_ARGUMENTS = tuple("x%d" % n for n in range(8))
# x29 is the frame's, kept across calls as the callee-saved ones are.
ARM_CALLEE_SAVED = tuple("x%d" % n for n in range(19, 30))
ARM_ZERO = ("xzr", "wzr")
# Branches within a function or to another one (b.ne, bc.eq, cbz, tbnz); "bl" and "blr" call.
ARM_BRANCH = re.compile(r"^(?:b|b\.\w+|bc\.\w+|cbn?z|tbn?z)$")
# Instructions after which the code never goes on to the next one.
ARM_ENDS = ("b", "br", "braa", "brab", "braaz", "brabz", "ret", "retaa", "retab", "brk", "udf",
            "hlt")
# Instructions that name a register first without writing it.
ARM_READS_ONLY = re.compile(r"^(?:cmp|cmn|tst|ccmp|ccmn|fcmp|fcmpe|fccmp|fccmpe|cbn?z|tbn?z|br\w*|"
                            r"ret\w*|prfm|prfum|msr|sys|dc|ic|at|tlbi|hint|nop|bti|pac\w*|aut\w*|"
                            r"xpac\w*|dmb|dsb|isb|sb|csdb|yield|wf[ei]|sev\w*|clrex|b|b\.\w+|"
                            r"bc\.\w+)$")
# Atomic loads that write their second register (ldadd ws, wt, [xn]), and compare-and-swaps
# that write their first (cas ws, wt, [xn]; casp two).
ARM_ATOMIC_SECOND = re.compile(r"^(?:ld(?:add|clr|eor|set|smax|smin|umax|umin)|swp)\w*$")
# Stores: their registers are read, but the exclusive ones write their first, the status.
ARM_STORE = re.compile(r"^st(?!l?x[rp])\w*$")


def split_operands(text, comment, opening, closing):
    """An instruction's operands as the disassembler wrote them, without its comment (from
    `comment` on) and the symbol it names (<F+0x24>); a comma within brackets (any of `opening`
    to any of `closing`) is kept."""
    text = text.split(comment, 1)[0].split("<", 1)[0].strip()
    found, depth, start = [], 0, 0
    for at, char in enumerate(text):
        depth += char in opening
        depth -= char in closing
        if char == "," and depth == 0:
            found.append(text[start:at].strip())
            start = at + 1
    if text:
        found.append(text[start:].strip())
    return found


def arm_operands(text):
    """An arm64 instruction's operands, the destination first, brackets kept whole, without the
    disassembler's comment (// #1)."""
    return split_operands(text, "//", "[{", "]}")


def arm_constant(parts):
    """The number of an immediate (#0x2, #-1, #0x1, lsl #16), or None."""
    if not parts or not parts[0].startswith("#"):
        return None
    try:
        value = int(parts[0][1:], 0)
    except ValueError:
        return None
    if len(parts) > 1:
        shift = re.match(r"lsl #(\d+)$", parts[1])
        if not shift:
            return None
        value <<= int(shift.group(1))
    return value


def arm_address(operand):
    """A memory operand's base register and offset: [x1], [x1, #8], [x1, #8]! (None when the
    offset is a register); the offset of a post-indexed one ([x1], #8) is 0."""
    match = re.match(r"^\[(\w+)(?:,\s*#(-?(?:0x)?[0-9a-f]+))?\]!?$", operand)
    if not match:
        return None
    return match.group(1), int(match.group(2) or "0", 0)


def arm_writes_back(parts):
    """The base register an access changes as it goes ([x1, #8]! or [x1], #8), or None."""
    for at, part in enumerate(parts):
        if part.startswith("["):
            if part.endswith("!") or at + 1 < len(parts):
                return part[1:].split(",")[0].split("]")[0].strip()
    return None


def arm_width(mnemonic, register):
    """How many bytes a load or store moves for one register: by its mnemonic's size (ldrb,
    ldrsh, ldrsw) or else by the register's (w 4, x 8)."""
    if mnemonic.endswith("b"):
        return 1
    if mnemonic.endswith("h"):
        return 2
    if mnemonic.endswith("sw"):
        return 4
    return 8 if register.startswith("x") else 4


class Machine:
    """What the check asks of one machine's code: its registers and how its instructions call,
    jump and return."""

    def __init__(self, name, elf, hosts, triple, families, arguments, result, callee_saved, arm):
        self.name, self.elf, self.hosts, self.triple = name, elf, hosts, triple
        self.families = families
        self.family_of = {n: family for family, names in families.items() for n in names}
        self.arguments, self.result, self.callee_saved, self.arm = (
            arguments, result, callee_saved, arm)

    def calls(self, code):
        """A call that comes back (call; bl, blr)."""
        if self.arm:
            return code.mnemonic == "bl" or code.mnemonic.startswith("blr")
        return code.mnemonic.startswith("call")

    def transfers(self, code):
        """A call, or a jump by which another function may be reached (a call as a function's
        last word)."""
        if self.arm:
            return self.calls(code) or bool(ARM_BRANCH.match(code.mnemonic))
        return code.mnemonic.startswith(("call", "jmp"))

    def tail(self, code):
        """A jump that may leave the function for another's start."""
        return bool(ARM_BRANCH.match(code.mnemonic)) if self.arm else \
            code.mnemonic.startswith("jmp")

    def branch_target(self, code):
        """The address a jump within the function goes to, or None."""
        if code.relocations:
            return None
        if self.arm:
            target = ARM_BRANCH.match(code.mnemonic) and TARGET_LAST.search(code.args)
        else:
            target = code.mnemonic.startswith("j") and TARGET.match(code.args)
        return int(target.group(1), 16) if target else None

    def target_of(self, code):
        """The function a call or jump names by its text (<F>, not <F+0x24>), or None."""
        target = (TARGET_LAST.search if self.arm else TARGET.match)(code.args)
        return target.group(2) if target and not target.group(3) else None

    def ends_its_way(self, code):
        """Whether an instruction never goes on to the next one."""
        if self.arm:
            if code.mnemonic in ARM_ENDS:
                return True
        elif code.mnemonic.startswith(("jmp", "ret", "ud2", "hlt")):
            return True
        return self.calls(code) and any(
            NO_RETURN.search(symbol) for _, _, symbol, _ in code.relocations)

    def pc_relative(self, kind):
        """Whether a relocation's addend counts from the relocated bytes (x86-64's, whose
        instruction's end is where the processor counts from); arm64's name the place itself."""
        return not self.arm and ("PC" in kind or "PLT" in kind)


X86_64 = Machine("x86-64", 62, ("x86_64", "amd64"), "x86_64-linux-gnu", REGISTER_FAMILY,
                 ARGUMENT_REGISTERS, "ax", CALLEE_SAVED, False)
ARM64 = Machine("arm64", 183, ("aarch64", "arm64"), "aarch64-linux-gnu", ARM_FAMILY,
                ARM_ARGUMENTS, "x0", ARM_CALLEE_SAVED, True)
MACHINES = {machine.elf: machine for machine in (X86_64, ARM64)}


def machine_of(path):
    """The machine an ELF object's code is for."""
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF" or header[4] != 2 or header[5] != 1:
        raise SystemExit("%s: not a 64-bit little-endian ELF object: the check reads x86-64 "
                         "and arm64 code" % path)
    number, = struct.unpack_from("<H", header, 18)
    if number not in MACHINES:
        raise SystemExit("%s: code for ELF machine %d: the check reads x86-64 (62) and arm64 "
                         "(183) code" % (path, number))
    return MACHINES[number]


def tool(name, machine):
    """The binutils program that reads the machine's code: the system's own on a machine of that
    kind, else the cross one (aarch64-linux-gnu-objdump) where it is installed."""
    if platform.machine().lower() in machine.hosts:
        return name
    cross = "%s-%s" % (machine.triple, name)
    if not shutil.which(cross):
        raise SystemExit("the objects are %s code, and this is a %s machine: reading them needs "
                         "%s (Debian's binutils-%s)" % (machine.name, platform.machine(), cross,
                                                        machine.triple.replace("_", "-")))
    return cross


def operands(text):
    """An instruction's operands, AT&T order (the destination last), commas in brackets kept."""
    return split_operands(text, "#", "(", ")")


def below_src(path):
    """A compiled path from its src/ folder on (the objects may have been compiled elsewhere)."""
    at = path.rfind("/src/")
    return path[at + 1:] if at >= 0 else path


def elf_symbols(path):
    """An object's sections (name: (kind, bytes)) and symbols (name: (section, value, local,
    size)),
    read from its ELF file (64-bit, little-endian: the game's machines)."""
    with open(path, "rb") as f:
        data = f.read()
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
               for i in range(shnum)]
    names = headers[shstrndx]

    def string(table, at):
        start = table[4] + at
        return data[start:data.index(b"\0", start)].decode("utf-8", "replace")
    sections = {}
    section_names = []
    for header in headers:
        name = string(names, header[0])
        section_names.append(name)
        # NOBITS (8): memory that starts as zeros.
        sections[name] = (header[1], b"" if header[1] == 8 else data[header[4]:header[4] + header[5]])
    symbols = {}
    for header in headers:
        if header[1] != 2:  # SYMTAB
            continue
        strings = headers[header[6]]
        for at in range(header[4], header[4] + header[5], 24):
            name_at, info, _, shndx, value, size = struct.unpack_from("<IBBHQQ", data, at)
            if 0 < shndx < len(section_names) and name_at:
                symbols[string(strings, name_at)] = (section_names[shndx], value, info >> 4 == 0,
                                                     size)
    return sections, symbols


class Instruction:
    __slots__ = ("address", "mnemonic", "args", "relocations", "place", "next")

    def __init__(self, address, mnemonic, args, place):
        self.address, self.mnemonic, self.args, self.place = address, mnemonic, args, place
        self.relocations, self.next = [], None


class Function:
    """A function's instructions as one object's disassembly shows them, and the ways between."""

    def __init__(self, member, name, machine):
        self.member, self.name, self.code, self.machine = member, name, [], machine
        self.before, self.refers = None, None

    def predecessors(self, index):
        """The instructions after which the one at `index` may run (None: its start is reached
        by a way the code does not show, a table of jumps)."""
        if self.before is None:
            at = {code.address: i for i, code in enumerate(self.code)}
            self.before = [[] for _ in self.code]
            for i, code in enumerate(self.code):
                target = self.machine.branch_target(code)
                if target in at:
                    self.before[at[target]].append(i)
                if i + 1 < len(self.code) and not self.machine.ends_its_way(code):
                    self.before[i + 1].append(i)
        return self.before[index]

    def names_referred(self):
        """The symbols its instructions' relocations name."""
        if self.refers is None:
            self.refers = {relocation[2] for code in self.code for relocation in code.relocations}
        return self.refers


class Library:
    """The objects of the game's library, each disassembled when a question first needs it."""

    def __init__(self, library, scratch):
        # The objects' machine, from the first of them: its code is read by its own binutils.
        first = library
        if library.endswith(".a"):
            subprocess.run(["ar", "x", os.path.abspath(library)], cwd=scratch, check=True)
            extracted = sorted(os.listdir(scratch))
            if not extracted:
                raise SystemExit("%s: holds no object" % library)
            first = os.path.join(scratch, extracted[0])
        self.machine = machine_of(first)
        listed = subprocess.run([tool("nm", self.machine), "-A", library], capture_output=True,
                                text=True, check=True).stdout
        self.defines, self.uses = {}, {}
        self.members = []
        for line in listed.splitlines():
            words = line.split()
            if len(words) < 2:
                continue
            # "library.a:member.o: U name" or "object.o:address T name".
            member = os.path.basename(words[0].split(":")[1 if library.endswith(".a") else 0])
            if member not in self.members:
                self.members.append(member)
            if words[-2] in ("U", "w"):
                self.uses.setdefault(words[-1], set()).add(member)
            elif words[-2] not in ("a", "N", "n"):
                self.defines.setdefault(words[-1], set()).add(member)
        if library.endswith(".a"):
            self.path = {m: os.path.join(scratch, m) for m in self.members}
        else:
            self.path = {m: library for m in self.members}
        self.functions, self.elf, self.answers, self.globals = {}, {}, {}, {}

    def code_of(self, member):
        """The functions of an object (name: Function), disassembled once."""
        if member in self.functions:
            return self.functions[member]
        listing = subprocess.run([tool("objdump", self.machine), "-d", "-r", "-l", "--inlines", "--no-show-raw-insn",
                                  self.path[member]], capture_output=True, text=True,
                                 check=True).stdout
        functions = {}
        # The source lines of the code that follows: where it is written, then where each
        # function it was inlined from was called. Its place is the first of them outside the
        # system's headers (std::cerr's operator<< is the caller's).
        chain, chain_open, place, function, last = [], False, ("?", 0), None, None
        for line in listing.splitlines():
            match = INSTRUCTION.match(line)
            if match and function:
                code = Instruction(int(match.group(1), 16), match.group(2), match.group(3), place)
                if last is not None:
                    last.next = code.address
                function.code.append(code)
                last = code
                chain_open = False
                continue
            match = RELOCATION.match(line)
            if match and last is not None:
                last.relocations.append((int(match.group(1), 16), match.group(2), match.group(3),
                                         int(match.group(4) or "0", 16)))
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
                continue
            match = FUNCTION.match(line)
            if match:
                if last is not None and last.next is None:
                    last.next = int(match.group(1), 16)
                function = Function(member, match.group(2), self.machine)
                functions.setdefault(function.name, function)
                chain, place, last = [], ("?", 0), None
            elif SECTION.match(line):
                function, last = None, None
        self.functions[member] = functions
        return functions

    def sections_of(self, member):
        if member not in self.elf:
            self.elf[member] = elf_symbols(self.path[member])
        return self.elf[member]

    # --- Where a value is kept: a global by its name, a file's own by its object and section ---

    def place_of(self, member, code, relocation):
        """The variable (key) and the offset into it that an instruction's relocation names."""
        at, kind, symbol, addend = relocation
        offset = addend
        if self.machine.pc_relative(kind):
            offset += (code.next if code.next is not None else at + 4) - at
        sections, symbols = self.sections_of(member)
        if symbol in sections:
            return (member, symbol, offset)
        if symbol in symbols and symbols[symbol][2]:
            section, value = symbols[symbol][:2]
            return (member, section, value + offset)
        return (None, symbol, offset)

    def canonical(self, key):
        """A place named as its object's section and offset, named by the global variable that
        lies there when there is one (arm64's gcc reaches the globals of its own file from an
        anchor in their section): the same key however the code named it."""
        member, name, offset = key
        if member is None:
            return key
        if member not in self.globals:
            _, symbols = self.sections_of(member)
            self.globals[member] = [(section, value, size, symbol)
                                    for symbol, (section, value, local, size) in symbols.items()
                                    if not local and size > 0]
        for section, value, size, symbol in self.globals[member]:
            if section == name and value <= offset < value + size:
                return (None, symbol, offset - value)
        return key

    def in_section(self, member, key):
        """Where a place lies in an object's sections, (section, offset), or None: a global by
        its name, in the object that defines it."""
        if key[0] is None:
            _, symbols = self.sections_of(member)
            if key[1] not in symbols or symbols[key[1]][2]:
                return None
            return symbols[key[1]][0], symbols[key[1]][1] + key[2]
        return (key[1], key[2]) if key[0] == member else None

    def names_of(self, member, key):
        """The symbols by which code of an object may reach a variable: its name, the section it
        lies in and the others there (an anchor, a section's symbol)."""
        sections, symbols = self.sections_of(member)
        names = {key[1]}
        section = key[1] if key[0] is not None else \
            symbols[key[1]][0] if key[1] in symbols and not symbols[key[1]][2] else None
        if section is not None:
            names.add(section)
            names |= {name for name, found in symbols.items() if found[0] == section}
        return names

    def members_touching(self, key):
        if key[0] is not None:
            return [key[0]]
        return sorted(self.defines.get(key[1], set()) | self.uses.get(key[1], set()))

    def first_value(self, key, width):
        """What a variable holds before any code runs (None: not in the library)."""
        if key[0] is None:
            defined = sorted(self.defines.get(key[1], ()))
            if not defined:
                return None
            sections, symbols = self.sections_of(defined[0])
            if key[1] not in symbols:
                return None
            section, value = symbols[key[1]][:2]
            member, offset = defined[0], value + key[2]
        else:
            member, section, offset = key
            sections, _ = self.sections_of(member)
        kind, data = sections.get(section, (8, b""))
        if kind == 8 or not section.startswith((".data", ".bss", ".rodata")):
            return 0
        return int.from_bytes(data[offset:offset + width], "little", signed=True)

    def held_in(self, key, width, depth):
        """The values a variable of the library may hold: its first, and each one stored in it
        by an instruction that names it."""
        key = self.canonical(key)
        if key[0] is None and key[1] in STREAM_OBJECTS:
            return {("stream", STREAM_OBJECTS[key[1]])}
        question = ("held", key, width)
        if question in self.answers:
            return self.answers[question]
        self.answers[question] = set()
        found = set()
        first = self.first_value(key, width)
        # A variable that starts as zeros is empty until set (a null FILE*, a descriptor not
        # yet opened): only what is put in it counts.
        if first:
            found.add(first)
        for member in self.members_touching(key):
            names = self.names_of(member, key)
            for function in self.code_of(member).values():
                if self.machine.arm:
                    if function.names_referred() & names:
                        found |= self.arm_stored(function, key, depth)
                    continue
                for index, code in enumerate(function.code):
                    parts = operands(code.args)
                    if len(parts) != 2 or not code.mnemonic.startswith(("mov", "xchg")):
                        continue
                    for relocation in code.relocations:
                        if parts[1].startswith("%") or \
                                self.canonical(self.place_of(member, code, relocation)) != key:
                            continue
                        if parts[0].startswith("$"):
                            found |= constant(parts[0])
                        elif parts[0] in FAMILY_OF:
                            found |= self.values(function, index, FAMILY_OF[parts[0]], depth + 1)
        self.answers[question] = found
        return found

    # --- What a register may hold where it is read ---

    def values(self, function, index, family, depth=0):
        """The values the register `family` may hold as the instruction at `index` starts: the
        constants, the variables' values and the answers of the calls that reach it there, along
        any way through the function and from the callers of its arguments."""
        question = ("values", function.member, function.name, index, family)
        if question in self.answers:
            return self.answers[question]
        self.answers[question] = set()
        found, seen, waiting = set(), set(), [index]
        while waiting and depth <= MOST_CALLS_FOLLOWED:
            at = waiting.pop()
            if at == 0:
                if family in self.machine.arguments:
                    found |= self.given(function, family, depth + 1)
                continue
            for before in function.predecessors(at):
                effect = self.effect(function, before, family, depth)
                if effect is None:
                    if before not in seen:
                        seen.add(before)
                        waiting.append(before)
                else:
                    found |= effect
        self.answers[question] = found
        return found

    def effect(self, function, index, family, depth):
        """What the instruction at `index` leaves in the register `family`: None when it leaves
        it as it was, else the values it may hold after (empty: none the check can know)."""
        if self.machine.arm:
            return self.arm_effect(function, index, family, depth)
        code = function.code[index]
        mnemonic, parts = code.mnemonic, operands(code.args)
        if mnemonic.startswith("call"):
            if family in CALLEE_SAVED:
                return None
            return self.answer_of(function, index, depth) if family == "ax" else set()
        if mnemonic.startswith(IMPLICIT_WRITES.get(family, ("-",))):
            return set()
        if mnemonic.startswith(("cmp", "test", "bt", "push", "nop", "j", "ret", "prefetch")):
            return None
        if mnemonic.startswith("xchg") and len(parts) == 2:
            if parts[0] in REGISTER_FAMILY[family]:
                return self.source(function, index, parts[1], depth)
            if parts[1] in REGISTER_FAMILY[family]:
                return self.source(function, index, parts[0], depth)
        if not parts or parts[-1] not in REGISTER_FAMILY[family]:
            return None
        if mnemonic.startswith("xor") and len(parts) == 2 and parts[0] in REGISTER_FAMILY[family]:
            return {0}
        if mnemonic.startswith("lea") and code.relocations:
            return {("at", self.place_of(function.member, code, code.relocations[0]))}
        if mnemonic.startswith("cmov") and len(parts) == 2:
            return (self.source(function, index, parts[0], depth) |
                    self.values(function, index, family, depth))
        if mnemonic.startswith("mov") and len(parts) == 2:
            return self.source(function, index, parts[0], depth)
        return set()

    def source(self, function, index, operand, depth):
        """The values an instruction's source operand may hold: a constant, a register as it was,
        a variable of the library named by a relocation or reached through its address."""
        code = function.code[index]
        if operand.startswith("$"):
            return constant(operand)
        if operand in FAMILY_OF:
            return self.values(function, index, FAMILY_OF[operand], depth)
        width = load_width(code)
        if code.relocations:
            relocation = code.relocations[0]
            key = self.place_of(function.member, code, relocation)
            if "GOT" in relocation[1]:
                return {("at", key)}
            return self.held_in(key, width, depth)
        base = re.match(r"^(-?0x[0-9a-f]+|-?\d+)?\((%\w+)\)$", operand)
        if not base or base.group(2) not in FAMILY_OF:
            return set()
        shift = int(base.group(1) or "0", 0)
        found = set()
        for value in self.values(function, index, FAMILY_OF[base.group(2)], depth):
            if isinstance(value, tuple) and value[0] == "at":
                member, name, offset = value[1]
                found |= self.held_in((member, name, offset + shift), width, depth)
        return found

    def arm_effect(self, function, index, family, depth):
        """effect() on arm64: the destination is the first register (the first two of a pair's
        load), a store writes none but the base it moves on, and an address is made in two steps
        (adrp for the page, add or the access for the rest: each names the place in full)."""
        code = function.code[index]
        mnemonic, parts = code.mnemonic, arm_operands(code.args)
        names = ARM_FAMILY[family]
        if self.machine.calls(code):
            if family in ARM_CALLEE_SAVED:
                return None
            return self.answer_of(function, index, depth) if family == "x0" else set()
        if mnemonic in ("svc", "hvc", "smc"):
            return set() if family == "x0" else None
        if ARM_READS_ONLY.match(mnemonic):
            return None
        if ARM_STORE.match(mnemonic):
            return set() if arm_writes_back(parts) in names else None
        if ARM_ATOMIC_SECOND.match(mnemonic):
            return set() if len(parts) > 1 and parts[1] in names else None
        if mnemonic.startswith("cas"):
            written = parts[:2] if mnemonic.startswith("casp") else parts[:1]
            return set() if any(part in names for part in written) else None
        if mnemonic.startswith("ld"):
            return self.arm_loaded(function, index, family, depth)
        if not parts or parts[0] not in names:
            return None
        sources = parts[1:]
        if code.relocations and mnemonic in ("adrp", "adr", "add"):
            return {("at", self.place_of(function.member, code, code.relocations[0]))}
        if mnemonic in ("mov", "movz", "movn", "orr") and sources:
            if mnemonic == "orr":
                if len(sources) != 2 or sources[0] not in ARM_ZERO:
                    return set()
                sources = sources[1:]
            value = arm_constant(sources)
            if value is not None:
                if mnemonic == "movn":
                    value = ~value & (0xffffffff if parts[0].startswith("w") else (1 << 64) - 1)
                return {value}
            return self.arm_source(function, index, sources[0], depth) if len(sources) == 1 \
                else set()
        if mnemonic in ("sxtw", "sxth", "sxtb", "uxtw", "uxth", "uxtb") and sources:
            return self.arm_source(function, index, sources[0], depth)
        if mnemonic == "csel" and len(sources) >= 2:
            return (self.arm_source(function, index, sources[0], depth) |
                    self.arm_source(function, index, sources[1], depth))
        if mnemonic in ("csinc", "csinv", "csneg", "cinc", "cinv", "cneg") and sources:
            # The first source as it is, or else a value worked out from one.
            return self.arm_source(function, index, sources[0], depth)
        if mnemonic == "eor" and len(sources) == 2 and sources[0] == sources[1]:
            return {0}
        if mnemonic in ("add", "sub") and len(sources) >= 2:
            shift = arm_constant(sources[1:])
            if shift is None:
                return set()
            shift = -shift if mnemonic == "sub" else shift
            return {("at", (value[1][0], value[1][1], value[1][2] + shift))
                    for value in self.arm_source(function, index, sources[0], depth)
                    if isinstance(value, tuple) and value[0] == "at"}
        return set()

    def arm_source(self, function, index, operand, depth):
        """The values a source register may hold as an instruction starts (xzr: 0)."""
        if operand in ARM_ZERO:
            return {0}
        if operand in ARM_FAMILY_OF:
            return self.values(function, index, ARM_FAMILY_OF[operand], depth)
        return set()

    def arm_address_values(self, function, index, parts, depth):
        """The places (keys) an access's memory operand may name: by its relocation, or by the
        addresses its base register holds and its offset (a post-indexed one's is 0)."""
        code = function.code[index]
        memory = next((at for at, part in enumerate(parts) if part.startswith("[")), None)
        if code.relocations:
            relocation = code.relocations[0]
            place = self.place_of(function.member, code, relocation)
            return memory, "GOT" in relocation[1], {place}
        if memory is None:
            return memory, False, set()
        address = arm_address(parts[memory])
        if not address or address[0] not in ARM_FAMILY_OF:
            return memory, False, set()
        offset = 0 if memory + 1 < len(parts) else address[1]
        return memory, False, {(value[1][0], value[1][1], value[1][2] + offset)
                               for value in self.values(function, index,
                                                        ARM_FAMILY_OF[address[0]], depth)
                               if isinstance(value, tuple) and value[0] == "at"}

    def arm_loaded(self, function, index, family, depth):
        """effect() of an arm64 load: what the register it loads may hold (the GOT's entry: the
        address of what it names), or None when it loads another."""
        code = function.code[index]
        parts = arm_operands(code.args)
        names = ARM_FAMILY[family]
        memory = next((at for at, part in enumerate(parts) if part.startswith("[")), len(parts))
        destinations = parts[:memory] if memory < len(parts) else parts[:1]
        slots = [at for at, part in enumerate(destinations) if part in names]
        if not slots:
            return set() if arm_writes_back(parts) in names else None
        width = arm_width(code.mnemonic, destinations[slots[0]])
        _, got, places = self.arm_address_values(function, index, parts, depth)
        if got:
            return {("at", place) for place in places}
        found = set()
        for member, name, offset in places:
            found |= self.held_in((member, name, offset + slots[0] * width), width, depth)
        return found

    def arm_stored(self, function, key, depth):
        """The values an arm64 function's stores put in a variable (key): by a relocation that
        names it, or through a register that holds its address."""
        found = set()
        for index, code in enumerate(function.code):
            if not ARM_STORE.match(code.mnemonic):
                continue
            parts = arm_operands(code.args)
            memory, _, places = self.arm_address_values(function, index, parts, depth + 1)
            if memory is None:
                continue
            for member, name, offset in places:
                at = 0
                for source in parts[:memory]:
                    if self.canonical((member, name, offset + at)) == key:
                        found |= self.arm_source(function, index, source, depth + 1)
                    at += arm_width(code.mnemonic, source)
        return found

    def targets(self, function, code):
        """The functions a call or jump goes to: (member or None for any, name)."""
        for _, _, symbol, _ in code.relocations:
            return [symbol]
        target = self.machine.target_of(code)
        return [target] if target else []

    def definitions(self, member, name):
        """The functions of that name the library defines: of the caller's object first."""
        own = self.code_of(member).get(name)
        if own is not None:
            return [own]
        return [self.code_of(m)[name] for m in sorted(self.defines.get(name, ()))
                if name in self.code_of(m)]

    def answer_of(self, function, index, depth):
        """The values a call's answer (its %rax) may hold: as the functions of the library return
        it, and for the system's calls that hand on a stream (a duplicate, a FILE* opened on it,
        a FILE*'s descriptor) what they were given."""
        found = set()
        for name in self.targets(function, function.code[index]):
            called = self.definitions(function.member, name)
            if called:
                for other in called:
                    found |= self.returned(other, depth + 1)
                continue
            given = lambda argument: self.values(function, index,
                                                 self.machine.arguments[argument], depth + 1)
            if name in ("dup", "dup3") or name.startswith("fcntl") and given(1) & {0, 1030}:
                found |= {("dup", v) for v in given(0) if names_a_stream(v, DESCRIPTOR)}
            elif name == "fdopen":
                found |= {("file", v) for v in given(0) if names_a_stream(v, DESCRIPTOR)}
            elif name in ("fileno", "fileno_unlocked"):
                for value in given(0):
                    if isinstance(value, tuple) and value[0] == "stream":
                        found.add(1 if value[1] == "stdout" else 2)
                    elif isinstance(value, tuple) and value[0] == "file":
                        found.add(value[1])
        return found

    def returned(self, function, depth):
        """The values a function of the library may return."""
        found = set()
        for index, code in enumerate(function.code):
            if code.mnemonic.startswith("ret"):
                found |= self.values(function, index, self.machine.result, depth)
            elif self.machine.tail(code) and depth <= MOST_CALLS_FOLLOWED and \
                    any(name != function.name for name in self.targets(function, code)):
                # A call as the function's last word: what that one returns.
                found |= self.answer_of(function, index, depth + 1)
        return found

    def given(self, function, family, depth):
        """The values the callers of a function give it in an argument's register."""
        question = ("given", function.member, function.name, family)
        if question in self.answers:
            return self.answers[question]
        self.answers[question] = set()
        found = set()
        sections, symbols = self.sections_of(function.member)
        local = function.name in symbols and symbols[function.name][2]
        for member in [function.member] if local else \
                sorted(self.defines.get(function.name, set()) | self.uses.get(function.name, set())):
            for caller in self.code_of(member).values():
                for index, code in enumerate(caller.code):
                    if self.machine.transfers(code) and \
                            function.name in self.targets(caller, code) and \
                            (not local or caller.member == function.member):
                        found |= self.values(caller, index, family, depth)
        self.answers[question] = found
        return found


def load_width(code):
    """How many bytes an instruction that loads a register reads: by its mnemonic's size
    (movzbl, movswl) or else by its destination's."""
    sized = re.match(r"mov[sz]([bwl])", code.mnemonic)
    if sized:
        return {"b": 1, "w": 2, "l": 4}[sized.group(1)]
    destination = operands(code.args)[-1] if operands(code.args) else ""
    if re.match(r"%r(?:\d+|[a-z]{2})$", destination):
        return 8
    if re.match(r"%(?:[a-d]l|[sd]il|r\d+b)$", destination):
        return 1
    if re.match(r"%(?:[a-d]x|[sd]i|r\d+w)$", destination):
        return 2
    return 4


def constant(operand):
    """The number an immediate operand gives ($0x2, $-1)."""
    try:
        return {int(operand[1:], 0)}
    except ValueError:
        return set()


def names_a_stream(value, what):
    """Whether a value a call is given names standard output or error as that argument takes it."""
    if what == DESCRIPTOR:
        return value in (1, 2) or isinstance(value, tuple) and value[0] == "dup"
    if what == FILE:
        return isinstance(value, tuple) and (value[0] == "stream" or value[0] == "file")
    return value == 0


def shown(value):
    if isinstance(value, tuple):
        return {"dup": "a duplicate of %s", "file": "a FILE* on %s"}.get(value[0], "%s") % value[1]
    return str(value)


def named_streams(objects):
    """member: [(section, start, end, text)] of each string of the objects' constant data that
    names a stream (BY_NAME), however the source spelled it (joined, escaped, from a macro)."""
    found = {}
    for member in objects.members:
        sections, _ = objects.sections_of(member)
        for section, (kind, data) in sections.items():
            if kind == 8 or not section.startswith(".rodata"):
                continue
            text = data.decode("latin-1")
            for match in BY_NAME.finditer(text):
                start = text.rfind("\0", 0, match.start()) + 1
                end = text.find("\0", match.end())
                found.setdefault(member, []).append(
                    (section, start, len(text) if end < 0 else end, text[start:end]))
    return found


def stream_reaches(library):
    """(source, line, what) of each place in the objects of `library` (or an object) whose code
    reaches standard output or error, the writer's own places left out."""
    found = set()
    with tempfile.TemporaryDirectory() as scratch:
        objects = Library(library, scratch)
        named = named_streams(objects)
        for member, strings in sorted(named.items()):
            for function in objects.code_of(member).values():
                for index, code in enumerate(function.code):
                    if code.place[0].endswith(WRITER_SOURCES):
                        continue
                    places = [objects.place_of(member, code, relocation)
                              for relocation in code.relocations]
                    if objects.machine.arm and code.mnemonic in ("add", "sub") and \
                            not code.relocations:
                        # An address worked out from another: gcc's anchor of the section and
                        # the string's offset from it.
                        target = arm_operands(code.args)[0]
                        if target in ARM_FAMILY_OF:
                            places = [value[1] for value in
                                      objects.effect(function, index, ARM_FAMILY_OF[target], 0)
                                      if isinstance(value, tuple) and value[0] == "at"]
                    for place in places:
                        at = objects.in_section(member, place)
                        for section, start, end, text in strings:
                            if at and at[0] == section and start <= at[1] < end:
                                found.add((code.place[0], code.place[1], "%r" % text))
        members = sorted({m for name in ALWAYS_STREAMS | set(BY_ARGUMENT)
                          for m in objects.uses.get(name, ())})
        for member in members:
            for function in objects.code_of(member).values():
                for index, code in enumerate(function.code):
                    if code.place[0].endswith(WRITER_SOURCES):
                        continue
                    for _, _, symbol, _ in code.relocations:
                        if symbol in ALWAYS_STREAMS:
                            found.add((code.place[0], code.place[1], symbol))
                        elif symbol in BY_ARGUMENT and objects.machine.transfers(code):
                            argument, what, also = BY_ARGUMENT[symbol]
                            register = objects.machine.arguments[argument]
                            given = sorted((v for v in objects.values(function, index, register)
                                            if names_a_stream(v, what)), key=str)
                            if given and (also is None or objects.values(
                                    function, index, objects.machine.arguments[also[0]])
                                    & set(also[1])):
                                found.add((code.place[0], code.place[1],
                                           "%s(%s)" % (symbol, shown(given[0]))))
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
    # A stream's file named in literals the compiler joins, escaped, or raw; the terminal; the
    # shell's commands, which write to the game's streams (and a redirect sends them there).
    "bad/g.cpp": ('int F() { return open("/dev/" "stderr", 1); }\n'
                  'const char* kLog =\n'
                  '    "/dev/"  // the stream\n'
                  '    /* joined */ "std" "out";\n'
                  'int G() { return open("/dev/\\x73tderr", 1); }\n'
                  'int H() { return open(R"x(/dev/tty)x", 1); }\n'
                  'int I() { return std::system("make >&2"); }\n'
                  'FILE* J() { return ::popen("ls", "r"); }\n'
                  'int K() { return system(command); }\n'),
    "good/g.cpp": ('int F() { return open("/dev/" "null", 1) + eco.system(1) + ecosystem(2); }\n'
                   'const char* kWords[] = {"/dev/", "stderr"};\n'
                   'int G() { return Run("a >& b", "2>&11", "/dev/fd/10"); }\n'),
    "platform/common/words_out.cpp": 'void F() { write(STDERR_FILENO, "x", 1); }\n',
}
SELF_TEST_EXPECTED = {("bad/a.cpp", 2), ("bad/b.cpp", 1), ("bad/b.cpp", 2), ("bad/c.h", 1),
                      ("bad/d.c", 1), ("bad/e.cpp", 1), ("bad/f.cpp", 1), ("bad/f.cpp", 2),
                      ("bad/f.cpp", 3), ("bad/g.cpp", 1), ("bad/g.cpp", 3), ("bad/g.cpp", 5),
                      ("bad/g.cpp", 6), ("bad/g.cpp", 7), ("bad/g.cpp", 8), ("bad/g.cpp", 9)}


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
    # A stream's descriptor or FILE* kept in a variable, handed out by another file's function
    # (the writer's among them) or given by a caller in another file; and the shell's commands.
    "src/room/c.cpp": SELF_TEST_HEADERS + (
        '#include <cstdlib>\n'                                                        # 9
        'int ErrorDescriptor(); int ErrorCopy(); FILE* ErrorFile();\n'                 # 10
        'extern int g_held; int g_set; FILE* g_log; int g_opened;\n'                   # 11
        'void Set() { g_set = 1; g_log = ErrorFile(); }\n'                             # 12
        'void Held(const char* s) { (void)!write(g_held, s, 1); }\n'                   # 13
        'void HeldSet(const char* s) { (void)!write(g_set, s, 1); }\n'                 # 14
        'void Returned(const char* s) { (void)!write(ErrorDescriptor(), s, 1); }\n'    # 15
        'void Copied(const char* s) { (void)!write(ErrorCopy(), s, 1); }\n'            # 16
        'void Filed() { fputs("x", ErrorFile()); }\n'                                  # 17
        'void Logged() { fprintf(g_log, "x"); }\n'                                     # 18
        'int Shell() { return std::system("echo x >&2"); }\n'                          # 19
        'FILE* Piped() { return popen("cat", "w"); }\n'                                # 20
        'void Given(int fd, const char* s) { (void)!write(fd, s, 1); }\n'              # 21
        '#define DEVICES "/dev/"\n'                                                     # 22
        'int Opened() { return open(DEVICES "tty", O_WRONLY); }\n'                      # 23
        'int FileDescriptor(const char* p);\n'
        'void Open(const char* p) { g_opened = open(p, O_WRONLY); }\n'
        'void ToOpened(const char* s) {\n'
        '  (void)!write(g_opened, s, 1); (void)!write(FileDescriptor(s), s, 1);\n'
        '}\n'
        # A stream's descriptor in an array, its element reached by an address worked out from
        # the array's (arm64's gcc: from the anchor of its section), or named in full.
        'static int s_fds[3] = {5, 6, 2}; int g_fds[3] = {7, 8, 1};\n'               # 29
        'void SetFirst(int fd) { s_fds[0] = fd; g_fds[0] = fd; }\n'                 # 30
        '__attribute__((noinline)) int* Third() { return &s_fds[2]; }\n'           # 31
        'void ToThird(const char* s) { (void)!write(*Third(), s, 1); }\n'           # 32
        'void ToGlobalThird(const char* s) { (void)!write(g_fds[2], s, 1); }\n'     # 33
        # A stream's descriptor that reaches the call only by a jump (arm64's gcc: b.eq, which
        # its disassembler follows with a comment).
        'int Compute(int n);\n'                                                      # 34
        'void Skipped(const char* s, int n) {\n'                                     # 35
        '  int fd = 2;\n'                                                            # 36
        '  if (n != 5) fd = Compute(n);\n'                                           # 37
        '  (void)!write(fd, s, 1);\n'                                                # 38
        '  Compute(fd);\n'                                                           # 39
        '}\n'),
    "src/room/b.cpp": SELF_TEST_HEADERS + (
        'int g_held = 2;\n'
        'int ErrorDescriptor() { return 2; }\n'
        'void Given(int fd, const char* s);\n'
        'void GivenTwo() { Given(2, "x"); }\n'
        'int FileDescriptor(const char* p) { return open(p, O_WRONLY); }\n'),
    "src/platform/common/words_out.cpp": SELF_TEST_HEADERS + (
        'void Say(const char* s) { (void)!write(2, s, 1); std::cerr << s; fflush(nullptr); }\n'
        'int ErrorCopy() { return dup(2); }\n'
        'FILE* ErrorFile() { return stderr; }\n'),
}
SELF_TEST_REACHES = ({("src/room/a.cpp", line) for line in range(10, 18)} |
                     {("src/room/c.cpp", line) for line in list(range(13, 22)) + [23, 32, 33, 38]})


def self_test_objects(compiler, flags=()):
    """The object check on objects of its own, compiled as the game is (FLAGS first: another
    machine's code): each way reported on its line, the writer and the writes to files not. The
    objects' machine, or None when the check is wrong."""
    with tempfile.TemporaryDirectory() as root:
        objects = []
        for name, text in SELF_TEST_OBJECTS.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            objects.append(path + ".o")
            subprocess.run([compiler, *flags, "-O2", "-g1", "-c", path, "-o", objects[-1]],
                           check=True)
        library = os.path.join(root, "library.a")
        subprocess.run(["ar", "rcs", library] + objects, check=True)
        machine = machine_of(objects[0])
        got = {(path, line) for path, line, _ in stream_reaches(library)}
    if got != SELF_TEST_REACHES:
        print("the object check itself is wrong on %s code: it reported %s, where %s were expected"
              % (machine.name, sorted(got), sorted(SELF_TEST_REACHES)))
        return None
    return machine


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
    parser.add_argument("--src")
    parser.add_argument("--library", help="the game's static library")
    parser.add_argument("--cxx", required=True, help="the compiler that built it")
    parser.add_argument("--cxx-flag", action="append", default=[],
                        help="a word the compiler is given first (--target=aarch64-linux-gnu)")
    parser.add_argument("--self-test", action="store_true",
                        help="only the check's trials: the objects' on code COMPILER makes")
    args = parser.parse_args()
    if not args.self_test and not (args.src and args.library):
        parser.error("--src and --library are needed, but with --self-test")
    machine = self_test() and self_test_objects(args.cxx, args.cxx_flag)
    if not machine:
        return 1
    if args.self_test:
        print("self-test: each way to a stream is found on its line, in the text and in the %s "
              "code of %s, and nothing else" % (machine.name,
                                                " ".join([args.cxx] + args.cxx_flag)))
        return 0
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
