#!/usr/bin/env python3
"""Every global of the game is put back before each test of a process that runs several.

  check_resets.py --src DIR --resets FILE...   (the self-test first, then the tree)
  check_resets.py --self-test

A global is a variable declared `extern` in a file of src/ or a static data member of a class in
a header of src/; one that cannot change (const all the way, constexpr) is left alone, and so is
the C library's `environ`. Each other one must be put back by the test main before each test, in
one of the FILEs (tests/support/test_main.cpp and fresh_game.cpp): assigned, passed to `Fresh`
or `FreshList`, cleared, copied over with `memcpy`, or reset by a call named below (RESET_BY)
that the FILEs make. A global added to the game and left out fails this check, naming its file
and line: a test that changes it would leave it to the next test of its process.

Prints each global not put back, and ends with status 1 if any.
"""
import argparse
import os
import re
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
    """Whether the reset code puts `name` back."""
    if name in RESET_BY:
        return RESET_BY[name] in resets
    qualified = r"(?<![\w.>:])(?:\w+::)*" + re.escape(name)
    return re.search(
        r"\b(?:Fresh|FreshList)\(\s*(?:\w+::)*%s\s*\)|%s\s*=(?!=)|%s\s*\.\s*clear\(\)|"
        r"memcpy\(\s*(?:\w+::)*%s\s*," % (re.escape(name), qualified, qualified,
                                          re.escape(name)),
        resets) is not None


def check(src, reset_files):
    resets = ""
    for path in reset_files:
        with open(path, encoding="utf-8") as f:
            resets += strip_comments_and_strings(f.read()) + "\n"
    problems = []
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


def self_test():
    """A global of each kind left out is named with its file and line; those put back, the
    constants, the functions and a function's own statics are not."""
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
            f.write("void Reset() {\n  n::kept = 0;\n  C::member = 0;\n  // missed = 0;\n"
                    "  if (hook == nullptr) {}\n  drawrec::Stop();\n}\n")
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


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--src")
    parser.add_argument("--resets", nargs="+")
    parser.add_argument("--self-test", action="store_true")
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if not options.src or not options.resets:
        parser.error("--src and --resets are needed")
    # One interpreter's start for both: a check that names nothing would pass any tree.
    if self_test() != 0:
        return 1
    problems = check(options.src, options.resets)
    for problem in problems:
        print(problem)
    if problems:
        print("%d global%s not put back before each test" % (len(problems),
                                                              "" if len(problems) == 1 else "s"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
