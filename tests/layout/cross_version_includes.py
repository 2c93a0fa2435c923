#!/usr/bin/env python3
"""Checks the include rule between the two server versions.

No file under src/v016/ may include a header of v1/, and no file under
src/v1/ one of v016/: what both versions use lives in src/generic/. Files
named in the allowed list (one path relative to the source tree per line,
"#" starts a comment) are skipped; the list holds the crossings still
waiting to be removed.

Usage: cross_version_includes.py SOURCE_DIR [ALLOWED_LIST]
Exits 1 and names every offending file, line and include when one is found.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# Folder under src/ -> the other version's include prefix it must not use.
RULES = {"v016": "v1/", "v1": "v016/"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cc", ".cpp", ".inc"}


def read_allowed(path):
    allowed = set()
    if path is None:
        return allowed
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        entry = line.split("#", 1)[0].strip()
        if entry:
            allowed.add(entry)
    return allowed


def find_crossings(source_dir, allowed):
    """Returns (offences, used): offences as (path, line number, include)."""
    root = pathlib.Path(source_dir)
    offences = []
    used = set()
    for version, forbidden in RULES.items():
        base = root / "src" / version
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                m = INCLUDE.match(line)
                if not m or not m.group(1).startswith(forbidden):
                    continue
                if rel in allowed:
                    used.add(rel)
                    continue
                offences.append((rel, number, m.group(1)))
    return offences, used


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    allowed = read_allowed(argv[2] if len(argv) == 3 else None)
    offences, used = find_crossings(argv[1], allowed)
    for rel in sorted(allowed - used):
        print(f"note: {rel} is allowed to cross but no longer does; drop it from the list")
    if offences:
        print("files that include the other version's headers (move the shared code to src/generic/):")
        for rel, number, include in offences:
            print(f"{rel}:{number}: #include \"{include}\"")
        return 1
    print("no file includes the other version's headers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
