#!/usr/bin/env python3
"""Fails when two source files of one folder define a file-local function of
the same name.

Every folder is one target, and the batched build compiles up to eight of its
files as one translation unit. Two file-local functions of one name then
become overloads of each other: a clash of equal signatures fails to compile,
but with different parameter types a call can silently reach the other
file's function. File-local means inside an unnamed namespace or `static`,
at namespace scope (column 0 in this code's layout).

usage: file_local_names.py ROOT   (prints each clash; exit 1 when any)
"""
import collections
import os
import re
import sys

DEFINITION = re.compile(
    r"^(?:static\s+|inline\s+|constexpr\s+|template\s*<[^>]*>\s*)*"
    r"[A-Za-z_][\w:<>,\s\*&\[\]]*?[\s\*&](\w+)\s*\(")
SKIP = ("using", "struct", "class", "enum", "const", "TEST", "INSTANTIATE", "TYPED_TEST",
        "REGISTER", "return", "namespace")
# GoogleTest's printer hook: each test file overloads it for its own case type
# on purpose, and the type picks the overload.
OVERLOADED_ON_PURPOSE = {"PrintTo"}


def file_local_functions(path: str) -> set[str]:
    names = set()
    unnamed = 0
    with open(path, errors="ignore") as f:
        for line in f:
            if re.match(r"^namespace\s*\{", line):
                unnamed += 1
                continue
            if unnamed and re.match(r"^\}\s*//\s*namespace\s*$", line):
                unnamed -= 1
                continue
            if not (unnamed or line.startswith("static ")):
                continue
            if not line.strip() or line[0] in " \t#/{}" or line.startswith(SKIP):
                continue
            m = DEFINITION.match(line)
            if m and m.group(1) != "operator" and m.group(1) not in OVERLOADED_ON_PURPOSE:
                names.add(m.group(1))
    return names


def clashes(root: str) -> list[str]:
    out = []
    for base in ("src", "tests"):
        for folder, _, files in sorted(os.walk(os.path.join(root, base))):
            by_name = collections.defaultdict(list)
            for name in sorted(f for f in files if f.endswith(".cc")):
                for fn in file_local_functions(os.path.join(folder, name)):
                    by_name[fn].append(name)
            for fn, where in sorted(by_name.items()):
                if len(where) > 1:
                    out.append(f"{os.path.relpath(folder, root)}: {fn} in {', '.join(where)}")
    return out


def main() -> int:
    found = clashes(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print("file-local functions of one name in one folder: give each its own name, "
              "or share one through a header", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
