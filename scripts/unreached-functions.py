#!/usr/bin/env python3
"""Lists the functions of lib/ that the program itself never calls.

What it counts: every distinct name that universal-ctags finds declared or defined as a function in lib/
(constructors, destructors, operators and names only ever declared as overrides left out). A name counts as
called by the program when its identifier occurs in lib/ and src/ (comments, strings and #include lines
stripped) more often than lib/ and src/ declare and define it; calls, address-takings (&Class::Name) and
mentions in macros all count. A name the program does not call falls in one of three lists:
  named nowhere         no test, benchmark or fuzz target names it either
  called only by tests  tests/ names it more often than tests/ declares it (a fake's override is no call)
  only bench or fuzz    only a benchmark or a fuzz target names it
The count is by name, not by class: a member no one calls hides behind a namesake of another class that is
called, and overloads count as one. So the lists are a floor: whatever they name is unreached for certain.

Usage: scripts/unreached-functions.py [--list nowhere|tests|bench|all] [--lib NAME]
  With no --list it prints the counts only, in total and by library. Needs python3 and universal-ctags.
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
PROGRAM_DIRS = ("lib", "src")
TEST_DIRS = ("tests",)
EXTRA_DIRS = ("bench", "fuzz")

# Comments, string and character literals (raw strings first), and #include lines: what they hold is no call.
STRIP = re.compile(
    r'R"([^(\s]{0,16})\((?:.|\n)*?\)\1"'
    r"|//[^\n]*"
    r"|/\*(?:.|\n)*?\*/"
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'"
    r"|^[ \t]*#[ \t]*include[^\n]*",
    re.MULTILINE,
)
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def source_files(dirs):
    for top in dirs:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def count_identifiers(dirs):
    counts = collections.Counter()
    for path in source_files(dirs):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = STRIP.sub(" ", f.read())
        counts.update(IDENTIFIER.findall(text))
    return counts


def tag_entries(dirs):
    """Yields (name, path, line, scope, is_override) for each function declaration and definition."""
    present = [d for d in dirs if os.path.isdir(os.path.join(ROOT, d))]
    if not present:
        return
    command = [
        "ctags", "-R", "--languages=C++", "--langmap=C++:+.h.inl", "--kinds-C++=fp",
        "--fields=+nKZ", "--fields-C++=+{properties}", "--extras=-F", "--output-format=u-ctags",
        "--sort=no", "-f", "-",
    ] + present
    out = subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout
    for row in out.splitlines():
        if row.startswith("!_"):
            continue
        name, path, rest = row.split("\t", 2)
        fields = dict(f.split(":", 1) for f in rest.split("\t")[1:] if ":" in f)
        scope = fields.get("scope", "").split(":", 1)[-1]
        is_override = "override" in fields.get("properties", "") or "final" in fields.get("properties", "")
        yield name, path, int(fields.get("line", "0")), scope, is_override


def is_special(name, scope):
    last_scope = scope.rsplit("::", 1)[-1]
    return name.startswith("operator") or name.startswith("~") or (last_scope and name == last_scope)


def main():
    parser = argparse.ArgumentParser(description="Lists the functions of lib/ that the program never calls.")
    parser.add_argument("--list", choices=("nowhere", "tests", "bench", "all"), help="print the names in a list")
    parser.add_argument("--lib", help="only the functions of lib/NAME")
    args = parser.parse_args()
    if not shutil.which("ctags"):
        sys.exit("unreached-functions: needs universal-ctags (apt-get install universal-ctags)")

    lib_entries = list(tag_entries(["lib"]))
    declared = {
        "program": collections.Counter(e[0] for e in lib_entries),
        "tests": collections.Counter(e[0] for e in tag_entries(TEST_DIRS)),
        "extra": collections.Counter(e[0] for e in tag_entries(EXTRA_DIRS)),
    }
    declared["program"].update(e[0] for e in tag_entries(["src"]))
    named = {
        "program": count_identifiers(PROGRAM_DIRS),
        "tests": count_identifiers(TEST_DIRS),
        "extra": count_identifiers(EXTRA_DIRS),
    }

    # A definition out of its class body carries no 'override': it is one when its class declares it so.
    overriding = {(name, scope) for name, _, _, scope, is_override in lib_entries if is_override}
    own = {}  # name -> first (path, line) of a declaration that is no override
    for name, path, line, scope, is_override in lib_entries:
        if is_special(name, scope) or is_override or (name, scope) in overriding:
            continue
        own.setdefault(name, (path, line))

    lists = {"nowhere": [], "tests": [], "bench": []}
    for name, (path, line) in own.items():
        library = path.split("/")[1]
        if args.lib and library != args.lib:
            continue
        if named["program"][name] > declared["program"][name]:
            continue
        if named["tests"][name] > declared["tests"][name]:
            kind = "tests"
        elif named["extra"][name] > declared["extra"][name]:
            kind = "bench"
        else:
            kind = "nowhere"
        lists[kind].append((library, path, line, name))

    titles = {"nowhere": "named nowhere", "tests": "called only by tests", "bench": "only bench or fuzz"}
    scope = f"lib/{args.lib}" if args.lib else "lib/"
    print(f"{len(own) if not args.lib else sum(1 for p, _ in own.values() if p.split('/')[1] == args.lib)}"
          f" function names in {scope}; not called by the program:")
    for kind, title in titles.items():
        by_library = collections.Counter(entry[0] for entry in lists[kind])
        detail = ", ".join(f"{lib} {n}" for lib, n in by_library.most_common())
        print(f"  {title}: {len(lists[kind])}" + (f" ({detail})" if detail else ""))
    if args.list:
        for kind, title in titles.items():
            if args.list not in (kind, "all"):
                continue
            print(f"\n{title}:")
            for library, path, line, name in sorted(lists[kind]):
                print(f"  {path}:{line}: {name}")


if __name__ == "__main__":
    main()
