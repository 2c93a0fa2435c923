#!/usr/bin/env bash
# Runs every test: set-up and build, the test services, then CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
./setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cleanup() { tests/services.sh stop || true; }
trap cleanup EXIT
eval "$(tests/services.sh start)"
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
