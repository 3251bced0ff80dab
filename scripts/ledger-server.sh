#!/usr/bin/env bash
# The stand-in ledger server: a private PostgreSQL 15 cluster in a directory
# of its own, reachable over DIR/sock and 127.0.0.1 only.
#   ledger-server.sh start DIR   creates and starts a cluster in a fresh DIR
#   ledger-server.sh stop DIR    stops the cluster of DIR
set -euo pipefail

PGBIN=/usr/lib/postgresql/15/bin
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
die() { echo "ledger-server: $*" >&2; exit 1; }

[ $# -eq 2 ] || usage
cmd=$1
dir=$2

osuser="$(id -un)"
# PostgreSQL refuses to run as root; root runs the server as postgres and
# keeps its own superuser role for the client side.
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
else
  as_owner=()
fi

postmaster_pid() {
  local pidfile="$1/data/postmaster.pid"
  [ -f "$pidfile" ] || return 1
  local pid
  pid="$(head -n 1 "$pidfile")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # A stale pid file may name a pid that now belongs to something else.
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q postgres || return 1
  echo "$pid"
}

stop_server() {
  local d="$1" pid
  if ! pid="$(postmaster_pid "$d")"; then
    echo "ledger-server: no server runs in $d" >&2
    return 0
  fi
  kill -INT "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -QUIT "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  die "server $pid of $d did not stop"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pick_port() {
  local p
  for _ in $(seq 1 100); do
    p=$((20000 + RANDOM % 40000))
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  die "no free port found"
}

show_log_and_die() {
  echo "---- server log ($dir/server.log) ----" >&2
  cat "$dir/server.log" >&2 2>/dev/null || true
  die "$1"
}

psql_admin() {
  local db=$1
  shift
  "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U "$osuser" -d "$db" "$@"
}

load_databases() {
  psql_admin postgres -c "create database master" || return 1
  psql_admin master -f "$ROOT/db/master.sql" || return 1
  psql_admin postgres -c "create database ledger_template" || return 1
  local f
  for f in "$ROOT"/db/ledger/*.sql; do
    psql_admin ledger_template -f "$f" || return 1
  done
  psql_admin postgres -c "alter database ledger_template is_template true" || return 1
}

start_server() {
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  [ -z "$(ls -A "$dir")" ] || die "$dir is not empty; the server needs a fresh directory"
  mkdir -p "$dir/data" "$dir/sock"
  touch "$dir/server.log"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres:postgres "$dir"
    runuser -u postgres -- test -w "$dir/data" ||
      die "user postgres cannot reach $dir; every parent directory must be searchable by it"
  fi
  chmod 700 "$dir/data"

  # The bootstrap superuser carries the OS user's name, so that peer login
  # over the socket ("Windows authentication") works for whoever runs this.
  if ! "${as_owner[@]}" "$PGBIN/initdb" -D "$dir/data" -U "$osuser" --auth-local=peer --auth-host=scram-sha-256 \
      --encoding=UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=pl-PL --no-sync \
      >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    die "initdb failed"
  fi

  cat >"$dir/data/pg_hba.conf" <<HBA
local all $osuser peer
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
HBA
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/sock'
password_encryption = scram-sha-256
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF

  local started=0
  for _ in 1 2 3 4 5; do
    port="$(pick_port)"
    if "${as_owner[@]}" "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 -s \
        -o "-c port=$port" start >/dev/null 2>&1; then
      started=1
      break
    fi
    # Another program may have taken the port in the meantime.
    grep -q "could not bind" "$dir/server.log" 2>/dev/null || break
  done
  [ "$started" -eq 1 ] || show_log_and_die "the server did not start"

  if ! load_databases; then
    stop_server "$dir" || true
    show_log_and_die "loading the ledger schema failed"
  fi

  echo "export LEDGER_SOCKET=$dir/sock LEDGER_PORT=$port LEDGER_DIR=$dir" >"$dir/env"
  echo "ledger server of $dir listens on $dir/sock and 127.0.0.1:$port"
}

case "$cmd" in
  start) start_server ;;
  stop)
    [ -d "$dir" ] || die "no directory $dir"
    stop_server "$(cd "$dir" && pwd)"
    ;;
  *) usage ;;
esac
