#!/usr/bin/env python3
"""Every global of the game, and all its file-local state, is put back before each test of a
process that runs several.

  check_resets.py --src DIR --resets FILE... [--library LIB --cxx COMPILER]
                                               (the self-tests first, then the tree)
  check_resets.py --self-test [--cxx COMPILER]

A global is a variable declared `extern` in a file of src/ or a static data member of a class in
a header of src/; one that cannot change (const all the way, constexpr) is left alone, and so is
the C library's `environ`. Each other one must be put back by the test main before each test, in
one of the FILEs (tests/support/test_main.cpp and fresh_game.cpp): assigned, passed to `Fresh`
or `FreshList`, cleared, copied over with `memcpy`, or reset by a call named below (RESET_BY)
that the FILEs make; within a function, and by a name that is the global's there (qualified, or
not hidden by a local or a parameter of the function of the same name). A global added to the game and left out fails this check, naming its file
and line: a test that changes it would leave it to the next test of its process.

The rest of the game's state is no name the test main can reach: a file's own variables (static,
in an unnamed namespace) and a function's own statics. What the game's compiled library LIB
defines is read (nm), so that none is missed however it is written: each variable is found in
the sources its object was compiled from, and unless it is constant it must be put back by a
reset of its own file that the test main's resets (FreshGame, OnTestStart) call, at once or
through others: assigned or cleared there, or, for a function's own, its function called there
(`Notices().clear()`), never by a local or a parameter that shares its name. A lambda's own
static (shown `Function()::(lambda)::name`) is no name a reset reaches: NEEDS_NO_RESET names it,
with the reason it needs none, as it may name any other.

Prints each one not put back, and ends with status 1 if any.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# Globals that a call of the reset puts back, with that call: the function's own file says so.
RESET_BY = {
    "recording": "drawrec::Stop()",       # draw_recorder.cpp: recording stops
    "myDocsFolder": "ForgetDataFolders()",  # data_folders.cpp: the user folder not looked for
}
# Not the game's: the C library's environment (the test main puts it back whole).
NOT_OURS = {"environ"}

IDENTIFIER_AT_END = re.compile(r"(\w+)\s*(?:\[[^\]]*\]\s*)*$")


def strip_comments_and_strings(text):
    """Comments and the insides of string and character literals blanked, lines kept."""
    def blank(match):
        token = match.group(0)
        if token.startswith("/"):
            return "\n" * token.count("\n") if token.startswith("/*") else ""
        return token[0] + token[-1]
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text,
                  flags=re.S)


def without_template_arguments(declaration):
    """`std::function<void(const T&)> hook` as `std::function hook`."""
    while True:
        shorter = re.sub(r"<[^<>]*>", "", declaration)
        if shorter == declaration:
            return declaration
        declaration = shorter


def constant(declaration):
    """Whether a declaration (type and name) names something that cannot change: constexpr, or
    const all the way (a pointer only when the pointer itself is const)."""
    declaration = without_template_arguments(declaration)
    words = re.findall(r"\w+|\*", declaration)
    if "constexpr" in words:
        return True
    if "*" in declaration:
        return re.search(r"\*\s*const\s+\w+\s*(?:\[[^\]]*\]\s*)*$", declaration) is not None
    return "const" in words


def variable_name(declaration):
    """The name a declaration declares, or None for a function."""
    head = without_template_arguments(declaration).split("=", 1)[0].rstrip()
    if "(" in head:
        return None
    match = IDENTIFIER_AT_END.search(head)
    return match.group(1) if match else None


def globals_of(path, text, header):
    """(name as the reset writes it, line) of each global a file declares."""
    found = []
    line_of = lambda at: text.count("\n", 0, at) + 1
    for match in re.finditer(r"\bextern\s+(?!\")([^;{}]*);", text):
        declaration = match.group(1)
        name = variable_name(declaration)
        if name and name not in NOT_OURS and not constant(declaration):
            found.append((name, line_of(match.start())))
    if not header:
        return found
    # Static data members: a `static` declaration in the braces of a class, struct or union.
    scopes = []
    last = 0
    for match in re.finditer(r"[{};]", text):
        statement = text[last:match.start()]
        last = match.end()
        mark = match.group(0)
        if mark == "{":
            kind = re.search(r"\b(?:class|struct|union)\s+(\w+)[^()]*$", statement)
            scopes.append(kind.group(1) if kind else None)
        elif mark == "}":
            if scopes:
                scopes.pop()
        elif scopes and scopes[-1]:
            member = re.match(r"\s*(?:\w+\s*:\s*)?(?:inline\s+)?static\s+(.*)$", statement, re.S)
            if member and not constant(member.group(1)):
                name = variable_name(member.group(1))
                if name:
                    found.append((scopes[-1] + "::" + name, line_of(match.start())))
    return found


def put_back(name, resets):
    """Whether the reset code puts `name` back: within a function, and not through a local or a
    parameter of that function that shares its name."""
    if name in RESET_BY:
        return RESET_BY[name] in resets
    qualified = r"(?<![\w.>:])(?:\w+::)*" + re.escape(name)
    pattern = re.compile(
        r"\b(?:Fresh|FreshList)\(\s*(?:\w+::)*%s\s*\)|%s\s*=(?!=)|%s\s*\.\s*clear\(\)|"
        r"memcpy\(\s*(?:\w+::)*%s\s*," % (re.escape(name), qualified, qualified,
                                          re.escape(name)))
    return any(names_the_global(match.group(0), name, body)
               for _, body in bodies(resets) for match in pattern.finditer(body))


# A declaration of a function's own variable or parameter: its type (qualifiers, a name, template
# arguments) and its name.
LOCAL_DECLARATION = re.compile(
    r"(?:^|[;{}(,])\s*((?:(?:const|static|constexpr|volatile|thread_local)\s+)*"
    r"[A-Za-z_][\w:]*(?:\s*<(?:[^;{}<>]|<[^;{}<>]*>)*>)?)(?:\s*[*&]+\s*|\s+)(?:const\s+)?(\w+)\s*"
    r"(?:\[[^\]]*\]\s*)*(?=[=;{(,):]|$)(?!::)")


def declared_in(body, name):
    """Whether a function's parameters or its own declarations bring in a variable of that name,
    which hides the global of the name there."""
    for text in (body.parameters, body):
        for match in LOCAL_DECLARATION.finditer(text):
            words = re.findall(r"\w+", match.group(1))
            if match.group(2) == name and words and words[0] not in KEYWORDS:
                return True
    return False


def names_the_global(written, name, body):
    """Whether `written`, a use of `name` in a function's body, is the global's: qualified, or
    where no variable of the function's own hides it."""
    short = name.split("::")[-1]
    return "::" in name or re.search(r"::\s*%s\b" % re.escape(short), written) is not None \
        or not declared_in(body, short)


def check(src, reset_files, library=None, needs_none=None):
    """What is not put back: the globals the sources declare, and with `library` the state its
    objects define."""
    resets = ""
    for path in reset_files:
        with open(path, encoding="utf-8") as f:
            resets += strip_comments_and_strings(f.read()) + "\n"
    problems = []
    if library:
        problems += file_local_problems(src, library, resets,
                                        NEEDS_NO_RESET if needs_none is None else needs_none)
    names = set()
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_comments_and_strings(f.read())
            for name, line in globals_of(path, text, file.endswith(".h")):
                names.add(name)
                if not put_back(name, resets):
                    problems.append("%s:%d: %s is not put back before each test (in %s): a test "
                                    "that changes it leaves it to the next"
                                    % (os.path.relpath(path, os.path.dirname(src)), line, name,
                                       " or ".join(os.path.basename(p) for p in reset_files)))
    for name, call in sorted(RESET_BY.items()):
        if name not in names:
            problems.append("%s: no longer a global of src/: take it out of RESET_BY" % name)
        elif call not in resets:
            problems.append("%s: its reset %s is not called" % (name, call))
    return problems


# --- File-local state: what the game's compiled library defines ------------------------------

# The same for every test: set once as the process starts (headless::Enable, the layers' links).
_AT_START = "set once as the process starts, the same for every test"
# Made the first time it is needed and the same from then on.
_ONCE = "made once a process, the same from then on"
# Counts the tests read as differences (before and after what they do).
_COUNT = "a count, read by the tests as a difference"
# The end's watch and signals: one for the process, made as it starts or as it ends.
_END = "the end's watch and signal state: process-wide by design"
_END_BOX = "the boxes shown once the game was told to end, and the process ends then"
# Let go of with the back buffer (DropWaiting, which the screen calls as it ends).
_WITH_SCREEN = "let go of with the back buffer as each screen ends (RestartScreen)"
# File-local state that needs no putting back before each test, each with why. Keyed by the file
# below src/ and the variable (a function's own as "Function()::name").
NEEDS_NO_RESET = {
    "datafiles/bca_archive.cpp: g_entriesExpanded": _COUNT,
    "platform/common/program_ending.cpp: g_answers": _AT_START,
    "game/board/board_images.cpp: LoadCornerTable()::kCorners": "never written: pictures' names",
    "game/board/board_images.cpp: LoadCornerTable()::kVariants": "never written: pictures' names",
    "platform/clock/clock.cpp: g_frameEnd": _AT_START,
    "platform/clock/run_mode.cpp: g_dummyVideo": _AT_START,
    "platform/clock/run_mode.cpp: g_headless": _AT_START,
    "platform/clock/run_mode.cpp: g_pixelSkip": _AT_START,
    "platform/common/sdl_memory.cpp: PoolSdlMemory()::once": "SDL's memory pool: " + _ONCE,
    "platform/common/sdl_memory.cpp: ThePool()::pool": "SDL's memory pool: " + _ONCE,
    "platform/common/text.cpp: CLocale()::loc": _ONCE,
    "platform/files/media_file.cpp: g_inMixingPass": _AT_START,
    "platform/files/media_file.cpp: readsWhileMixing": "0 for the whole process, or a fault",
    "platform/files/paths.cpp: g_lockDescriptors": "an entry let go of is taken again, known by "
                                                   "the file its descriptor was opened on",
    "platform/files/paths.cpp: g_pathsAsWritten": "a depth each PathsAsWritten puts back",
    "platform/files/paths.cpp: g_startFolder": _AT_START,
    "platform/files/safe_save.cpp: Unflushed()::unflushed": "each save under way takes its own "
    "entry out as its flush ends or it fails",
    "platform/files/streams.cpp: g_failedOpenObserver": _AT_START,
    "platform/process/ending.cpp: BoundWords()::words": _END,
    "platform/process/ending.cpp: GameHeld()::held": "a mutex, never destroyed",
    "platform/process/ending.cpp: SavesWords()::words": _END,
    "platform/process/ending.cpp: SayHowTheSavesStand()::saves": "last words' room: " + _ONCE,
    "platform/process/ending.cpp: SayHowTheSavesStand()::words": "last words' room: " + _ONCE,
    "platform/process/ending.cpp: WatchWords()::words": _END,
    "platform/process/ending.cpp: g_boundWakes": _END,
    "platform/process/ending.cpp: g_boxShowedAtEnd": _END_BOX,
    "platform/process/ending.cpp: g_boxShownAt": _END_BOX,
    "platform/process/ending.cpp: g_boxWaitedMs": _END_BOX,
    "platform/process/ending.cpp: g_caught": _END,
    "platform/process/ending.cpp: g_displayLostFirst": _END,
    "platform/process/ending.cpp: g_sweepWakes": _END,
    "platform/process/ending.cpp: g_swept": _END,
    "platform/process/ending.cpp: g_sweeperOn": _END,
    "platform/process/ending.cpp: g_endStatus": _END,
    "platform/process/ending.cpp: g_endingSignal": _END,
    "platform/process/ending.cpp: g_endingSignalSeen": _END,
    "platform/process/ending.cpp: g_endsAtOnceDepth": "a depth each stretch outside puts back",
    "platform/process/ending.cpp: g_inMessageBox": "true only while a box shows",
    "platform/process/ending.cpp: g_lastStatus": _END,
    "platform/process/ending.cpp: g_madeReady": _END,
    "platform/process/ending.cpp: g_mainPthread": _END,
    "platform/process/ending.cpp: g_mainThread": _END,
    "platform/process/ending.cpp: g_mainTid": _END,
    "platform/process/ending.cpp: g_outsideDepth": "a depth each stretch outside puts back",
    "platform/process/ending.cpp: g_signalAt": _END,
    "platform/process/ending.cpp: g_stage": _END,
    "platform/process/ending.cpp: g_startFileSize": "the signals as the process found them",
    "platform/process/ending.cpp: g_startPipe": "the signals as the process found them",
    "platform/process/ending.cpp: g_watchOn": _END,
    "platform/process/ending.cpp: g_watchWakes": _END,
    "platform/process/ending.cpp: g_woken": _END,
    "platform/process/message_box.cpp: forkedBy_": "noted at each fork",
    "platform/process/message_box.cpp: g_boxLock": "a mutex",
    "platform/process/message_box.cpp: g_boxRecord": _AT_START,
    "platform/process/message_box.cpp: g_childrenBeforeBox": "noted anew as each box shows",
    "platform/process/message_box.cpp: g_processesMade": _COUNT,
    "platform/process/message_box.cpp: showing_": "true only while a box shows, on its thread",
    "platform/process/system.cpp: g_scriptedInput": _AT_START,
    "platform/process/x11_message_box.cpp: g_gameIOErrorHandler": "X's handler: " + _ONCE,
    "platform/process/x11_message_box.cpp: t_boxDisplay": "a box's display, while it shows",
    "platform/sound/sound_decoding.cpp: mostBytesInMemory": "lowered only by a fixture of the "
                                                            "sound tests, which puts it back",
    "platform/sound/sound_device.cpp: Record()::record": "the device's keeper: one a process",
    "platform/sound/sound_device.cpp: The()::keeper": "the device's keeper: one a process",
    "platform/sound/sound_mixer.cpp: mixing": "true only during a mixing pass, on its thread",
    "platform/sound/sound_read_ahead.cpp: The()::feeder": "the read-ahead thread: one a process",
    "platform/video/drawing/draw_recorder.cpp: ProbeFirstFrame()::checked": "the first frame "
                                                                            "of the process",
    "platform/video/drawing/drawing.cpp: g_clearColour": "read only while a clear waits",
    "platform/video/drawing/drawing.cpp: g_clearWaits": _WITH_SCREEN,
    "platform/video/drawing/drawing.cpp: g_clearsLeftOut": _COUNT,
    "platform/video/drawing/image.cpp: g_copiesInOpaqueParts": _COUNT,
    "platform/video/drawing/image_font.cpp: Library()::lib": "FreeType: " + _ONCE,
    "platform/video/drawing/light_check.cpp: g_alterSdl": "the light runs' check: " + _ONCE +
                                                          "; a test that alters it puts it back",
    "platform/video/drawing/light_check.cpp: g_checked": "the light runs' check: " + _ONCE,
    "platform/video/drawing/light_check.cpp: g_trust": "the light runs' check: " + _ONCE,
    "platform/video/drawing/light_run.cpp: RowOfTexels()::row": "scratch, written before read",
    "platform/video/drawing/light_run.cpp: TheLightRun()::run": _WITH_SCREEN,
    "platform/video/drawing/light_run.cpp: g_fourWideOnly": "a test's switch, put back by it",
    "platform/video/drawing/light_triangles.cpp: TheQuadBlender()::blender": _WITH_SCREEN,
    "platform/video/pictures/pixmap.cpp: g_heartbeat": _AT_START,
    "platform/video/window/back_buffer.cpp: TheStretched()::stretched": "made for each size",
    "platform/video/window/display.cpp: CatchDisplayLoss()::done": "X's handler: " + _ONCE,
    "platform/video/window/display.cpp: RequestRefused()::told": "the player's log: a few "
                                                                 "refusals told a process",
    "platform/video/window/display.cpp: g_displayDark": "set anew as each display is opened",
    "platform/video/window/display.cpp: g_displayLost": "the display gone ends the process",
    "platform/video/window/renderer_choice.cpp: KeepHeapForTheDriver()::done": _ONCE,
    "platform/video/window/renderer_choice.cpp: SoftwareDrawsBetter()::answer": _ONCE,
    "platform/video/window/renderer_choice.cpp: SoftwareDrawsBetter()::asked": _ONCE,
    "platform/video/window/renderer_choice.cpp: SoftwareDrawsBetter()::device": _ONCE,
    "platform/video/window/renderer_choice.cpp: g_rendererWhy": "the renderer's answer: " + _ONCE,
    "platform/video/window/screen.cpp: g_drawing": _AT_START,
    "platform/video/window/screen.cpp: g_screen": "emptied as each screen ends (RestartScreen)",
    "platform/video/window/window.cpp: g_managerLooked": "the pace of looks at a real X server",
    "platform/video/window/window.cpp: g_sizeAskedAt": "the pace of asks to a real X server",
    "platform/video/window/x11_shared_picture.cpp: g_refused": "set anew before each attach",
    "platform/video/window/x11_shared_picture.cpp: g_shared": "the window's, let go of with it",
    "platform/video/window/x11_window.cpp: g_askedTicks": "the pace of asks to a real X server",
    "platform/video/window/x11_window.cpp: g_notices": "the pace of asks to a real X server",
    "profiles/profile_manager.cpp: g_keysSetTogether": "a depth each group of keys puts back",
    "profiles/profile_manager.cpp: g_saveWaitsForTheGroup": "false again as each group closes",
    "screens/profiles/profile_loader.cpp: g_changeWaitsForTheDisk": "set anew as the screen "
                                                                    "shows (TProfileLoader::show)",
    "screens/profiles/profile_loader.cpp: g_onItsWay": "set anew as the screen shows "
                                                       "(TProfileLoader::show)",
}

# Variables of the compiler's making, not the game's: type information (a lambda's type's too),
# virtual tables, guards of a static's construction, thread-local wrappers. A lambda's own
# statics are the game's: they are named by the function that holds the lambda.
NOT_STATE = re.compile(r"^_Z(?:TI|TV|TS|GV|TH|TW|GR|TT|TC)")
# A lambda as a name's part: clang's `$_0`, gcc's `{lambda()#1}`.
LAMBDA = re.compile(r"^(?:\$_\d+|\{lambda\b.*)$")
# How a lambda's own static is shown and listed: `Function()::(lambda)::name`.
IN_LAMBDA = "(lambda)::"
# The functions of the tests' main that put the game back before each test.
RESET_ROOTS = ("FreshGame", "OnTestStart")
# A function called, or handed on by name (a callback), with the namespace or class it is
# qualified by: `headless::Restart()`, `ForgetEverySave(file_locks::LetGoOfEveryLock)`.
CALL = re.compile(r"(?<![\w.>])(?:(\w+)::)?(\w+)\s*(?=[(,)])")
DEFINITION = re.compile(r"(?<![\w.>])(\w+)\s*\((?:[^;{}()]|\([^;{}()]*\))*\)\s*(?:const\s*)?"
                        r"(?:noexcept\s*)?"
                        r"(?:override\s*)?(?:->\s*[\w:<>&*\s]+)?\{")
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "else", "do", "case",
            "throw", "delete", "new", "goto", "alignof", "decltype", "static_assert"}


def components(demangled):
    """A demangled name cut at its `::`s, those inside parentheses or angle brackets kept."""
    parts, depth, start, at = [], 0, 0, 0
    while at < len(demangled):
        char = demangled[at]
        if char in "(<":
            depth += 1
        elif char in ")>":
            depth -= 1
        elif demangled.startswith("::", at) and depth == 0:
            parts.append(demangled[start:at])
            start = at + 2
            at += 1
        at += 1
    parts.append(demangled[start:])
    return parts


def library_variables(library):
    """(object, name, function or None, local, in a lambda) of each variable a library (or
    object) defines: the name as written, for a function's own static the function that holds
    it, and whether a lambda (of that function, or of no function) holds it."""
    listed = subprocess.run(["nm", "-A", library], capture_output=True, text=True,
                            check=True).stdout
    found = []
    for line in listed.splitlines():
        # "library.a:member.o:address type name", or "object.o:address type name".
        words = line.split()
        if len(words) != 3 or words[1] not in "bBdDuVv" or NOT_STATE.search(words[2]):
            continue
        member = words[0].split(":")[-2]
        # Pieces of one variable that the compiler split (name.0, name.1): the variable.
        found.append((member, re.sub(r"\.\d+$", "", words[2]), words[1].islower()))
    demangled = subprocess.run(["c++filt"], input="\n".join(m for _, m, _ in found),
                               capture_output=True, text=True, check=True).stdout.split("\n")
    variables = set()
    for (member, _, local), name in zip(found, demangled):
        parts = components(name.replace("[abi:cxx11]", ""))
        function, in_lambda = None, False
        for part in parts[:-1]:
            if LAMBDA.match(part):
                # Within a lambda: the function that holds it, whose body holds the static.
                in_lambda = True
                break
            if re.search(r"\)(?:\s*const)?$", part):
                function = re.sub(r"<.*>", "", part.split("(", 1)[0])
        # The compiler's and the standard library's own (std::piecewise_construct, __digits).
        if (NOT_STATE.search(name) or parts[0] in ("std", "__gnu_cxx") or
                parts[-1].startswith(("__", "DW.ref.")) or
                parts[0].startswith(("guard variable", "typeinfo", "vtable", "VTT", "TLS",
                                     "reference temporary", "construction vtable"))):
            continue
        variables.add((member, parts[-1], function, local, in_lambda))
    return sorted(variables, key=lambda v: (v[0], v[1], v[2] or ""))


def files_of_object(member, library, src):
    """The sources below `src` an object of the library was compiled from: those its unity batch
    includes, or the one it is named after."""
    batch = os.path.join(os.path.dirname(library), "CMakeFiles",
                         os.path.splitext(os.path.basename(library))[0][3:] + ".dir", "Unity",
                         member[:-2] if member.endswith(".o") else member)
    if os.path.isfile(batch):
        with open(batch, encoding="utf-8") as f:
            included = re.findall(r'#include "([^"]+)"', f.read())
        return [os.path.join(src, p[p.rfind("/src/") + 5:]) for p in included if "/src/" in p]
    source = member[:-2] if member.endswith(".o") else member
    return [os.path.join(folder, source) for folder, _, files in os.walk(src) if source in files]


class Body(str):
    """A function's body, and the text of its parameters."""
    parameters = ""


def bodies(text):
    """(name, body) of each function a file's code defines."""
    found = []
    for match in DEFINITION.finditer(text):
        if match.group(1) in KEYWORDS:
            continue
        depth, at = 1, match.end()
        while depth and at < len(text):
            depth += {"{": 1, "}": -1}.get(text[at], 0)
            at += 1
        body = Body(text[match.end():at])
        body.parameters = match.group(0)[len(match.group(1)):]
        found.append((match.group(1), body))
    return found


def declaration(text, name, function):
    """The type and name of a variable's declaration in a file's code, or None: for a
    function's own, a `static` one (in that function's body, where it is found)."""
    name = re.escape(name)
    # Braces that only initialise (`sigaction a {}, b {};`) do not end a statement.
    text = re.sub(r"\{[^{};]*\}(?=\s*[,;])", "", text)
    pattern = re.compile(r"(?:^|[;{}])([^;{}]*?)(?:\b%s|\(\s*\*\s*%s\s*\)\s*\([^;{}]*?\))"
                         r"\s*(?:\[[^\]]*\]\s*)*(?:=|\{|;|\(|,)" % (name, name))
    places = [body for defined, body in bodies(text) if defined == function] if function else []
    for place in places + [text]:
        for match in pattern.finditer(place):
            # One declaration of several (`sem_t a, b;`): the type is the first one's.
            before = re.sub(r"(,\s*\w+\s*)*,$", "", match.group(1).strip()).strip()
            before = re.sub(r"\s*\w+\s*(?:\{[^{}]*\}|=[^,]*)?$", "", before) \
                if match.group(1).strip().endswith(",") else before
            words = re.findall(r"\w+", before)
            if (not before or before[-1] not in "_>*&:" and not before[-1].isalnum()
                    or not words or words[0] in KEYWORDS | {"extern", "using", "typedef"}
                    or "(" in before and ")" not in before):
                continue
            if function and "static" not in words:
                continue
            return before + " " + name.replace("\\", "")
    return None


def put_back_in(name, function, reset_bodies):
    """Whether one of the resets' functions of the variable's file puts it back: assigns it,
    clears or resets it, or (a function's own) works on what its function hands out."""
    if function:
        pattern = r"(?<![\w.>])%s\s*\(" % re.escape(function)
    else:
        pattern = (r"(?<![\w.>])%s\s*(?:=(?!=)|\.\s*(?:clear|reset|store|assign|swap|fill)\s*\(|"
                   r"\[[^\]]*\]\s*=(?!=))|(?:Fresh|memset|memcpy)\(\s*&?%s\b"
                   % (re.escape(name), re.escape(name)))
    return any(function or names_the_global(match.group(0), name, body)
               for body in reset_bodies for match in re.finditer(pattern, body))


def file_local_problems(src, library, resets, needs_none):
    """Each variable the library defines that is not constant, put back by a reset the tests'
    main reaches, or named in `needs_none` (NEEDS_NO_RESET); the globals the sources declare
    are check()'s."""
    texts, defined = {}, {}
    for folder, dirs, files in os.walk(src):
        for file in files:
            if file.endswith((".h", ".cpp")):
                path = os.path.join(folder, file)
                with open(path, encoding="utf-8", errors="replace") as f:
                    texts[path] = re.sub(r"(?m)^\s*#.*$", "", strip_comments_and_strings(f.read()))
    known_globals = set()
    for path, text in list(texts.items()) + [("", resets)]:
        for function, body in bodies(text):
            defined.setdefault(function, []).append((path, body))
        known_globals |= {name.split("::")[-1]
                          for name, _ in globals_of(path, text, path.endswith(".h"))}

    def called_from(path, body):
        """The definitions a body calls: by the qualifier it names (the file declares that
        namespace or class), else of its own file, else the one there is."""
        for qualifier, name in set(CALL.findall(body)):
            found = defined.get(name, [])
            if qualifier:
                mark = re.compile(r"\b(?:namespace|class|struct)\s+%s\b|\b%s::%s\s*\("
                                  % (qualifier, qualifier, name))
                found = [d for d in found if mark.search(texts.get(d[0], resets))]
            elif any(other == path for other, _ in found):
                found = [d for d in found if d[0] == path]
            elif len({other for other, _ in found}) != 1:
                found = []
            yield from found

    # What the resets of the tests' main call, and what those call, and so on.
    reset_bodies, seen = {}, set()
    waiting = [("", body) for name, body in bodies(resets) if name in RESET_ROOTS]
    while waiting:
        path, body = waiting.pop()
        reset_bodies.setdefault(path, []).append(body)
        for definition in called_from(path, body):
            if id(definition[1]) not in seen:
                seen.add(id(definition[1]))
                waiting.append(definition)
    problems, listed = [], set()
    for member, name, function, local, in_lambda in library_variables(library):
        if not local and function is None and not in_lambda and name in known_globals:
            continue
        shown = (IN_LAMBDA if in_lambda else "") + name
        shown = "%s()::%s" % (function, shown) if function else shown
        # In the sources the object was compiled from, else in a header they include.
        sources = [path for path in files_of_object(member, library, src) if path in texts]
        found = []
        holders = [path for path in sources if function and
                   any(defined == function for defined, _ in bodies(texts[path]))]
        for candidates in (holders, sources, [path for path in texts if path.endswith(".h")]):
            found = [(path, declaration(texts[path], name, function)) for path in candidates]
            found = [(path, declared) for path, declared in found if declared]
            if found:
                break
        if not found:
            problems.append("%s (in %s): its declaration is not found in the sources it was "
                            "compiled from" % (shown, member))
            continue
        path, declared = found[0]
        where = os.path.relpath(path, src)
        key = "%s: %s" % (where, shown)
        listed.add(key)
        if key in needs_none or constant(declared):
            continue
        # A header's function is everyone's: any reset may work on what it hands out.
        bodies_there = reset_bodies.get(path, []) if path.endswith(".cpp") else \
            [body for some in reset_bodies.values() for body in some]
        # A lambda's own static is no name a reset can reach, nor does its function hand it out.
        if in_lambda or not put_back_in(name, function, bodies_there):
            problems.append("src/%s: %s (%s) is not put back before each test: a reset of its "
                            "file that the tests' main calls puts it back, or NEEDS_NO_RESET says "
                            "why it needs none" % (where, shown, declared))
    for key in sorted(set(needs_none) - listed):
        problems.append("%s: no longer state of the game's library: take it out of "
                        "NEEDS_NO_RESET" % key)
    return problems


def self_test():
    """A global of each kind left out is named with its file and line (a local or a parameter
    of its name put back is not the global); those put back, the constants, the functions and
    a function's own statics are not."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src", "room"))
        with open(os.path.join(root, "src", "room", "a.h"), "w", encoding="utf-8") as f:
            f.write('#pragma once\n'                                     # 1
                    'namespace n {\n'                                     # 2
                    'extern int kept;\n'                                  # 3
                    'extern int missed;  // "quoted; and braces {"\n'     # 4
                    'extern const int constant;\n'                        # 5
                    'extern const char* pointer;\n'                       # 6
                    'extern std::function<void(int, const String& s)>\n'  # 7
                    '    hook;\n'                                         # 8
                    'extern void Function(int);\n'                        # 9
                    'extern "C" int CFunction();\n'                       # 10
                    '}\n'                                                 # 11
                    'class C {\n'                                         # 12
                    ' public:\n'                                          # 13
                    '  static int member;\n'                              # 14
                    '  static ImagePtr missedMember;  // a picture\n'     # 15
                    '  static constexpr int k = 3;\n'                     # 16
                    '  static void Method(int a = k);\n'                  # 17
                    '  int Inline() { static int local; return local; }\n'  # 18
                    '};\n')
        with open(os.path.join(root, "src", "room", "a.cpp"), "w", encoding="utf-8") as f:
            f.write("extern char** environ;\nextern bool recording;\n")
        reset = os.path.join(root, "reset.cpp")
        with open(reset, "w", encoding="utf-8") as f:
            # Locals and parameters named as globals are not the globals.
            f.write("void Reset() {\n  n::kept = 0;\n  C::member = 0;\n  // missed = 0;\n"
                    "  int missed = 0;\n  if (hook == nullptr) {}\n  drawrec::Stop();\n}\n"
                    "void Clear(const char* pointer) { pointer = nullptr; }\n"
                    "void Hook() { std::function<void(int)> hook; hook = nullptr; }\n")
        got = check(os.path.join(root, "src"), [reset])
    expected = [
        ("src/room/a.h:4:", " missed "),
        ("src/room/a.h:6:", " pointer "),
        ("src/room/a.h:7:", " hook "),
        ("src/room/a.h:15:", " C::missedMember "),
        ("myDocsFolder:", "no longer a global"),
    ]
    ok = len(got) == len(expected) and all(
        line.startswith(where) and what in line for line, (where, what) in zip(got, expected))
    if not ok:
        print("expected:\n  " + "\n  ".join(" ".join(e) for e in expected))
        print("got:\n  " + "\n  ".join(got))
        return 1
    print("The check names each global left out in a tree made for it, and nothing else.")
    return 0



# A room of its own for the file-local state's trial, compiled as the game is: state put back by
# a reset the test main calls (at once or through another), a function's own put back through
# the function, a constant, one named as needing none, and two left out; and a name in the list
# of those needing none that the library no longer defines.
SELF_TEST_ROOM = (
    '#include <string>\n'
    'namespace {\n'
    'int g_kept = 1;\n'
    'int g_missed = 2;\n'
    'int g_listed = 3;\n'
    'const std::string kName = "name";\n'
    '}  // namespace\n'
    'int& Count() { static int count; return count; }\n'
    'int& Lost() { static int lost; return lost; }\n'
    'int Calls() { return [] { static int calls; return ++calls; }(); }\n'
    'void Bump() { ++g_kept; ++g_missed; ++g_listed; ++Count(); ++Lost(); }\n'
    'int Sum() { return g_kept + g_missed + g_listed + Count() + Lost() + int(kName.size()); }\n'
    'void ForgetCount() { Count() = 0; }\n'
    'void ResetRoom(int g_shadowed) {\n'
    '  int g_missed = 0;\n'
    '  g_kept = 1 + g_missed; g_shadowed = 0; ForgetCount(); Calls();\n'
    '}\n'
    'int g_shadowed;\n'
    'int Shadowed() { return ++g_shadowed; }\n')
SELF_TEST_NEEDS_NONE = {"room/a.cpp: g_listed": "a reason", "room/a.cpp: g_gone": "a reason"}
SELF_TEST_FILE_LOCAL = [("src/room/a.cpp: Calls()::(lambda)::calls ", "not put back"),
                        ("src/room/a.cpp: Lost()::lost ", "not put back"),
                        ("src/room/a.cpp: g_missed ", "not put back"),
                        ("src/room/a.cpp: g_shadowed ", "not put back"),
                        ("room/a.cpp: g_gone:", "no longer state")]


def self_test_objects(compiler):
    """The state a compiled library defines, each kind left out named, nothing else."""
    with tempfile.TemporaryDirectory() as root:
        source = os.path.join(root, "src", "room", "a.cpp")
        os.makedirs(os.path.dirname(source))
        with open(source, "w", encoding="utf-8") as f:
            f.write(SELF_TEST_ROOM)
        subprocess.run([compiler, "-O2", "-g1", "-c", source, "-o", source + ".o"], check=True)
        library = os.path.join(root, "libroom.a")
        subprocess.run(["ar", "rcs", library, source + ".o"], check=True)
        reset = os.path.join(root, "reset.cpp")
        with open(reset, "w", encoding="utf-8") as f:
            f.write("void FreshGame() {\n  ResetRoom();\n}\n")
        got = sorted(line for line in check(os.path.join(root, "src"), [reset], library,
                                            SELF_TEST_NEEDS_NONE) if "RESET_BY" not in line)
    ok = len(got) == len(SELF_TEST_FILE_LOCAL) and all(
        line.startswith(where) and what in line
        for line, (where, what) in zip(got, sorted(SELF_TEST_FILE_LOCAL)))
    if not ok:
        print("expected:\n  " + "\n  ".join(" ".join(e) for e in sorted(SELF_TEST_FILE_LOCAL)))
        print("got:\n  " + "\n  ".join(got))
        return 1
    print("The check names each file-local state left out of a library made for it, and "
          "nothing else.")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--src")
    parser.add_argument("--resets", nargs="+")
    parser.add_argument("--library", help="the game's static library, for its file-local state")
    parser.add_argument("--cxx", help="the compiler that built it, for the check's own trial")
    parser.add_argument("--self-test", action="store_true")
    options = parser.parse_args()
    if bool(options.library) != bool(options.cxx):
        parser.error("--library and --cxx go together")
    # The check's trials: a check that names nothing would pass any tree.
    failed = self_test() != 0 or bool(options.cxx) and self_test_objects(options.cxx) != 0
    if failed or options.self_test:
        return 1 if failed else 0
    if not options.src or not options.resets:
        parser.error("--src and --resets are needed")
    problems = check(options.src, options.resets, options.library)
    for problem in problems:
        print(problem)
    if problems:
        print("%d global%s or file-local state not put back before each test"
              % (len(problems), "" if len(problems) == 1 else "s"))
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main())
