#!/usr/bin/env python3
"""Checks the include arrows between the folders of src/ against the layer
table, and that no #include of src/ or tests/ climbs with "../".

The layers, lowest first; a folder includes only the folders its row names
(and itself):

  platform -> rt -> generic -> v016 | v1 (never each other)
                    generic -> model -> state, mapping
  v016 + model -> adapter_v016 -> source_v016, target_v016
  v1 + model   -> adapter_v1   -> source_v1, target_v1
  model + state + mapping -> migrate/orchestrator (no adapter, no version)
  everything -> the rest of migrate/ (commands/, cli/, ...)

A file belongs to the longest folder of the table its path below src/ starts
with (src/migrate/orchestrator/verify/x.cc to migrate/orchestrator); an
include names a folder the same way, by its path below src/. Includes of
headers outside src/ (the standard library, other libraries, generated
headers, a file beside the includer: their first folder is none of src/ or
of the table) are not checked. A file in a folder of
src/ the table does not know is an error: place the folder in the table.

The allowed list (one entry a line, "#" starts a comment) names arrows still
waiting to be removed: `FILE INCLUDE` skips that one include of the file,
`FILE` alone every include of the file. An entry that matches nothing is
reported (not an error), so it can be dropped.

Usage: layers.py SOURCE_DIR [ALLOWED_LIST]
Exits 1 and names every offending file, line and include when one is found.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cc", ".cpp", ".inc"}
# The trees whose includes must not climb with "../".
NO_PARENT_TREES = ("src", "tests")

BELOW_MODEL = ("platform", "rt", "generic")
EVERYTHING = "*"
# Folder below src/ -> the folders its files may include besides their own.
LAYERS = {
    "platform": (),
    "rt": ("platform",),
    "generic": ("platform", "rt"),
    "v016": ("platform", "rt", "generic"),
    "v1": ("platform", "rt", "generic"),
    "model": BELOW_MODEL,
    "state": BELOW_MODEL + ("model",),
    "mapping": BELOW_MODEL + ("model",),
    "adapter_v016": BELOW_MODEL + ("v016", "model"),
    "adapter_v1": BELOW_MODEL + ("v1", "model"),
    "source_v016": BELOW_MODEL + ("v016", "model", "adapter_v016"),
    "target_v016": BELOW_MODEL + ("v016", "model", "adapter_v016"),
    "source_v1": BELOW_MODEL + ("v1", "model", "adapter_v1"),
    "target_v1": BELOW_MODEL + ("v1", "model", "adapter_v1"),
    # Writes a sample version 0.16 store for the main job and the tests.
    "sample_store": BELOW_MODEL + ("v016", "model", "adapter_v016", "source_v016", "target_v016"),
    # Works over the model only. `migrate` is the rest of migrate/: the
    # settings conversion the orchestrator is built with; never cli/ or
    # commands/.
    "migrate/orchestrator": BELOW_MODEL + ("model", "state", "mapping", "migrate"),
    # The commands wire the adapters; start-up, the command line and the
    # commands are one library and include each other.
    "migrate/commands": EVERYTHING,
    "migrate/cli": EVERYTHING,
    "migrate": EVERYTHING,
}


def folder_of(path, layers):
    """The longest folder of `layers` that `path` (below src/) lies in."""
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def read_allowed(path):
    allowed = set()
    if path is None:
        return allowed
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        entry = " ".join(line.split("#", 1)[0].split())
        if entry:
            allowed.add(entry)
    return allowed


def source_files(base):
    for path in sorted(base.rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            yield path


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), start=1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def find_offences(source_dir, allowed, layers=LAYERS):
    """Returns (offences, used): offences as (path, line number, include,
    reason); used, the allowed entries that matched."""
    root = pathlib.Path(source_dir)
    src = root / "src"
    # An include names a header of src/ when it starts with a folder of the
    # table or of src/.
    tops = {folder.split("/")[0] for folder in layers}
    if src.is_dir():
        tops |= {p.name for p in src.iterdir() if p.is_dir()}
    offences = []
    used = set()
    unknown = set()
    for tree in NO_PARENT_TREES:
        if not (root / tree).is_dir():
            continue
        for path in source_files(root / tree):
            rel = path.relative_to(root).as_posix()
            below = path.relative_to(root / tree).as_posix()
            own = folder_of(below, layers) if tree == "src" else None
            if tree == "src" and own is None and below.split("/")[0] not in unknown:
                unknown.add(below.split("/")[0])
                offences.append((rel, 0, None, "its folder is not in the layer table"))
            for number, include in includes(path):
                if "../" in include:
                    offences.append((rel, number, include, 'climbs with "../"; name the header from its root'))
                    continue
                if own is None or include.split("/")[0] not in tops:
                    continue
                target = folder_of(include, layers)
                if target == own or layers[own] == EVERYTHING or target in layers[own]:
                    continue
                for entry in (f"{rel} {include}", rel):
                    if entry in allowed:
                        used.add(entry)
                        break
                else:
                    offences.append((rel, number, include, f"{own} may not include {target or include.split('/')[0]}"))
    return offences, used


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    allowed = read_allowed(argv[2] if len(argv) == 3 else None)
    offences, used = find_offences(argv[1], allowed)
    for entry in sorted(allowed - used):
        print(f"note: {entry} is allowed but no longer needed; drop it from the list")
    if offences:
        print("includes against the layer table (see the top of tests/layout/layers.py):")
        for rel, number, include, reason in offences:
            if include is None:
                print(f"{rel}: {reason}")
            else:
                print(f"{rel}:{number}: #include \"{include}\": {reason}")
        return 1
    print("every include follows the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
