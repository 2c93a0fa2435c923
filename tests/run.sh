#!/usr/bin/env bash
# Runs every test: set-up and build, the test services, the decoders under the
# sanitizers and a fuzzer (TW_FUZZ=0 skips that step), then CTest (which runs
# the decoder tests in the normal build).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
./setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cleanup() { "$ROOT/tests/services.sh" stop || true; }
trap cleanup EXIT
eval "$("$ROOT/tests/services.sh" start)"
# The decoders under the sanitizers: every fuzz target's corpus replayed, then
# each target fuzzed for a short fixed time (AFL++). The sanitized tree builds
# the fuzz targets only (tools/fuzz.sh --tests adds the decoder tests).
if [ "${TW_FUZZ:-1}" != 0 ]; then
  tools/fuzz.sh -B "${FUZZ_BUILD_DIR:-build-fuzz}" -s "${TW_FUZZ_SECONDS:-10}" -j"$(nproc)"
fi
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
