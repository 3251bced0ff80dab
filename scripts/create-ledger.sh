#!/usr/bin/env bash
# Creates a ledger database from the template on the stand-in server of DIR
# and registers it in master; --demo loads the sample companies and data.
#   create-ledger.sh DIR NAME [--demo]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
die() { echo "create-ledger: $*" >&2; exit 1; }

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 DIR NAME [--demo]" >&2; exit 2; }
dir=$1
name=$2
demo=0
if [ $# -eq 3 ]; then
  [ "$3" = "--demo" ] || die "unknown option $3"
  demo=1
fi
[[ "$name" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || die "a ledger database name is letters, digits and _"
[ -f "$dir/env" ] || die "no stand-in server in $dir (no $dir/env)"
# shellcheck disable=SC1091
. "$dir/env"

psql_admin() {
  local db=$1
  shift
  /usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h "$LEDGER_SOCKET" -p "$LEDGER_PORT" -U "$(id -un)" -d "$db" "$@"
}

psql_admin postgres -c "create database \"$name\" template ledger_template"
psql_admin master -c "insert into oskanodbreg (dbnazwa) values ('$name')"
if [ "$demo" -eq 1 ]; then
  psql_admin "$name" -f "$ROOT/db/demo.sql"
fi
echo "ledger database $name created"
