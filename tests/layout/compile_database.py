#!/usr/bin/env python3
"""Checks the compile database of every real source (tools/compile_db.py)
over a configured batched build: no entry names a batch file, every source a batch
includes has an entry with that batch's command, and the entries of sources
compiled on their own are kept.

usage: compile_database.py ROOT BUILD   (prints each problem; exit 1 when any)
"""
import json
import os
import sys

ROOT, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
sys.path.insert(0, os.path.join(ROOT, "tools"))
import compile_db  # noqa: E402


def problems() -> list[str]:
    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        entries = json.load(f)
    expanded = compile_db.expand(entries, ROOT, BUILD)
    by_file = {}
    for e in expanded:
        by_file.setdefault(e["file"], []).append(e)
    out = [f"batch file listed: {e['file']}" for e in expanded if compile_db.is_batch(e["file"])]
    roots = [os.path.join(ROOT, "src"), os.path.join(ROOT, "tests"), os.path.join(BUILD, "generated")]
    batches = 0
    for entry in entries:
        path = os.path.join(entry["directory"], entry["file"])
        if not compile_db.is_batch(path):
            if path not in by_file:
                out.append(f"source compiled on its own is missing: {path}")
            continue
        batches += 1
        for source in compile_db.batch_sources(path, roots):
            same = [e for e in by_file.get(source, []) if e["command"] == entry["command"].replace(entry["file"], source)]
            if not same:
                out.append(f"{source} (in {os.path.relpath(path, BUILD)}) has no entry with its batch's command")
    if batches == 0:
        out.append("no batch files in the compile database")
    return out


def main() -> int:
    found = problems()
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
