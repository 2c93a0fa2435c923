#!/usr/bin/env bash
# The main job on a small example: generates a version 0.16 sample store in a
# new temporary folder and migrates it into a new, empty version 1 SQLite
# store in the same folder, printing each command before it runs it. The
# folder is kept, so the state directory and the final report can be read
# afterwards; where they are is printed at the end (also when a step fails).
#
# Takes no arguments. Needs the build of ./setup.sh (BUILD_DIR, default
# build/, relative to the checkout or absolute). The temporary folder is made
# below $TMPDIR (default /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."

if (($#)); then
  echo "usage: tools/demo.sh (no arguments)" >&2
  exit 2
fi

BUILD_DIR="${BUILD_DIR:-build}"
case "$BUILD_DIR" in
  /*) ;;
  *) BUILD_DIR="$PWD/$BUILD_DIR" ;;
esac
MIGRATE="$BUILD_DIR/src/migrate/tarnwick-migrate"
SAMPLE_STORE="$BUILD_DIR/src/sample_store/tarnwick-sample-store"
for exe in "$MIGRATE" "$SAMPLE_STORE"; do
  if [ ! -x "$exe" ]; then
    echo "demo: $exe is missing; run ./setup.sh first" >&2
    exit 1
  fi
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-demo.XXXXXX")"
SOURCE="$WORK/v016/source.json"
TARGET="$WORK/config.json"
STATE="$WORK/state"

where() {
  local status=$?
  echo
  echo "Folder:           $WORK"
  echo "State directory:  $STATE"
  if [ -f "$STATE/final-report.txt" ]; then
    echo "Final report:     $STATE/final-report.txt"
  else
    echo "Final report:     none written (the migration did not finish)"
  fi
  exit "$status"
}
trap where EXIT

# Prints a command as it could be typed, then runs it.
step() {
  printf '\n$'
  printf ' %q' "$@"
  printf '\n'
  "$@"
}

# A JSON string of a path (backslashes and double quotes escaped).
json_string() {
  local s="${1//\\/\\\\}"
  printf '"%s"' "${s//\"/\\\"}"
}

step "$SAMPLE_STORE" --out "$WORK/v016" --seed 1 --accounts 3 --messages 10

# The target: a new, empty SQLite store in a folder of its own.
mkdir "$WORK/v1"
printf '{"@type": "Sqlite", "path": %s}\n' "$(json_string "$WORK/v1/v1.sqlite")" >"$TARGET"
echo
echo "Target definition $TARGET:"
cat "$TARGET"

# The answers prepare would ask for: every category and the recommended
# handling of changed defaults.
mkdir -m 0700 "$STATE"
cat >"$STATE/answers.toml" <<'EOF'
version = 1

[global.categories]
include = ["settings", "principals", "mail", "calendars", "contacts", "files", "sieve", "identities",
           "push_subscriptions", "spam_samples", "reports", "archive", "spam_model", "queue", "tasks", "telemetry"]

[global.changed_defaults]
policy = "recommended"
overrides = {}
EOF
chmod 0600 "$STATE/answers.toml"

# Global data (queue, tasks, telemetry) is not copied yet.
LEFT_OUT=queue,tasks,telemetry
step "$MIGRATE" prepare --non-interactive --source "$SOURCE" --state "$STATE"
step "$MIGRATE" run --source "$SOURCE" --target "$TARGET" --state "$STATE" --exclude "$LEFT_OUT"
step "$MIGRATE" run --final --yes --final-observation 0 --source "$SOURCE" --target "$TARGET" --state "$STATE" \
  --exclude "$LEFT_OUT"
step "$MIGRATE" verify --full --source "$SOURCE" --target "$TARGET" --state "$STATE"
step "$MIGRATE" status --state "$STATE"
step "$MIGRATE" report --state "$STATE" --severity error
