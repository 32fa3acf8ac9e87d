#!/usr/bin/env python3
"""The rule for finding a test leads every source file of src/ to a suite that exists.

  check_suites_of_sources.py [--tests DIR] [--src DIR] [--list FILE]
  check_suites_of_sources.py --self-test

The rule (README.md, "Running one test"): the tests of a source file src/a/b/name.cpp (or .c)
are the suite `Name` (each `_` and the letter after it written as that letter in capital), in
tests/a_b/name_test.cpp, where that file exists; the suites of a source file that has none of
its own name there are listed in tests/layers/suites_of_sources.txt, a line a source file: its
path below src/, then its suites. The check holds it both ways:

- every source file leads to at least one suite that exists: its own, or those of its line;
- every line of the list names a source file that exists, once, and suites that exist.

A suite exists when a test file holds it: tests/*/name_test.cpp for suite Name, as the rule of
test files' names has it (check_test_names.py); the file is read to see that it holds the suite
(with the tests' own includes and macros expanded when its text does not show it plainly).

Prints each source file or line that breaks the rule and why, and ends with status 1 if any.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_test_names  # noqa: E402  (the same reading of test files)

SOURCE_ENDINGS = (".cpp", ".c")
PLAIN_TEST = r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|GTEST_TEST)\s*\(\s*%s\s*,"


def suite_of(stem):
    """The suite a file's name gives: map_core -> MapCore, t_list -> TList."""
    return "".join(part[:1].upper() + part[1:] for part in stem.split("_"))


def test_files(tests):
    """suite: path of each test file below tests/ by the suite its name gives."""
    found = {}
    for folder, dirs, files in os.walk(tests):
        dirs.sort()
        for name in sorted(files):
            if name.endswith("_test.cpp"):
                found.setdefault(suite_of(name[:-len("_test.cpp")]), []).append(
                    os.path.join(folder, name))
    return found


def holds(path, suite, tests):
    """Whether a test file holds tests of the suite."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if re.search(PLAIN_TEST % re.escape(suite), text):
        return True
    code = check_test_names.expanded(check_test_names.compiled_text(path, tests)[0])
    return any(match.group(1) == suite for match in check_test_names.TEST_MACRO.finditer(code))


def read_list(path, shown):
    """(line number, source, [suites]) of each line of the list, and its problems."""
    lines, problems = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) < 2:
                problems.append("%s:%d: %s names no suite" % (shown, number, words[0]))
            lines.append((number, words[0], words[1:]))
    return lines, problems


def check(tests, src, listing):
    """Each breach of the rule, as a line saying where and why."""
    files = test_files(tests)
    known = {}

    def exists(suite):
        if suite not in known:
            known[suite] = any(holds(path, suite, tests) for path in files.get(suite, ()))
        return known[suite]

    shown = os.path.relpath(listing, os.path.dirname(os.path.abspath(tests)))
    lines, problems = read_list(listing, shown)
    listed = {}
    for number, source, suites in lines:
        if source in listed:
            problems.append("%s:%d: %s is listed again (first on line %d)" % (
                shown, number, source, listed[source][0]))
            continue
        listed[source] = (number, suites)
        if not source.endswith(SOURCE_ENDINGS) or not os.path.isfile(os.path.join(src, source)):
            problems.append("%s:%d: src/%s is no source file" % (shown, number, source))
        for suite in suites:
            if not exists(suite):
                problems.append("%s:%d: suite %s (of src/%s) is held by no test file (%s)" % (
                    shown, number, suite, source,
                    "tests/*/%s" % check_test_names.file_name_of(suite)))
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            source = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
            stem = os.path.splitext(name)[0]
            own_file = os.path.join(tests, os.path.dirname(source).replace("/", "_"),
                                    stem + "_test.cpp")
            own = suite_of(stem)
            if os.path.isfile(own_file) and holds(own_file, own, tests):
                continue
            if source in listed and any(exists(suite) for suite in listed[source][1]):
                continue
            problems.append("src/%s: leads to no suite: no suite %s in %s, and %s" % (
                source, own, os.path.relpath(own_file, os.path.dirname(tests)),
                "no line of %s" % os.path.basename(listing) if source not in listed
                else "none of its line's suites exists"))
    return problems


def self_test():
    """A tree that keeps the rule passes; each way of breaking it is reported."""
    kept = {
        "src/game/board/board.cpp": "",
        "src/game/board/board.h": "",
        "src/game/quest.cpp": "",
        "src/platform/numbers/t_list.c": "",
        "tests/game_board/board_test.cpp": "TEST(Board, A) {}\n",
        "tests/game_levels/levels_test.cpp": "TEST_F(Levels,\n  B) {}\n",
        "tests/platform_numbers/t_list_test.cpp": "TEST_P(TList, A) {}\n",
        "tests/support/fixtures.h": "#define CASE_OF(suite, name) TEST(suite, name)\n",
        "tests/game_saved/saved_test.cpp": '#include "support/fixtures.h"\nCASE_OF(Saved, A) {}\n',
        "list.txt": "# comment\ngame/quest.cpp   Levels Saved  # the quest's flow\n",
    }
    broken = [
        # A source with no suite of its own and no line; a line of a suite no file holds, of a
        # source that is not there, and twice; a test file of the right name without the suite.
        ({"src/game/board/cells.cpp": ""},
         ["src/game/board/cells.cpp: leads to no suite: no suite Cells in "
          "tests/game_board/cells_test.cpp, and no line of list.txt"]),
        ({"list.txt": "game/quest.cpp Levels Quests\n"},
         ["list.txt:1: suite Quests (of src/game/quest.cpp) is held by no test file "
          "(tests/*/quests_test.cpp)"]),
        ({"list.txt": "game/quest.cpp Quests\n"},
         ["list.txt:1: suite Quests (of src/game/quest.cpp) is held by no test file "
          "(tests/*/quests_test.cpp)",
          "src/game/quest.cpp: leads to no suite: no suite Quest in "
          "tests/game/quest_test.cpp, and none of its line's suites exists"]),
        ({"list.txt": "game/quest.cpp Levels\ngame/gone.cpp Levels\ngame/quest.cpp Saved\n"
                      "game/board/board.h Board\n"},
         ["list.txt:2: src/game/gone.cpp is no source file",
          "list.txt:3: game/quest.cpp is listed again (first on line 1)",
          "list.txt:4: src/game/board/board.h is no source file"]),
        ({"list.txt": "game/quest.cpp\n"},
         ["list.txt:1: game/quest.cpp names no suite",
          "src/game/quest.cpp: leads to no suite: no suite Quest in "
          "tests/game/quest_test.cpp, and none of its line's suites exists"]),
        ({"tests/game_board/board_test.cpp": "TEST(BoardCells, A) {}\n"},
         ["src/game/board/board.cpp: leads to no suite: no suite Board in "
          "tests/game_board/board_test.cpp, and no line of list.txt"]),
    ]
    if not check_test_names.try_trees(kept, broken, lambda root: check(
            *(os.path.join(root, p) for p in ("tests", "src", "list.txt")))):
        return 1
    print("self-test: a source file that leads to no suite, a listed suite that no file holds, "
          "a listed source that is not there or listed twice, each reported")
    return 0


def main():
    args = check_test_names.arguments(__doc__, "--list", "./suites_of_sources.txt")
    if args.self_test:
        return self_test()
    return check_test_names.report(
        check(args.tests, args.src, args.list), "the rule that leads a source file to its suites",
        "every source file of %s leads to a suite that exists, and every line of %s names a "
        "source file and suites that exist" % (os.path.normpath(args.src),
                                               os.path.normpath(args.list)))


if __name__ == "__main__":
    sys.exit(main())
