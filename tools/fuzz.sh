#!/usr/bin/env bash
# Builds the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer
# in their own build folder (only the targets and the libraries they link),
# replays every corpus, then runs each target under AFL++ for a fixed time.
# The decoder tests run in the normal build (CTest); --tests also builds and
# runs them here, under the sanitizers.
#
# usage: tools/fuzz.sh [-B DIR] [-s SECONDS] [-j JOBS] [--tests] [--no-fuzz] [TARGET...]
#   -B DIR      the build folder (default build-fuzz; configured on first use)
#   -s SECONDS  fuzzing time per target (default 60; 0 replays only)
#   -j JOBS     parallel compile jobs (default 3)
#   --tests     also the targets' decoder tests under the sanitizers (some of
#               them use the test services; about as much compiling again)
#   --no-tests  no decoder tests (the default)
#   --no-fuzz   replay (and test) only (the same as -s 0)
#   TARGET      a target name (tests/fuzz/<TARGET>.cc); default every target
#
# Exit status 1 when a replay, a decoder test or the fuzzer fails, or when the
# fuzzer found a crash or a hang. Found inputs are copied to
# DIR/fuzz-found/<target>/ and replayed so the sanitizer's report is shown;
# each becomes a corpus file (tests/fuzz/corpus/<target>/) and a regression
# case of the decoder's unit tests once fixed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

DIR=build-fuzz
SECONDS_PER_TARGET=60
JOBS=3
RUN_TESTS=0
TARGETS=()
while (($#)); do
  case "$1" in
    -B) DIR="$2"; shift 2 ;;
    -s) SECONDS_PER_TARGET="$2"; shift 2 ;;
    -j) JOBS="$2"; shift 2 ;;
    -j[0-9]*) JOBS="${1#-j}"; shift ;;
    --tests) RUN_TESTS=1; shift ;;
    --no-tests) RUN_TESTS=0; shift ;;
    --no-fuzz) SECONDS_PER_TARGET=0; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
if [ ! -f "$DIR/build.ninja" ]; then
  LAUNCHER=()
  command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_SANITIZE=ON \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/tests/fuzz/instrument.cmake" "${LAUNCHER[@]}" >/dev/null
fi
# A reconfigure picks up targets added since the folder was configured.
cmake "$DIR" >/dev/null

if ((${#TARGETS[@]} == 0)); then
  mapfile -t TARGETS < <(grep -v '^$' "$DIR/fuzz_targets.txt")
fi
TESTS=()
TEST_FILES=()
if ((RUN_TESTS)); then
  while read -r name file; do
    [ -n "$name" ] && TESTS+=("$name") && TEST_FILES+=("$file")
  done < "$DIR/fuzz_tests.txt"
fi

BUILD=()
for t in "${TARGETS[@]}"; do
  [ -f "tests/fuzz/$t.cc" ] || { echo "fuzz: no target $t (tests/fuzz/$t.cc)" >&2; exit 2; }
  BUILD+=("fuzz_$t" "fuzz_${t}_afl")
done
echo "fuzz: building ${#TARGETS[@]} targets and ${#TESTS[@]} decoder tests in $DIR"
ninja -C "$DIR" -j"$JOBS" "${BUILD[@]}" "${TESTS[@]}"

# The sanitizers stop at the first fault, with a non-zero status.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}"
export TW_SOURCE_DIR="$ROOT"

failed=()
for t in "${TARGETS[@]}"; do
  if ! "$DIR/tests/fuzz/fuzz_$t" "tests/fuzz/corpus/$t" >/dev/null 2>"$DIR/fuzz-replay-$t.log"; then
    tail -n 40 "$DIR/fuzz-replay-$t.log" >&2
    failed+=("replay $t")
  fi
done
for i in "${!TESTS[@]}"; do
  echo "fuzz: ${TESTS[$i]} under the sanitizers"
  if ! "${TEST_FILES[$i]}" --gtest_brief=1 >"$DIR/fuzz-test-${TESTS[$i]}.log" 2>&1; then
    tail -n 60 "$DIR/fuzz-test-${TESTS[$i]}.log" >&2
    failed+=("test ${TESTS[$i]}")
  fi
done

if ((SECONDS_PER_TARGET > 0)); then
  # AFL++ on a shared machine: no CPU binding, no questions about the
  # system's core dump and CPU frequency set-up, plain log lines.
  export AFL_NO_UI=1 AFL_NO_AFFINITY=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
  export AFL_QUIET=1
  # afl-fuzz reads the sanitizers' reports itself: it wants them to abort
  # unsymbolized; leaks are left to the replay, which runs each input once.
  AFL_SANITIZERS=(ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0"
                  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:symbolize=0")
  for t in "${TARGETS[@]}"; do
    out="$DIR/fuzz-out/$t"
    rm -rf "$out"
    mkdir -p "$out"
    echo "fuzz: $t for ${SECONDS_PER_TARGET}s"
    # -c 0: the same executable serves the input-to-state stage (comparison
    # operands, from GCC's trace-cmp hooks). -t: a hang is an input that runs
    # longer than 2 s under the sanitizers.
    if ! env "${AFL_SANITIZERS[@]}" afl-fuzz -i "tests/fuzz/corpus/$t" -o "$out" -V "$SECONDS_PER_TARGET" -c 0 -t 2000 -m none \
        -- "$DIR/tests/fuzz/fuzz_${t}_afl" >"$out.log" 2>&1; then
      tail -n 30 "$out.log" >&2
      failed+=("afl-fuzz $t")
      continue
    fi
    grep -a 'Statistics' "$out.log" | sed 's/\x1b\[[0-9;]*m//g' | tail -n 1 || true
    found="$DIR/fuzz-found/$t"
    rm -rf "$found"
    for kind in crashes hangs; do
      for f in "$out"/default/"$kind"/id:*; do
        [ -e "$f" ] || continue
        mkdir -p "$found"
        cp "$f" "$found/$kind-$(basename "$f" | tr ':,' '__')"
      done
    done
    if [ -d "$found" ]; then
      echo "fuzz: $t: $(ls "$found" | wc -l) inputs found, in $found" >&2
      real=0
      for f in "$found"/*; do
        # A crash always counts; it is replayed for the sanitizer's report.
        # A hang counts when the replay also takes more than 30 s: on a busy
        # machine an input can pass the fuzzer's 2 s limit without looping.
        case "$(basename "$f")" in crashes-*) real=1 ;; esac
        if timeout 30 "$DIR/tests/fuzz/fuzz_$t" "$f" >"$f.log" 2>&1; then
          echo "fuzz: $(basename "$f") finishes when replayed on its own" >&2
        else
          tail -n 40 "$f.log" >&2
          real=1
        fi
      done
      ((real)) && failed+=("found $t")
    fi
  done
fi

if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#TARGETS[@]} targets replayed and fuzzed for ${SECONDS_PER_TARGET}s each, ${#TESTS[@]} decoder tests passed"
