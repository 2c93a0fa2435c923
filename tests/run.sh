#!/usr/bin/env bash
# Runs every test: set-up and build, the test services, then CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
./setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cleanup() { "$ROOT/tests/services.sh" stop || true; }
trap cleanup EXIT
eval "$("$ROOT/tests/services.sh" start)"
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
