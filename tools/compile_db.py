#!/usr/bin/env python3
"""Writes a compile database with one entry per real source file.

The batched build compiles batch files (<build>/<folder>/batch/*.cc), each
including several sources, so CMake's compile_commands.json names the batch
files, not the sources an editor or a linter opens. This script replaces each
batch entry by one entry per source the batch includes, with the batch's
command; entries of sources compiled on their own are kept.

usage: compile_db.py SOURCE_DIR BUILD_DIR OUT
  reads BUILD_DIR/compile_commands.json and writes OUT (clangd finds it
  through the checkout's .clangd; clang-tidy takes -p with OUT's folder).
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^#include "([^"]+)"')


def batch_sources(batch: str, roots: list[str]) -> list[str]:
    """The absolute paths of the sources a batch file includes."""
    out = []
    with open(batch) as f:
        for line in f:
            m = INCLUDE.match(line)
            if not m:
                continue
            # The last root is the generated folder, whose files may not be
            # written yet when this runs.
            found = [os.path.join(r, m.group(1)) for r in roots[:-1] if os.path.exists(os.path.join(r, m.group(1)))]
            out.append(found[0] if found else os.path.join(roots[-1], m.group(1)))
    return out


def is_batch(path: str) -> bool:
    return os.path.basename(os.path.dirname(path)) == "batch"


def expand(entries: list[dict], source_dir: str, build_dir: str) -> list[dict]:
    roots = [os.path.join(source_dir, "src"), os.path.join(source_dir, "tests"),
             os.path.join(build_dir, "generated")]
    out = []
    for entry in entries:
        batch = os.path.join(entry["directory"], entry["file"])
        if not is_batch(batch) or not os.path.exists(batch):
            out.append(entry)
            continue
        for source in batch_sources(batch, roots):
            one = dict(entry, file=source)
            if "command" in one:
                one["command"] = one["command"].replace(entry["file"], source)
            if "arguments" in one:
                one["arguments"] = [source if a == entry["file"] else a for a in one["arguments"]]
            out.append(one)
    return out


def main() -> int:
    source_dir, build_dir, out = (os.path.abspath(a) for a in sys.argv[1:4])
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    text = json.dumps(expand(entries, source_dir, build_dir), indent=1) + "\n"
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
