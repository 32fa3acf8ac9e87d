#!/usr/bin/env python3
"""Holds every #include under src/ to the table of layers in src/layers.txt: a file may
include files of its own layer or of the layers below it, never above. An include is read as the
compiler reads it, in every file it may read (sources, headers, .inl pieces): its name in quotes
or in angle brackets, however spaced, and not when a comment holds it. An include that runs
upward is reported with its file, its line and both layers, and the check fails.

The same table lists the platform's rooms (lines "room platform/..."), bottom first too: every
file of the platform lies in one of them, an include of a platform file names its room
("platform/sound/sound.h", not "sound.h"), and a room includes only its own files and those of the
rooms listed above it. A room's *_internal.h is its own: only the files of its folder include it;
another room, or a layer above, asks through the room's public headers, and a header that another
room or layer includes (a seam) shows none of the room's inside: it declares no namespace named
"internal", however written (its brace on the next line, nested in another name), nor includes,
itself or through the room's other files, the room's *_internal.h. An include that breaks one
of these is reported with its file and line.

    check_layers.py [--src DIR]      check a source tree (default: the src/ beside tests/)
    check_layers.py --self-test      check that an upward include and the rooms' faults in scratch
                                     trees are caught
"""
import argparse
import os
import re
import sys
import tempfile

# Every file the compiler may read: sources, headers and the pieces headers include.
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp", ".inc",
                   ".c", ".cc", ".cpp", ".cxx")
# An include as the compiler takes it: spaces anywhere around the #, none needed before the name,
# the name in quotes or in angle brackets (src/ is an include folder of its own).
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(["<])([^">\n]+)[">]', re.M)
# What a comment may hide, and the literals a comment's marks may stand in.
LITERAL_OR_COMMENT = re.compile(r'(R"([^ ()\\\t\n]{0,16})\((?:.|\n)*?\)\2")|("(?:\\.|[^"\\\n])*")'
                                r"|('(?:\\.|[^'\\\n])*')|(//[^\n]*)|(/\*(?:.|\n)*?\*/)")


def code_of(text):
    """The text with its comments blanked out, each line where it was; line continuations joined
    (and the lines they join kept, blank, after them)."""
    def blank(match):
        if match.group(5) or match.group(6):
            return "\n" * match.group(0).count("\n") + " "
        return match.group(0)
    text = LITERAL_OR_COMMENT.sub(blank, text)
    lines = text.split("\n")
    out, held = [], 0
    for line in lines:
        if out and out[-1].endswith("\\"):
            out[-1] = out[-1][:-1] + line
            held += 1
            continue
        out.extend([""] * held)
        held = 0
        out.append(line)
    out.extend([""] * held)
    return "\n".join(out)


def read_code(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            return code_of(source.read())
    except OSError:
        return ""


def line_at(text, offset):
    return text.count("\n", 0, offset) + 1


def includes_of(text):
    """Each include of a file's code: (line, "\"" or "<", the name written)."""
    return [(line_at(text, m.start()), m.group(1), m.group(2).strip())
            for m in INCLUDE.finditer(text)]


# A name that steps through "." or ".." reaches another folder than the one it seems to name:
# "platform/files/../process/system.h" is a file of platform/process.
STEPS = re.compile(r"(?:^|/)\.\.?(?:/|$)")


def read_table(path):
    """The layer names of the table, bottom first, and the rooms of the platform, bottom first."""
    layers, rooms = [], []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "room" and len(words) > 1:
                rooms.append(words[1].rstrip("/"))
            else:
                layers.append(words[0])
    return layers, rooms


def layer_of(path, layers):
    """The layer of a path relative to src/: its first folder; None outside every layer."""
    first = path.replace("\\", "/").split("/", 1)[0]
    return first if first in layers else None


# A namespace declared, however written: its name on the next line, nested ("a::b_internal"),
# inline, with attributes. What stands between the word and the brace is its name.
NAMESPACE = re.compile(r"\bnamespace\b([^;{}=]*)\{")
INTERNAL_NAME = re.compile(r"\w*internal\w*")


def internal_namespace(path):
    """The line number and name of the first namespace named "internal" a file declares, or None."""
    text = read_code(path)
    for match in NAMESPACE.finditer(text):
        name = INTERNAL_NAME.search(match.group(1))
        if name:
            return line_at(text, match.start()), name.group(0)
    return None


def check(src):
    """The upward includes of the tree, as report lines (empty when the tree keeps its layers)."""
    layers, rooms = read_table(os.path.join(src, "layers.txt"))
    rank = {name: i for i, name in enumerate(layers)}
    room_rank = {name: i for i, name in enumerate(rooms)}
    platform = "platform"
    problems = []
    insides = {}

    def named_by(folder, quote, target):
        """The file below src/ an include names, and its layer (None, None: a system header)."""
        other = layer_of(target, layers)
        if other is not None:
            named = os.path.normpath(target).replace("\\", "/")
            return named, layer_of(named, layers)
        if quote == "<":
            return None, None
        # A path relative to the including file's folder.
        named = os.path.normpath(os.path.relpath(os.path.join(folder, target), src))
        return named, layer_of(named, layers)

    def inside_of(named):
        """Whether a file shows its folder's inside to whoever includes it: what its first line
        that does so does, following the includes into files of its own folder; None when it
        shows none."""
        if named in insides:
            return insides[named]
        insides[named] = None  # a file that includes itself, through others, shows nothing more
        own = os.path.dirname(named).replace("\\", "/")
        path = os.path.join(src, named)
        text = read_code(path)
        found = None
        for number, quote, target in includes_of(text):
            other, _ = named_by(os.path.dirname(path), quote, target)
            if other is None or os.path.dirname(other).replace("\\", "/") != own:
                continue
            if other.endswith("_internal.h"):
                found = f"includes \"{target}\" (its line {number})"
                break
            deeper = inside_of(other)
            if deeper:
                found = f"includes \"{target}\" (its line {number}), which {deeper}"
                break
        if found is None:
            namespace = internal_namespace(path)
            if namespace:
                found = f"declares namespace {namespace[1]} (its line {namespace[0]})"
        insides[named] = found
        return found

    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            own = layer_of(rel, layers)
            if own is None:
                problems.append(f"{rel}: lies in no layer of layers.txt")
                continue
            folder_rel = os.path.dirname(rel).replace("\\", "/")
            if own == platform and rooms and folder_rel not in rooms:
                problems.append(f"{rel}: lies in no room of the platform in layers.txt")
            for number, quote, target in includes_of(read_code(path)):
                named, other = named_by(folder, quote, target)
                if named is None:
                    continue
                if STEPS.search(target):
                    problems.append(f"{rel}:{number}: \"{target}\" steps through a folder's "
                                    f"\".\" or \"..\": name the file by its path below src/ "
                                    f"(\"{named}\")")
                elif other is None:
                    problems.append(f"{rel}:{number}: \"{target}\" lies in no layer")
                elif rank[other] > rank[own]:
                    problems.append(f"{rel}:{number}: \"{target}\" runs upward, from layer "
                                    f"{own} to layer {other}")
                elif other == platform and rooms and target != named:
                    problems.append(f"{rel}:{number}: \"{target}\" does not name its room "
                                    f"(\"{named}\")")
                elif (named.endswith("_internal.h") and
                      os.path.dirname(named).replace("\\", "/") != folder_rel):
                    room = os.path.dirname(named).replace("\\", "/")
                    problems.append(f"{rel}:{number}: \"{target}\" belongs inside room "
                                    f"{room}, not {folder_rel}")
                elif other == platform and rooms:
                    room = os.path.dirname(named).replace("\\", "/")
                    if room == folder_rel:
                        continue
                    if (own == platform and room in room_rank and folder_rel in room_rank and
                            room_rank[room] > room_rank[folder_rel]):
                        problems.append(f"{rel}:{number}: \"{target}\" runs upward, from "
                                        f"room {folder_rel} to room {room}")
                        continue
                    inside = inside_of(named)
                    if inside:
                        problems.append(f"{rel}:{number}: \"{target}\" {inside}, yet "
                                        f"{folder_rel} includes it from outside room {room}")
    return problems


def write_tree(src, files):
    """Writes each of `files` (a path below src: its text) into the scratch tree."""
    for name, text in files.items():
        os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(src, name), "w") as out:
            out.write(text)


def tell_difference(expected, found):
    """Says which report lines a self-test expected and did not get, and which it got unasked."""
    missing = [line for line in expected if line not in found]
    extra = [line for line in found if line not in expected]
    print(f"self-test: {len(expected)} lines expected, {len(found)} reported")
    if missing:
        print("expected, not reported:", *missing, sep="\n  ")
    if extra:
        print("reported, not expected:", *extra, sep="\n  ")


def self_test():
    """An upward include in a scratch tree is reported with its file, line and both layers."""
    with tempfile.TemporaryDirectory() as src:
        with open(os.path.join(src, "layers.txt"), "w") as table:
            table.write("# bottom first\nlow   the lower layer\nhigh  the upper layer\n")
        os.makedirs(os.path.join(src, "low"))
        os.makedirs(os.path.join(src, "high"))
        with open(os.path.join(src, "high", "top.h"), "w") as top:
            top.write('#pragma once\n#include "low/base.h"\n')
        with open(os.path.join(src, "low", "base.h"), "w") as base:
            base.write('#pragma once\n#include "base_parts.h"\n')
        with open(os.path.join(src, "low", "base_parts.h"), "w") as parts:
            parts.write('#pragma once\n')
        clean = check(src)
        if clean:
            print("self-test: a tree that keeps its layers was reported:", *clean, sep="\n  ")
            return 1
        with open(os.path.join(src, "low", "base.h"), "a") as base:
            base.write('#include "high/top.h"\n')
        found = check(src)
        expected = 'low/base.h:3: "high/top.h" runs upward, from layer low to layer high'
        if found != [expected]:
            tell_difference([expected], found)
            return 1
    # The platform's rooms: a file outside them, an include that does not name its room, and a
    # room's inside (its *_internal.h) included from another room or from a layer above; the
    # room's own files include it.
    with tempfile.TemporaryDirectory() as src:
        with open(os.path.join(src, "layers.txt"), "w") as table:
            table.write("platform  the floor\ngame      the rules\n"
                        "room platform/sound\nroom platform/video/window\n"
                        "room platform/process\n")
        files = {
            "platform/sound/sound.h": '#pragma once\n',
            "platform/sound/sound_internal.h": '#pragma once\n#include "platform/sound/sound.h"\n',
            "platform/sound/sound.cpp": '#include "platform/sound/sound.h"\n'
                                        '#include "platform/sound/sound_internal.h"\n',
            "platform/video/window/window.cpp": '#include "platform/sound/sound.h"\n',
            "game/rules.cpp": '#include "platform/sound/sound.h"\n',
        }
        write_tree(src, files)
        clean = check(src)
        if clean:
            print("self-test: rooms that are kept were reported:", *clean, sep="\n  ")
            return 1
        more = {
            "platform/loose.cpp": '#include "platform/sound/sound.h"\n',
            "platform/sound/sound_mixer.cpp": '#include "sound_internal.h"\n',
            "platform/video/window/screen.cpp": '#include "platform/video/window/screen.h"\n'
                                                '#include "platform/sound/sound_internal.h"\n',
            "platform/video/window/screen.h": '#pragma once\n',
            "game/more.cpp": '#include "platform/sound/sound_internal.h"\n',
        }
        write_tree(src, more)
        found = sorted(check(src))
        expected = sorted([
            'game/more.cpp:1: "platform/sound/sound_internal.h" belongs inside room '
            'platform/sound, not game',
            "platform/loose.cpp: lies in no room of the platform in layers.txt",
            'platform/sound/sound_mixer.cpp:1: "sound_internal.h" does not name its room '
            '("platform/sound/sound_internal.h")',
            'platform/video/window/screen.cpp:2: "platform/sound/sound_internal.h" belongs inside '
            'room platform/sound, not platform/video/window',
        ])
        if found != expected:
            tell_difference(expected, found)
            return 1
    # The rooms' order: a room includes the rooms listed above it, never one below; and a header
    # another room includes declares no "internal" namespace, while one its own room alone
    # includes may.
    with tempfile.TemporaryDirectory() as src:
        with open(os.path.join(src, "layers.txt"), "w") as table:
            table.write("platform  the floor\ngame      the rules\n"
                        "room platform/clock\nroom platform/video/window\n")
        files = {
            "platform/clock/clock.h": '#pragma once\nnamespace clock_reading {\n}\n',
            "platform/clock/clock_parts.h": '#pragma once\nnamespace clock_internal {\n}\n',
            "platform/clock/clock.cpp": '#include "platform/clock/clock.h"\n'
                                        '#include "platform/clock/clock_parts.h"\n',
            "platform/video/window/screen.h": '#pragma once\n',
            "platform/video/window/screen.cpp": '#include "platform/video/window/screen.h"\n'
                                                '#include "platform/clock/clock.h"\n',
            "game/rules.cpp": '#include "platform/clock/clock.h"\n',
        }
        write_tree(src, files)
        clean = check(src)
        if clean:
            print("self-test: rooms in their order were reported:", *clean, sep="\n  ")
            return 1
        more = {
            "platform/clock/clock.cpp": '#include "platform/clock/clock.h"\n'
                                        '#include "platform/clock/clock_parts.h"\n'
                                        '#include "platform/video/window/screen.h"\n',
            "platform/video/window/screen.cpp": '#include "platform/video/window/screen.h"\n'
                                                '#include "platform/clock/clock.h"\n'
                                                '#include "platform/clock/clock_parts.h"\n',
            "game/rules.cpp": '#include "platform/clock/clock.h"\n'
                              '#include "platform/clock/clock_parts.h"\n',
        }
        write_tree(src, more)
        found = sorted(check(src))
        expected = sorted([
            'platform/clock/clock.cpp:3: "platform/video/window/screen.h" runs upward, from room '
            'platform/clock to room platform/video/window',
            'platform/video/window/screen.cpp:3: "platform/clock/clock_parts.h" declares namespace '
            'clock_internal (its line 2), yet platform/video/window includes it from outside room '
            'platform/clock',
            'game/rules.cpp:2: "platform/clock/clock_parts.h" declares namespace clock_internal '
            '(its line 2), yet game includes it from outside room platform/clock',
        ])
        if found != expected:
            tell_difference(expected, found)
            return 1
    # Every spelling the compiler takes: a tree that keeps the rules whatever the spelling, then
    # one broken copy of it for each spelling of a fault.
    kept = {
        "layers.txt": "platform  the floor\ngame      the rules\n"
                      "room platform/clock\nroom platform/sound\n",
        "platform/clock/clock.h": '#pragma once\n#include <vector>\n'
                                  '#include "platform/clock/clock_parts.inl"\n'
                                  'namespace clock_reading\n{\n}\n',
        "platform/clock/clock_parts.inl": '#include <cstdint>\n',
        "platform/clock/clock_internal.h": '#pragma once\n#include "platform/clock/clock.h"\n'
                                           'namespace clock_internal\n{\n}\n',
        "platform/clock/clock.cpp": '#include <platform/clock/clock.h>\n'
                                    '#include "platform/clock/clock_internal.h"\n'
                                    '// #include "game/rules.h"\n/*\n#include "game/rules.h"\n*/\n'
                                    'const char* kNote = "/* #include \\"game/rules.h\\"";\n',
        "platform/sound/sound.h": '#pragma once\n#include "platform/clock/clock.h"\n'
                                  '// The mixer\'s inside: sound_internal.h.\n',
        "platform/sound/sound_internal.h": '#pragma once\n#include "platform/sound/sound.h"\n'
                                           'namespace a::sound_internal {\n}\n',
        "platform/sound/sound.cpp": '#include "platform/sound/sound_internal.h"\n',
        "game/rules.h": '#pragma once\n#include <platform/sound/sound.h>\n',
        "game/rules.cpp": '#include "game/rules.h"\n#include "rules.h"\n',
    }
    broken = [
        ({"platform/clock/clock.cpp": '#include <game/rules.h>\n'},
         ['platform/clock/clock.cpp:1: "game/rules.h" runs upward, from layer platform to '
          'layer game']),
        ({"platform/clock/clock.cpp": '  #  include"game/rules.h"\n'},
         ['platform/clock/clock.cpp:1: "game/rules.h" runs upward, from layer platform to '
          'layer game']),
        ({"platform/clock/clock_parts.inl": '#include <cstdint>\n#include "game/rules.h"\n'},
         ['platform/clock/clock_parts.inl:2: "game/rules.h" runs upward, from layer platform '
          'to layer game']),
        ({"platform/clock/clock.cpp": '#include <platform/sound/sound.h>\n'},
         ['platform/clock/clock.cpp:1: "platform/sound/sound.h" runs upward, from room '
          'platform/clock to room platform/sound']),
        ({"platform/sound/sound.cpp": '#include <platform/clock/clock_internal.h>\n'},
         ['platform/sound/sound.cpp:1: "platform/clock/clock_internal.h" belongs inside room '
          'platform/clock, not platform/sound']),
        ({"platform/clock/clock.h": '#pragma once\nnamespace clock_internal\n{\n}\n'},
         ['platform/sound/sound.h:2: "platform/clock/clock.h" declares namespace clock_internal '
          '(its line 2), yet platform/sound includes it from outside room platform/clock']),
        ({"platform/sound/sound.h": '#pragma once\nnamespace mirethorn::platform_internal {\n}\n'},
         ['game/rules.h:2: "platform/sound/sound.h" declares namespace platform_internal (its '
          'line 2), yet game includes it from outside room platform/sound']),
        ({"platform/clock/clock_parts.inl": 'namespace clock_internal {\n}\n'},
         ['platform/sound/sound.h:2: "platform/clock/clock.h" includes '
          '"platform/clock/clock_parts.inl" (its line 3), which declares namespace clock_internal '
          '(its line 1), yet platform/sound includes it from outside room platform/clock']),
        ({"platform/sound/sound.cpp": '#include "platform/sound/../clock/clock_internal.h"\n'},
         ['platform/sound/sound.cpp:1: "platform/sound/../clock/clock_internal.h" steps through '
          'a folder\'s "." or "..": name the file by its path below src/ '
          '("platform/clock/clock_internal.h")']),
        ({"game/rules.cpp": '#include "./rules.h"\n#include "../platform/clock/clock.h"\n'},
         ['game/rules.cpp:1: "./rules.h" steps through a folder\'s "." or "..": name the file '
          'by its path below src/ ("game/rules.h")',
          'game/rules.cpp:2: "../platform/clock/clock.h" steps through a folder\'s "." or "..": '
          'name the file by its path below src/ ("platform/clock/clock.h")']),
        ({"platform/sound/sound.h": '#pragma once\n#include "platform/sound/sound_internal.h"\n'},
         ['game/rules.h:2: "platform/sound/sound.h" includes "platform/sound/sound_internal.h" '
          '(its line 2), yet game includes it from outside room platform/sound']),
    ]
    with tempfile.TemporaryDirectory() as scratch:
        for number, (change, expected) in enumerate([({}, [])] + broken):
            src = os.path.join(scratch, str(number))
            write_tree(src, {**kept, **change})
            found = sorted(check(src))
            if found != sorted(expected):
                print("self-test: a tree with", *(change or ["nothing broken"]), sep="\n  ")
                tell_difference(sorted(expected), found)
                return 1
    print("self-test: the upward include, the rooms' faults, another room's inside, a room "
          "including a room above it, an internal namespace or inside header in a seam, each "
          "however written, were reported")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--src", default=os.path.join(here, "..", "..", "src"))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check(os.path.normpath(args.src))
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} includes break the layers of src/layers.txt")
        return 1
    print("every include keeps to the layers of src/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
