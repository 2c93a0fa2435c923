#!/usr/bin/env bash
# The benchmark: builds tarnwick-migrate, the sample-store generator and
# tarnwick-bench, then for each size (messages; default 10^3 10^4 10^5)
# times a raw copy of a generated version 0.16 SQLite store, a full `run`
# into an empty version 1 SQLite store and an unchanged second `run`. Prints
# a table and writes bench/results/<date>-<host>.json.
#
#   tools/bench.sh [tarnwick-bench options] [SIZE...]
#
# BUILD_DIR (default build/) is the configured build folder; generated
# stores are kept below $BUILD_DIR/bench-work for the next run (--work DIR
# puts them elsewhere). JOBS (default 3) bounds the build.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
case "$BUILD_DIR" in
  /*) ;;
  *) BUILD_DIR="$PWD/$BUILD_DIR" ;;
esac
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  echo "bench: $BUILD_DIR is not a configured build folder; run ./setup.sh first" >&2
  exit 1
fi
# The arguments and the results folder are checked before the long build.
ninja -C "$BUILD_DIR" -j "${JOBS:-3}" tarnwick-bench >&2
"$BUILD_DIR/bench/tarnwick-bench" --check --build "$BUILD_DIR" --results bench/results "$@"
ninja -C "$BUILD_DIR" -j "${JOBS:-3}" tarnwick-migrate tarnwick-sample-store >&2
exec "$BUILD_DIR/bench/tarnwick-bench" --build "$BUILD_DIR" --results bench/results "$@"
