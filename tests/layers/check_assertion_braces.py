#!/usr/bin/env python3
"""A GoogleTest assertion that is the whole body of an `if` without an `else` is braced.

  check_assertion_braces.py [--root DIR]...   check the C++ files below each DIR (default: tests/
                                              and tools/ beside this script's folder), after a
                                              self-test over broken copies

The assertion macros (EXPECT_..., ASSERT_...) are an if-else themselves, and gcc warns of the
`else` that could belong to either `if` (-Wdangling-else), however the macro's own blocker is
written; clang, which builds the project, does not. So the project's gcc build is free of
warnings only while every such `if` has braces: this check finds each in the sources, where the
clang build cannot, at the cost of reading them. Each is printed as FILE:LINE, and the check ends
with status 1 if any.
"""
import argparse
import os
import re
import sys
import tempfile

SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inl")
# Comments, and the literals whose words and marks are no code.
LITERAL_OR_COMMENT = re.compile(r'(R"([^ ()\\\t\n]{0,16})\((?:.|\n)*?\)\2")|("(?:\\.|[^"\\\n])*")'
                                r"|('(?:\\.|[^'\\\n])*')|(//[^\n]*)|(/\*(?:.|\n)*?\*/)")
IF = re.compile(r"\bif\s*(?:constexpr\s*)?\(")
ASSERTION = re.compile(r"\s*(?:EXPECT|ASSERT)_\w+\s*\(")
ELSE = re.compile(r"\s*else\b")


def code_of(text):
    """The code of a file: comments and the insides of literals blanked, each line where it was."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return LITERAL_OR_COMMENT.sub(blank, text)


def closing(code, start, opening="(", closer=")"):
    """The offset of the bracket that closes the one at `start`; len(code) when none does."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == opening:
            depth += 1
        elif code[i] == closer:
            depth -= 1
            if depth == 0:
                return i
    return len(code)


def unbraced(code):
    """The line of each `if` whose whole body is an assertion with no `else` after it."""
    lines = []
    for match in IF.finditer(code):
        condition_end = closing(code, match.end() - 1)
        body = ASSERTION.match(code, condition_end + 1)
        if not body:
            continue
        # The assertion's statement ends at the first ";" outside brackets (its message may be
        # streamed after the macro's own parentheses).
        depth, end = 0, len(code)
        for i in range(body.end() - 1, len(code)):
            if code[i] in "([{":
                depth += 1
            elif code[i] in ")]}":
                depth -= 1
            elif code[i] == ";" and depth == 0:
                end = i
                break
        if not ELSE.match(code, end + 1):
            lines.append(code.count("\n", 0, match.start()) + 1)
    return lines


def check(roots):
    problems = []
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    code = code_of(source.read())
                for line in unbraced(code):
                    problems.append("%s:%d: an assertion alone under an if without an else: "
                                    "brace it (gcc's -Wdangling-else)" % (path, line))
    return problems


# (a file's text, the lines of the ifs the check must report)
CASES = [
    ('  if (stops) EXPECT_NE(told.find("x"), npos) << told;\n', [1]),
    ("  if (a)\n    ASSERT_TRUE(b);\n  next();\n", [1]),
    ("  if (f(g(1), 2)) EXPECT_EQ((x), y) << \"a;\" << (z);\n", [1]),
    ("  if (a) { EXPECT_TRUE(b); }\n", []),
    ("  if (a)\n    EXPECT_TRUE(b) << \"one\";\n  else\n    EXPECT_TRUE(c);\n", []),
    ("  // if (a) EXPECT_TRUE(b);\n  const char* s = \"if (a) EXPECT_TRUE(b);\";\n", []),
    ("  for (int i : v) EXPECT_GT(i, 0);\n  if (a) return;\n", []),
]


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for number, (text, lines) in enumerate(CASES):
            path = os.path.join(root, "case_%d_test.cpp" % number)
            with open(path, "w") as out:
                out.write(text)
            found = [int(p.split(":")[1]) for p in check([root]) if p.startswith(path + ":")]
            if found != lines:
                print("self-test: in\n%s\nthe lines %s were reported, not %s" % (text, found, lines))
                return 1
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.join(here, "..", "..")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", action="append")
    args = parser.parse_args()
    if self_test():
        return 1
    roots = args.root or [os.path.join(top, "tests"), os.path.join(top, "tools")]
    problems = check(roots)
    for problem in problems:
        print(problem)
    if problems:
        print("%d assertions alone under an if without an else" % len(problems))
        return 1
    print("every assertion under an if without an else is braced")
    return 0


if __name__ == "__main__":
    sys.exit(main())
