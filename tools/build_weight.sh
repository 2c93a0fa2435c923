#!/usr/bin/env bash
# Measures what a cold build costs: the summed compile time of every build
# step and the summed preprocessed lines of every translation unit (each
# compile command of compile_commands.json run with -E), with the heaviest ten
# of each.
#
# Two sums of compile time are given: the CPU time (user + system) of every
# compile, recorded by tools/cpu_time.py as the compiler launcher, and the
# wall time of every step from .ninja_log. Neither depends on -j; the wall
# time grows when other work shares the machine, the CPU time much less, so
# compare trees by CPU time (or by wall time measured one after the other on
# an idle machine).
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/build_weight.sh [-B DIR] [-j N] [-S SRC] [--reuse] [--no-lines] [--top N]

  -B DIR      build directory (default: build-weight in the source tree); it is
              deleted and configured afresh unless --reuse is given
  -j N        parallel build jobs (default: 3)
  -S SRC      source tree to measure (default: the tree holding this script)
  --reuse     do not configure or build: report on DIR's existing .ninja_log
              and compile_commands.json (for a build that was cold)
  --no-lines  skip the preprocessed line count
  --top N     list the N heaviest entries of each kind (default: 10)

The build runs with CCACHE_DISABLE=1 and tools/cpu_time.py of the measured
tree as the only compiler launcher, so every file is compiled (an older tree
without tools/cpu_time.py is measured with this tree's copy). Example, comparing two checkouts one after the other:
  tools/build_weight.sh -S /path/to/old -B /tmp/w-old -j3
  tools/build_weight.sh -B /tmp/w-new -j3
EOF
}

src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir=""
jobs=3
reuse=0
lines=1
top=10
while [[ $# -gt 0 ]]; do
  case "$1" in
    -B) dir="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -S) src="$(cd "$2" && pwd)"; shift 2 ;;
    --reuse) reuse=1; shift ;;
    --no-lines) lines=0; shift ;;
    --top) top="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "build_weight: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ -n "$dir" ]] || dir="$src/build-weight"

if [[ $reuse -eq 0 ]]; then
  case "$(cd "$(dirname "$dir")" 2>/dev/null && pwd)/$(basename "$dir")" in
    "$src"|"$src/src"|"$src/tests"|/) echo "build_weight: refusing to delete '$dir'" >&2; exit 2 ;;
  esac
  rm -rf "$dir"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  launcher="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cpu_time.py"
  CCACHE_DISABLE=1 cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" \
    >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
  start=$(date +%s)
  CCACHE_DISABLE=1 TW_CPU_TIME_LOG="$dir/cpu_time.log" ninja -C "$dir" -j "$jobs" >"$dir.build.log" 2>&1 ||
    { tail -50 "$dir.build.log" >&2; exit 1; }
  echo "build: $(( $(date +%s) - start )) s wall with -j$jobs (log: $dir.build.log)"
fi

[[ -f "$dir/.ninja_log" ]] || { echo "build_weight: no $dir/.ninja_log" >&2; exit 1; }

python3 - "$dir" "$top" <<'EOF'
import sys
build, top = sys.argv[1], int(sys.argv[2])
steps = {}
with open(f"{build}/.ninja_log") as f:
    for line in f:
        if line.startswith("#"):
            continue
        start, end, _mtime, out, _hash = line.rstrip("\n").split("\t")
        steps[out] = int(end) - int(start)  # a later entry replaces an earlier one
compile_ms = sum(v for k, v in steps.items() if k.endswith(".o"))
other_ms = sum(v for k, v in steps.items() if not k.endswith(".o"))
n_obj = sum(1 for k in steps if k.endswith(".o"))
print(f"compile (wall): {compile_ms / 60000:.1f} min summed over {n_obj} objects "
      f"(+ {other_ms / 60000:.1f} min links and other steps, {len(steps)} steps)")
cpu = {}
try:
    with open(f"{build}/cpu_time.log") as f:
        for line in f:
            secs, out = line.rstrip("\n").split("\t", 1)
            cpu[out] = float(secs)
except FileNotFoundError:
    pass
if cpu:
    print(f"compile (CPU): {sum(cpu.values()) / 60:.1f} min summed over {len(cpu)} compiles")
    print(f"heaviest {top} compiles (CPU s):")
    for out, secs in sorted(cpu.items(), key=lambda kv: -kv[1])[:top]:
        print(f"  {secs:7.1f}  {out}")
else:
    print("compile (CPU): not recorded (no cpu_time.log: a build not made by this tool)")
print(f"heaviest {top} steps (wall s):")
for out, ms in sorted(steps.items(), key=lambda kv: -kv[1])[:top]:
    print(f"  {ms / 1000:7.1f}  {out}")
EOF

if [[ $lines -eq 1 ]]; then
  python3 - "$dir" "$top" "$jobs" <<'EOF'
import json, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
build, top, jobs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
entries = json.load(open(f"{build}/compile_commands.json"))

def count(e):
    args = shlex.split(e["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a.endswith(("ccache", "cpu_time.py")):
            continue
        out.append(a)
    r = subprocess.run(out + ["-E", "-P", "-o", "-"], cwd=e["directory"],
                       capture_output=True, text=True, errors="replace")
    if r.returncode != 0:
        return e["file"], -1
    return e["file"], r.stdout.count("\n")

with ThreadPoolExecutor(max_workers=jobs) as pool:
    results = list(pool.map(count, entries))
failed = [f for f, n in results if n < 0]
total = sum(n for _, n in results if n > 0)
print(f"preprocessed: {total / 1e6:.2f} M lines over {len(results)} translation units"
      + (f" ({len(failed)} failed to preprocess)" if failed else ""))
print(f"heaviest {top} translation units (lines):")
for f, n in sorted(results, key=lambda r: -r[1])[:top]:
    print(f"  {n:9d}  {f}")
EOF
fi
