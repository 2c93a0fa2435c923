#!/usr/bin/env bash
# Starts and stops the services the back-end tests run against: PostgreSQL 15,
# MariaDB, Redis and the S3-compatible s3rver, each on a private port of
# 127.0.0.1 with a throw-away data directory.
#
#   tests/services.sh start   starts them, waits until each answers, and prints
#                             `export NAME=value` lines (use with eval)
#   tests/services.sh stop    stops them and removes their data
#   tests/services.sh env     prints the export lines of running services
#
# TW_SERVICES_DIR (default /tmp/tw-services) holds the data, logs and env.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="${TW_SERVICES_DIR:-/tmp/tw-services}"
PG_PORT="${TW_PG_PORT:-55432}"
MY_PORT="${TW_MYSQL_PORT:-53306}"
REDIS_PORT="${TW_REDIS_PORT:-56379}"
S3_PORT="${TW_S3_PORT:-54568}"
TOOLS="${TW_TEST_TOOLS_DIR:-$ROOT/build/test-tools}"
PG_BIN=/usr/lib/postgresql/15/bin

log() { echo "services: $*" >&2; }
die() { log "$*"; exit 1; }

wait_for() {  # wait_for NAME SECONDS COMMAND...
  local name=$1 secs=$2; shift 2
  for ((i = 0; i < secs * 10; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  die "$name did not answer within ${secs}s (logs in $DIR)"
}

start_postgres() {
  local data="$DIR/pg" sock="$DIR/pgsock"
  mkdir -p "$data" "$sock" "$DIR/pglog"
  chown postgres:postgres "$data" "$sock" "$DIR/pglog"
  chmod 700 "$data"
  runuser -u postgres -- "$PG_BIN/initdb" -D "$data" -U postgres -A trust --no-sync >"$DIR/pg-init.log" 2>&1 \
    || die "initdb failed (see $DIR/pg-init.log)"
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$data" -l "$DIR/pglog/pg.log" -w -t 60 \
    -o "-p $PG_PORT -k $sock -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null \
    || die "PostgreSQL did not start (see $DIR/pglog/pg.log)"
  wait_for PostgreSQL 30 "$PG_BIN/pg_isready" -h 127.0.0.1 -p "$PG_PORT"
  runuser -u postgres -- psql -h 127.0.0.1 -p "$PG_PORT" -U postgres -q \
    -c "ALTER USER postgres PASSWORD 'tarnwick'" -c "CREATE DATABASE tarnwick_test" >/dev/null
}

start_mariadb() {
  local data="$DIR/mysql"
  mkdir -p "$data"
  mariadb-install-db --user=root --datadir="$data" --auth-root-authentication-method=normal \
    --skip-test-db >"$DIR/mysql-init.log" 2>&1 || die "mariadb-install-db failed (see $DIR/mysql-init.log)"
  (mariadbd --no-defaults --user=root --datadir="$data" --port="$MY_PORT" --bind-address=127.0.0.1 \
     --socket="$DIR/mysql.sock" --pid-file="$DIR/mysql.pid" --skip-log-bin --innodb-flush-log-at-trx-commit=0 \
     --max-connections=300 >"$DIR/mysql.log" 2>&1 &)
  wait_for MariaDB 60 mariadb-admin --no-defaults --socket="$DIR/mysql.sock" -uroot ping
  mariadb --no-defaults --socket="$DIR/mysql.sock" -uroot -e "
    CREATE DATABASE IF NOT EXISTS tarnwick_test;
    CREATE USER IF NOT EXISTS 'tarnwick'@'127.0.0.1' IDENTIFIED BY 'tarnwick';
    CREATE USER IF NOT EXISTS 'tarnwick'@'localhost' IDENTIFIED BY 'tarnwick';
    GRANT ALL PRIVILEGES ON *.* TO 'tarnwick'@'127.0.0.1';
    GRANT ALL PRIVILEGES ON *.* TO 'tarnwick'@'localhost';
    FLUSH PRIVILEGES;"
}

start_redis() {
  redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save '' --appendonly no --daemonize yes \
    --dir "$DIR" --pidfile "$DIR/redis.pid" --logfile "$DIR/redis.log" >/dev/null
  wait_for Redis 30 redis-cli -h 127.0.0.1 -p "$REDIS_PORT" ping
}

start_s3() {
  local main="$TOOLS/node_modules/s3rver/bin/s3rver.js"
  if [ ! -f "$main" ]; then
    mkdir -p "$TOOLS"
    log "installing s3rver into $TOOLS"
    (cd "$TOOLS" && npm install --no-audit --no-fund --silent s3rver@3.7 >"$DIR/npm.log" 2>&1) \
      || die "npm install s3rver failed (see $DIR/npm.log)"
  fi
  mkdir -p "$DIR/s3"
  (node "$main" --address 127.0.0.1 --port "$S3_PORT" --directory "$DIR/s3" --silent >"$DIR/s3.log" 2>&1 &
   echo $! >"$DIR/s3.pid")
  wait_for s3rver 30 curl -sf -o /dev/null "http://127.0.0.1:$S3_PORT/"
}

write_env() {
  cat >"$DIR/env.sh" <<ENV
export TW_TEST_PG_HOST=127.0.0.1
export TW_TEST_PG_PORT=$PG_PORT
export TW_TEST_PG_USER=postgres
export TW_TEST_PG_PASSWORD=tarnwick
export TW_TEST_PG_DB=tarnwick_test
export TW_TEST_MYSQL_HOST=127.0.0.1
export TW_TEST_MYSQL_PORT=$MY_PORT
export TW_TEST_MYSQL_USER=tarnwick
export TW_TEST_MYSQL_PASSWORD=tarnwick
export TW_TEST_MYSQL_DB=tarnwick_test
export TW_TEST_REDIS_HOST=127.0.0.1
export TW_TEST_REDIS_PORT=$REDIS_PORT
export TW_TEST_REDIS_URL=redis://127.0.0.1:$REDIS_PORT
export TW_TEST_S3_ENDPOINT=http://127.0.0.1:$S3_PORT
export TW_TEST_S3_REGION=us-east-1
export TW_TEST_S3_ACCESS_KEY=S3RVER
export TW_TEST_S3_SECRET_KEY=S3RVER
ENV
}

stop_all() {
  if [ -d "$DIR/pg" ]; then
    runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$DIR/pg" -m immediate stop >/dev/null 2>&1 || true
  fi
  if [ -S "$DIR/mysql.sock" ]; then
    mariadb-admin --no-defaults --socket="$DIR/mysql.sock" -uroot shutdown >/dev/null 2>&1 || true
  fi
  [ -f "$DIR/mysql.pid" ] && kill "$(cat "$DIR/mysql.pid")" 2>/dev/null || true
  [ -f "$DIR/redis.pid" ] && kill "$(cat "$DIR/redis.pid")" 2>/dev/null || true
  [ -f "$DIR/s3.pid" ] && kill "$(cat "$DIR/s3.pid")" 2>/dev/null || true
  sleep 0.5
  rm -rf "$DIR"
}

case "${1:-}" in
  start)
    [ "$(id -u)" -eq 0 ] || die "the test services are started as root (runuser for PostgreSQL)"
    if [ -d "$DIR" ]; then stop_all; fi
    mkdir -p "$DIR"
    chmod 755 "$DIR"
    start_postgres
    start_mariadb
    start_redis
    start_s3
    write_env
    log "PostgreSQL :$PG_PORT, MariaDB :$MY_PORT, Redis :$REDIS_PORT, S3 :$S3_PORT ready"
    cat "$DIR/env.sh"
    ;;
  stop) stop_all ;;
  env) [ -f "$DIR/env.sh" ] && cat "$DIR/env.sh" || die "services are not running" ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
