#!/usr/bin/env python3
"""Fails when two source files compiled in one batch define a file-local
function of the same name.

The batched build compiles several files of a target as one translation unit
(the batch files in <build>/<folder>/batch/, see tw_batch in
cmake/Tarnwick.cmake). Two file-local functions of one name then become
overloads of each other: a clash of equal signatures fails to compile, but
with different parameter types a call can silently reach the other file's
function. File-local means inside an unnamed namespace or `static`, at
namespace scope (column 0 in this code's layout). The batches are read from
the build's compile database, so the check sees what really shares a batch.

usage: file_local_names.py ROOT BUILD   (prints each clash; exit 1 when any)
"""
import collections
import json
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


INCLUDE = re.compile(r'^#include "([^"]+)"')


def batches(root: str, build: str) -> list[tuple[str, list[str]]]:
    """Each batch file of the build with the sources it includes (absolute
    paths), from the build's compile_commands.json."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    roots = [os.path.join(root, "src"), os.path.join(root, "tests"), os.path.join(build, "generated")]
    out = []
    for entry in entries:
        batch = os.path.join(entry["directory"], entry["file"])
        if os.path.basename(os.path.dirname(batch)) != "batch":
            continue
        sources = []
        with open(batch) as f:
            for line in f:
                m = INCLUDE.match(line)
                if m:
                    found = [os.path.join(r, m.group(1)) for r in roots if os.path.exists(os.path.join(r, m.group(1)))]
                    if found:
                        sources.append(found[0])
        out.append((batch, sources))
    return sorted(out)


def clashes(root: str, build: str) -> list[str]:
    out = []
    for batch, sources in batches(root, build):
        by_name = collections.defaultdict(list)
        for source in sources:
            for fn in file_local_functions(source):
                by_name[fn].append(os.path.relpath(source, root))
        for fn, where in sorted(by_name.items()):
            if len(where) > 1:
                out.append(f"{os.path.relpath(batch, build)}: {fn} in {', '.join(where)}")
    return out


def main() -> int:
    found = clashes(sys.argv[1], sys.argv[2])
    for line in found:
        print(line)
    if found:
        print("file-local functions of one name in one batch: give each its own name, "
              "or share one through a header", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
