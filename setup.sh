#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the test services need,
# then configures and builds the project. Safe to run again: installed packages
# are skipped and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libsqlite3-dev sqlite3 librocksdb-dev libpq-dev libmariadb-dev libcurl4-openssl-dev libssl-dev
  libzstd-dev liblz4-dev zlib1g-dev libxxhash-dev nlohmann-json3-dev libtomlplusplus-dev libfmt-dev
  libicu-dev libre2-dev libpcre2-dev libhowardhinnant-date-dev tzdata libpsl-dev publicsuffix libfarmhash-dev
  libexttextcat-dev libexttextcat-data
  libgtest-dev libgmock-dev afl++
  postgresql-15 mariadb-server redis-server nodejs b3sum openssl ca-certificates
  # Real-world e-mail samples the end-to-end tests import (never copied into
  # the repository): Python's e-mail test messages and SpamAssassin's samples.
  libpython3.11-testsuite spamassassin
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with the node distribution rather than as a Debian package.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${BUILD_DIR:-build}"
# ccache keys paths relative to the checkout, so a clone in another folder
# (as CI builds) reuses the objects cached by this one.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
