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

Prints each such place with its file and line, and ends with status 1 if there is any. Before
the check, each half is tried on sources of its own (the objects' half on sources compiled by
COMPILER with the game's optimisation): it must report each way to a stream and nothing else.
"""
import argparse
import os
import re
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
# Calls that reach a stream when an argument names it: the register that holds the argument, what
# it must be to name a stream (a descriptor of one, a FILE* of one, or null: fflush's every
# stream), and another register that must hold one of some values too (fcntl duplicates only
# with F_DUPFD or F_DUPFD_CLOEXEC).
DESCRIPTOR, FILE, NULL = "a stream's descriptor", "a stream's FILE", "null"
BY_ARGUMENT = {
    **{name: ("di", DESCRIPTOR, None) for name in (
        "write", "writev", "pwrite", "pwrite64", "pwritev", "pwritev2", "send", "sendto",
        "sendmsg", "dprintf", "vdprintf", "__dprintf_chk", "__vdprintf_chk", "dup", "dup2",
        "dup3", "fdopen", "sendfile", "sendfile64", "tee", "vmsplice", "copy_file_range")},
    "splice": ("dx", DESCRIPTOR, None),
    "fcntl": ("di", DESCRIPTOR, ("si", (0, 1030))),
    "fcntl64": ("di", DESCRIPTOR, ("si", (0, 1030))),
    # syscall(number, fd, ...): the descriptor is the call's second argument.
    "syscall": ("si", DESCRIPTOR, None),
    "fflush": ("di", NULL, None),
    "fflush_unlocked": ("di", NULL, None),
    # A FILE* of the streams, or opened on one of their descriptors, however it came there.
    **{name: ("di", FILE, None) for name in (
        "fprintf", "vfprintf", "__fprintf_chk", "__vfprintf_chk", "fwprintf", "vfwprintf")},
    **{name: ("si", FILE, None) for name in (
        "fputs", "fputs_unlocked", "fputc", "fputc_unlocked", "putc", "putc_unlocked", "_IO_putc",
        "fputws", "fputwc", "putwc")},
    **{name: ("cx", FILE, None) for name in ("fwrite", "fwrite_unlocked")},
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
RELOCATION = re.compile(r"^\s+([0-9a-f]+): (R_X86_64_\w+)\t([^\s+-]+)([+-]0x[0-9a-f]+)?")
FUNCTION = re.compile(r"^([0-9a-f]+) <(.+)>:$")
SECTION = re.compile(r"^Disassembly of section (\S+):$")
TARGET = re.compile(r"^([0-9a-f]+) <([^>+]+)(\+0x[0-9a-f]+)?>")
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


def below_src(path):
    """A compiled path from its src/ folder on (the objects may have been compiled elsewhere)."""
    at = path.rfind("/src/")
    return path[at + 1:] if at >= 0 else path


def elf_symbols(path):
    """An object's sections (name: (kind, bytes)) and symbols (name: (section, value, local)),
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
            name_at, info, _, shndx, value, _ = struct.unpack_from("<IBBHQQ", data, at)
            if 0 < shndx < len(section_names) and name_at:
                symbols[string(strings, name_at)] = (section_names[shndx], value, info >> 4 == 0)
    return sections, symbols


class Instruction:
    __slots__ = ("address", "mnemonic", "args", "relocations", "place", "next")

    def __init__(self, address, mnemonic, args, place):
        self.address, self.mnemonic, self.args, self.place = address, mnemonic, args, place
        self.relocations, self.next = [], None


class Function:
    """A function's instructions as one object's disassembly shows them, and the ways between."""

    def __init__(self, member, name):
        self.member, self.name, self.code = member, name, []
        self.before = None

    def predecessors(self, index):
        """The instructions after which the one at `index` may run (None: its start is reached
        by a way the code does not show, a table of jumps)."""
        if self.before is None:
            at = {code.address: i for i, code in enumerate(self.code)}
            self.before = [[] for _ in self.code]
            for i, code in enumerate(self.code):
                if code.mnemonic.startswith("j") and not code.relocations:
                    target = TARGET.match(code.args)
                    if target and int(target.group(1), 16) in at:
                        self.before[at[int(target.group(1), 16)]].append(i)
                if i + 1 < len(self.code) and not ends_its_way(code):
                    self.before[i + 1].append(i)
        return self.before[index]


def ends_its_way(code):
    """Whether an instruction never goes on to the next one."""
    if code.mnemonic.startswith(("jmp", "ret", "ud2", "hlt")):
        return True
    return code.mnemonic.startswith("call") and any(
        NO_RETURN.search(symbol) for _, _, symbol, _ in code.relocations)


class Library:
    """The objects of the game's library, each disassembled when a question first needs it."""

    def __init__(self, library, scratch):
        listed = subprocess.run(["nm", "-A", library], capture_output=True, text=True,
                                check=True).stdout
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
            subprocess.run(["ar", "x", os.path.abspath(library)], cwd=scratch, check=True)
            self.path = {m: os.path.join(scratch, m) for m in self.members}
        else:
            self.path = {m: library for m in self.members}
        self.functions, self.elf, self.answers = {}, {}, {}

    def code_of(self, member):
        """The functions of an object (name: Function), disassembled once."""
        if member in self.functions:
            return self.functions[member]
        listing = subprocess.run(["objdump", "-d", "-r", "-l", "--inlines", "--no-show-raw-insn",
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
                function = Function(member, match.group(2))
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
        if "PC" in kind or "PLT" in kind:
            offset += (code.next if code.next is not None else at + 4) - at
        sections, symbols = self.sections_of(member)
        if symbol in sections:
            return (member, symbol, offset)
        if symbol in symbols and symbols[symbol][2]:
            section, value, _ = symbols[symbol]
            return (member, section, value + offset)
        return (None, symbol, offset)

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
            section, value, _ = symbols[key[1]]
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
            for function in self.code_of(member).values():
                for index, code in enumerate(function.code):
                    parts = operands(code.args)
                    if len(parts) != 2 or not code.mnemonic.startswith(("mov", "xchg")):
                        continue
                    for relocation in code.relocations:
                        if parts[1].startswith("%") or self.place_of(member, code, relocation) != key:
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
                if family in ARGUMENT_REGISTERS:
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

    def targets(self, function, code):
        """The functions a call or jump goes to: (member or None for any, name)."""
        for _, _, symbol, _ in code.relocations:
            return [symbol]
        target = TARGET.match(code.args)
        if target and not target.group(3):
            return [target.group(2)]
        return []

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
            given = lambda family: self.values(function, index, family, depth + 1)
            if name in ("dup", "dup3") or name.startswith("fcntl") and \
                    given("si") & {0, 1030}:
                found |= {("dup", v) for v in given("di") if names_a_stream(v, DESCRIPTOR)}
            elif name == "fdopen":
                found |= {("file", v) for v in given("di") if names_a_stream(v, DESCRIPTOR)}
            elif name in ("fileno", "fileno_unlocked"):
                for value in given("di"):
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
                found |= self.values(function, index, "ax", depth)
            elif code.mnemonic.startswith("jmp") and depth <= MOST_CALLS_FOLLOWED and \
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
                    if code.mnemonic.startswith(("call", "jmp")) and \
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
                for code in function.code:
                    for relocation in code.relocations:
                        key = objects.place_of(member, code, relocation)
                        for section, start, end, text in strings:
                            if key[0] == member and key[1] == section and start <= key[2] < end \
                                    and not code.place[0].endswith(WRITER_SOURCES):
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
                        elif symbol in BY_ARGUMENT and code.mnemonic.startswith(("call", "jmp")):
                            register, what, also = BY_ARGUMENT[symbol]
                            given = sorted((v for v in objects.values(function, index, register)
                                            if names_a_stream(v, what)), key=str)
                            if given and (also is None or objects.values(
                                    function, index, also[0]) & set(also[1])):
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
                     {("src/room/c.cpp", line) for line in list(range(13, 22)) + [23]})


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
