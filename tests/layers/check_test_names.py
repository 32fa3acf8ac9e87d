#!/usr/bin/env python3
"""The rule for finding a test holds for every test file of tests/.

  check_test_names.py [--tests DIR] [--src DIR] [--readme FILE]
  check_test_names.py --self-test

The rule (README.md, "Running one test"):

- A test file is a `*_test.cpp` and holds the tests of one suite; every file that holds tests is
  one. Its name is the suite's, each capital letter after the first written as `_` and the
  letter in lower case: suite `BoardClearing` in `board_clearing_test.cpp`, `TList` in
  `t_list_test.cpp`. A suite's name is letters and digits, starting with a capital.
- A parameterised suite (TEST_P) is the suite of its file too: its instantiations
  (INSTANTIATE_TEST_SUITE_P) name that suite, each under a prefix of its own (CTest's name
  `Prefix/Suite.Case/Value`); the prefix is not a suite.
- A suite is in one file only, across all of tests/.
- A file's tests are read as the compiler reads them: with the files of tests/ it includes and
  the macros of the tests' own expanded, so that a test written with GTEST_TEST, made by a macro
  or put in a header counts in each test file that has it.
- A folder of tests/ that holds test files is named after the source folder it tests, its path
  below src/ with a `_` for each `/` (`src/platform/numbers/` in `tests/platform_numbers/`), or
  is one of the folders README.md lists as following no one source folder (under Layout); and
  each folder of src/ that holds sources has its test folder, or the README's item on tests/
  names it (`src/PATH/`) as tested in the folders of its users.

Prints each file that breaks the rule with the rule it breaks, and ends with status 1 if any.
"""
import argparse
import functools
import os
import re
import sys
import tempfile

# A test as GoogleTest's macros write it (the first argument its suite), wherever it stands: at
# the start of a line, or within the expansion of a macro of the tests' own.
TEST_MACRO = re.compile(
    r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|GTEST_TEST)\s*\(\s*(\w+)\s*,")
INSTANTIATION = re.compile(
    r"\b(?:INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)\s*\(\s*(\w*)\s*,\s*(\w+)")
SUITE_NAME = re.compile(r"^[A-Z][A-Za-z0-9]*$")
# The README's list of the folders of tests/ that follow no one source folder starts with this.
NON_SOURCE_MARK = "The folders that follow no one source folder:"


def file_name_of(suite):
    """The test file's name for a suite: BoardClearing -> board_clearing_test.cpp."""
    return re.sub(r"(?<!^)([A-Z])", r"_\1", suite).lower() + "_test.cpp"


def non_source_folders(readme):
    """The folders of tests/ the README lists under Layout as following no one source folder."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    # The mark may be wrapped over lines.
    mark = re.search(r"\s+".join(map(re.escape, NON_SOURCE_MARK.split())), text)
    if not mark:
        return None
    folders = set()
    for line in text[mark.end():].splitlines()[1:]:
        # The list's items are indented below the bullet that holds the mark.
        if line and not line.startswith("  "):
            break
        folders.update(re.findall(r"`tests/(\w+)`", line))
    return folders


def folders_tested_elsewhere(readme):
    """The folders of src/ the README's item on tests/ (under Layout) names, as `src/PATH/`: those
    whose files are tested in the folders of their users."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    item = re.search(r"^- `tests/`.*?(?=^\S|\Z)", text, re.M | re.S)
    return set(re.findall(r"`src/([\w/]+?)/?`", item.group(0))) if item else set()


def folders_with_sources(src):
    """Each folder below src/ that holds a source file itself, as its path below src/."""
    folders = set()
    for folder, _, files in os.walk(src):
        if any(name.endswith((".c", ".cc", ".cpp", ".h", ".hpp", ".inl")) for name in files):
            folders.add(os.path.relpath(folder, src).replace(os.sep, "/"))
    folders.discard(".")
    return folders


def source_folders(src):
    """Each folder below src/ by the name of its test folder: platform/video/window ->
    platform_video_window."""
    names = set()
    for folder, _, _ in os.walk(src):
        relative = os.path.relpath(folder, src)
        if relative != ".":
            names.add(relative.replace(os.sep, "_"))
    return names


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*["<]([^">\n]+)[">]', re.M)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(?:\(([^)]*)\))?(.*)$", re.M)
DIRECTIVE = re.compile(r"^[ \t]*#[^\n]*$", re.M)


@functools.lru_cache(maxsize=None)
def read_source(path):
    """A file's text without its comments, its lines continued joined, and what it includes;
    None when it is no file."""
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read().replace("\\\n", " "))
    return text, INCLUDE.findall(text)


def compiled_text(path, tests, seen=None):
    """The text the compiler reads for a file of tests/, comments left out: the file with every
    file of tests/ it includes (quoted or in angle brackets, from its folder or from tests/), once
    each, and the names of the included files."""
    seen = set() if seen is None else seen
    seen.add(os.path.realpath(path))
    text, targets = read_source(path)
    parts, included = [text], []
    for target in targets:
        for base in (os.path.dirname(path), tests):
            candidate = os.path.normpath(os.path.join(base, target))
            if read_source(candidate) is not None:
                if os.path.realpath(candidate) not in seen:
                    more, deeper = compiled_text(candidate, tests, seen)
                    parts.append(more)
                    included += [os.path.relpath(candidate, tests)] + deeper
                break
    return "\n".join(parts), included


def arguments_at(text, start):
    """The arguments of a call whose "(" is at `start`, split at its top-level commas, and the
    offset after its ")"; None when it does not close."""
    depth, args, begin = 0, [], start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i].strip())
                return args, i + 1
        elif c == "," and depth == 1:
            args.append(text[begin:i].strip())
            begin = i + 1
    return None


def expanded(text):
    """The code of `text` with its own macros expanded, as the preprocessor would: the tests'
    macros that write tests or name suites."""
    macros = {}
    for name, params, body in DEFINE.findall(text):
        macros[name] = ([p.strip() for p in params.split(",")] if params != "" else None, body)
    # A function-like macro with no parameters, "NAME()", is told by its empty parentheses.
    for match in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(\s*\)", text, re.M):
        macros[match.group(1)] = ([], macros[match.group(1)][1])
    code = DIRECTIVE.sub("", text)
    if not macros:
        return code
    word = re.compile(r"\b(%s)\b" % "|".join(map(re.escape, macros)))
    for _ in range(16):
        out, at, changed = [], 0, False
        for match in word.finditer(code):
            if match.start() < at:
                continue
            params, body = macros[match.group(1)]
            end = match.end()
            if params is not None:
                call = re.compile(r"\s*\(").match(code, end)
                found = arguments_at(code, call.end() - 1) if call else None
                if not found:
                    continue
                args, end = found
                if params == [] and args == [""]:
                    args = []
                values = dict(zip(params, args))
                body = re.sub(r"#\s*(\w+)",
                              lambda m: '"%s"' % values[m.group(1)] if m.group(1) in values
                              else m.group(0), body) if "#" in body.replace("##", "") else body
                body = re.sub(r"\b\w+\b", lambda m: values.get(m.group(0), m.group(0)), body)
                body = re.sub(r"\s*##\s*", "", body)
            out.append(code[at:match.start()])
            out.append(" " + body + " ")
            at, changed = end, True
        out.append(code[at:])
        code = "".join(out)
        if not changed:
            break
    return code


def check(tests, src, readme):
    """Each breach of the rule, as `path: what is wrong` (paths below tests/)."""
    problems = []
    read_source.cache_clear()
    listed = non_source_folders(readme)
    if listed is None:
        return ["%s: the list of the folders of tests/ that follow no source folder is missing "
                "(it starts \"%s\")" % (readme, NON_SOURCE_MARK)]
    sources = source_folders(src)
    suite_files = {}
    folders_with_tests = set()
    for folder, dirs, files in os.walk(tests):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, tests)
            text, included = compiled_text(path, tests)
            code = expanded(text)
            suites = []
            for match in TEST_MACRO.finditer(code):
                if match.group(1) not in suites:
                    suites.append(match.group(1))
            instantiated = [(m.group(1), m.group(2)) for m in INSTANTIATION.finditer(code)]
            if not suites and not instantiated:
                if name.endswith("_test.cpp"):
                    problems.append("%s: a test file holds no test" % relative)
                continue
            folders_with_tests.add(relative.split(os.sep)[0])
            for suite in suites:
                suite_files.setdefault(suite, []).append(relative)
            if len(suites) > 1:
                problems.append("%s: holds %d suites (%s), a test file one" % (
                    relative, len(suites), ", ".join(suites)))
            elif suites:
                suite = suites[0]
                if not SUITE_NAME.match(suite):
                    problems.append("%s: suite %s is not letters and digits after a capital" % (
                        relative, suite))
                elif name != file_name_of(suite):
                    problems.append("%s: holds suite %s, so its name must be %s" % (
                        relative, suite, file_name_of(suite)))
            for prefix, suite in instantiated:
                if suite not in suites:
                    problems.append("%s: instantiates %s/%s, a suite not of this file" % (
                        relative, prefix, suite))
    for suite, paths in sorted(suite_files.items()):
        if len(paths) > 1:
            for path in paths:
                others = [p for p in paths if p != path]
                problems.append("%s: suite %s is also in %s, a suite in one file only" % (
                    path, suite, ", ".join(others)))
    for folder in sorted(folders_with_tests):
        if folder.endswith(".cpp"):
            problems.append("%s: a test file outside the folders of tests/" % folder)
        elif folder not in sources and folder not in listed:
            problems.append("tests/%s/: names no folder of src/ (its path with _ for /) and "
                            "is not listed in the README as following no source folder" % folder)
    elsewhere = folders_tested_elsewhere(readme)
    for folder in sorted(folders_with_sources(src)):
        if folder.replace("/", "_") not in folders_with_tests and folder not in elsewhere:
            problems.append("src/%s/: has no test folder tests/%s/, and the README's item on "
                            "tests/ (under Layout) does not name it as tested elsewhere" % (
                                folder, folder.replace("/", "_")))
    return problems


def tell_difference(expected, found):
    """Says which lines a self-test expected and did not get, and which it got unasked."""
    missing = [line for line in expected if line not in found]
    extra = [line for line in found if line not in expected]
    print("self-test: %d lines expected, %d reported" % (len(expected), len(found)))
    if missing:
        print("expected, not reported:", *missing, sep="\n  ")
    if extra:
        print("reported, not expected:", *extra, sep="\n  ")


def self_test():
    """A tree that keeps the rule passes; each way of breaking it is reported with its file."""
    with tempfile.TemporaryDirectory() as root:
        def write(name, text):
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)

        write("README.md", "x\n  folders\n  " + NON_SOURCE_MARK + "\n  - `tests/content` c;\n"
                           "    `tests/support` s.\n- `tools/` t\n")
        write("src/game/board/board.cpp", "")
        write("src/platform/numbers/n.h", "")
        write("tests/game_board/board_clearing_test.cpp",
              "TEST(BoardClearing, A) {}\n// TEST(Other, Commented) {}\n")
        write("tests/game_board/board_model_test.cpp",
              "TEST_F(BoardModel, A) {}\nTEST_F(BoardModel,\n       B) {}\n")
        write("tests/platform_numbers/t_list_test.cpp",
              "TEST_P(TList, A) {}\nINSTANTIATE_TEST_SUITE_P(Each, TList, x);\n")
        write("tests/content/game_folder_test.cpp", "TEST(GameFolder, A) {}\n")
        write("tests/support/main.cpp", "int main() {}\n")
        tests, src, readme = (os.path.join(root, p) for p in ("tests", "src", "README.md"))
        clean = check(tests, src, readme)
        if clean:
            print("self-test: a tree that keeps the rule was reported:", *clean, sep="\n  ")
            return 1
        # A suite not named by its file, a file of two suites, a suite in two files, a test
        # folder that names no source folder, an instantiation of another file's suite, a test
        # file without tests and tests in a file not named as a test file.
        write("tests/game_board/board_clearing_test.cpp", "TEST(Clearing, A) {}\n")
        write("tests/game_board/board_model_test.cpp",
              "TEST_F(BoardModel, A) {}\nTEST(BoardCells, B) {}\n")
        write("tests/game_spells/placement_test.cpp", "TEST(Placement, A) {}\n")
        write("tests/game_board/placement_test.cpp", "TEST(Placement, B) {}\n")
        write("tests/platform_numbers/t_list_test.cpp",
              "TEST_P(TList, A) {}\nINSTANTIATE_TEST_SUITE_P(Each, Placement, x);\n")
        write("tests/content/empty_test.cpp", "// nothing\n")
        write("tests/support/helpers.cpp", "TEST(Helpers, A) {}\n")
        found = sorted(check(tests, src, readme))
        expected = sorted([
            "game_board/board_clearing_test.cpp: holds suite Clearing, so its name must be "
            "clearing_test.cpp",
            "game_board/board_model_test.cpp: holds 2 suites (BoardModel, BoardCells), a test "
            "file one",
            "game_board/placement_test.cpp: suite Placement is also in "
            "game_spells/placement_test.cpp, a suite in one file only",
            "game_spells/placement_test.cpp: suite Placement is also in "
            "game_board/placement_test.cpp, a suite in one file only",
            "tests/game_spells/: names no folder of src/ (its path with _ for /) and is not "
            "listed in the README as following no source folder",
            "platform_numbers/t_list_test.cpp: instantiates Each/Placement, a suite not of this "
            "file",
            "content/empty_test.cpp: a test file holds no test",
            "support/helpers.cpp: holds suite Helpers, so its name must be helpers_test.cpp",
        ])
        if found != expected:
            tell_difference(expected, found)
            return 1
    # Every spelling that compiles: a tree whose tests are written with GTEST_TEST, made by macros
    # and helped by a header, all keeping the rule; then a broken copy of it for each spelling of
    # a second suite in a file.
    kept = {
        "README.md": "x\n- `tests/` t; `src/game/` is tested with its users.\n  "
                     + NON_SOURCE_MARK + "\n  - `tests/support` s.\n- `tools/` t\n",
        "src/game/board/board.cpp": "",
        "src/game/quest.cpp": "",
        "tests/support/fixtures.h": "#pragma once\n"
                                    "#define CASE_OF(suite, name) TEST(suite, name)\n",
        "tests/game_board/board_helpers.h": "#pragma once\nint Cells();\n",
        "tests/game_board/board_model_test.cpp":
            '#include "game_board/board_helpers.h"\n#include <support/fixtures.h>\n'
            "#define MODEL_CASE(name) \\\n  TEST(BoardModel, name) {}\n"
            "GTEST_TEST(BoardModel, A) {}\nMODEL_CASE(B)\nCASE_OF(BoardModel, C) {}\n",
    }
    model = "game_board/board_model_test.cpp: holds 2 suites (BoardModel, %s), a test file one"
    broken = [
        ({"tests/game_board/board_model_test.cpp": "TEST(BoardModel, A) {}\n"
                                                   "GTEST_TEST(BoardCells, B) {}\n"},
         [model % "BoardCells"]),
        ({"tests/game_board/board_model_test.cpp": "TEST(BoardModel, A) {}\n"
                                                   "#define CELLS_CASE(name) TEST(BoardCells, name)"
                                                   " {}\nCELLS_CASE(B)\n"},
         [model % "BoardCells"]),
        ({"tests/game_board/board_model_test.cpp": '#include "support/fixtures.h"\n'
                                                   "TEST(BoardModel, A) {}\n"
                                                   "CASE_OF(BoardCells, B) {}\n"},
         [model % "BoardCells"]),
        ({"tests/game_board/board_model_test.cpp": "#define SUITE(part) Board##part\n"
                                                   "#define OTHER SUITE(Cells)\n"
                                                   "TEST(BoardModel, A) {}\nTEST(OTHER, B) {}\n"},
         [model % "BoardCells"]),
        ({"tests/game_board/board_helpers.h": "#pragma once\nTEST(BoardCells, B) {}\n"},
         [model % "BoardCells"]),
        ({"src/platform/clock/clock.cpp": ""},
         ["src/platform/clock/: has no test folder tests/platform_clock/, and the README's item "
          "on tests/ (under Layout) does not name it as tested elsewhere"]),
    ]
    if not try_trees(kept, broken, lambda root: check(
            *(os.path.join(root, p) for p in ("tests", "src", "README.md")))):
        return 1
    print("self-test: the rule's every breach is reported with its file, a second suite however "
          "written (with GTEST_TEST, by a macro, in a header) and a folder of sources untested")
    return 0


def arguments(doc, name, default):
    """A check's arguments: --tests, --src, the one named `name` (its default, a path relative to
    the project's top folder, or to this folder's when it starts with ./), and --self-test."""
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.join(here, "..", "..")
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--tests", default=os.path.join(top, "tests"))
    parser.add_argument("--src", default=os.path.join(top, "src"))
    parser.add_argument(name, default=os.path.join(here if default.startswith("./") else top,
                                                   default))
    parser.add_argument("--self-test", action="store_true")
    return parser.parse_args()


def main():
    args = arguments(__doc__, "--readme", "README.md")
    if args.self_test:
        return self_test()
    return report(check(args.tests, args.src, args.readme), "the rule for finding a test",
                  "every test file of %s keeps the rule for finding a test"
                  % os.path.normpath(args.tests))


def try_trees(kept, broken, found_in):
    """A self-test's trial: the tree `kept` as it is, then with each change of `broken` (a file's
    text by its path, and the breaches expected), written to a scratch folder; `found_in(root)`
    the breaches a check finds there. False, once told, when one differs from those expected."""
    with tempfile.TemporaryDirectory() as scratch:
        for number, (change, expected) in enumerate([({}, [])] + broken):
            root = os.path.join(scratch, str(number))
            for name, text in {**kept, **change}.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as out:
                    out.write(text)
            read_source.cache_clear()
            found = sorted(found_in(root))
            if found != sorted(expected):
                print("self-test: a tree with", *(change or ["nothing broken"]), sep="\n  ")
                tell_difference(sorted(expected), found)
                return False
    return True


def report(problems, rule, kept):
    """A check's end: each of `problems` told, and their count as breaches of `rule` (status 1);
    or, with none, the line `kept` (status 0)."""
    for problem in problems:
        print(problem)
    if problems:
        print("%d breaches of %s (README.md, \"Running one test\")" % (len(problems), rule))
        return 1
    print(kept)
    return 0


if __name__ == "__main__":
    sys.exit(main())
