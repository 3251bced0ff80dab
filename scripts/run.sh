#!/usr/bin/env bash
# Builds the program and runs it on a stand-in ledger server with sample data
# (ledger database "demo"). The server is made afresh on every run and stays
# up afterwards until stopped (command printed below); .run/ledger points at
# its directory, .run/samples holds sample entry files.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

die() { echo "run.sh: $*" >&2; exit 1; }

# --- Checks and the server, before the long build ------------------------------
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1 && ! bash scripts/setup.sh --check 2>/dev/null; then
  die "packages are missing and sudo is not there to install them; run as root: bash scripts/setup.sh"
fi
bash scripts/setup.sh
mkdir -p "$ROOT/.run" 2>/dev/null && [ -w "$ROOT/.run" ] || die "cannot write $ROOT/.run"

# The previous run's server, if any.
link="$ROOT/.run/ledger"
if [ -L "$link" ]; then
  old="$(readlink "$link")"
  if [ -d "$old" ]; then
    bash scripts/ledger-server.sh stop "$old" >/dev/null 2>&1 || true
    case "$old" in /tmp/ledger-run.*) rm -rf "$old" ;; esac
  fi
  rm -f "$link"
elif [ -d "$link" ]; then
  bash scripts/ledger-server.sh stop "$link" >/dev/null 2>&1 || true
  rm -rf "$link"
fi

# The server lives under /tmp, not in the clone: run as root, PostgreSQL runs
# as postgres, which cannot enter a clone under root's home or in a mktemp -d
# directory, and a deep clone path would make the socket's name too long.
server_dir="$(mktemp -d /tmp/ledger-run.XXXXXX)" || die "cannot make a directory under /tmp"
chmod 755 "$server_dir"
ln -s "$server_dir" "$link"
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || die "there is no user postgres; bash scripts/setup.sh installs it"
  runuser -u postgres -- test -x "$server_dir" ||
    die "user postgres cannot reach $server_dir; every parent directory must be searchable by it"
fi

# The server itself is the last check: started before the build, so that a
# server that cannot run says so in seconds; stopped again if the build fails.
stop_on_failure() { bash scripts/ledger-server.sh stop "$server_dir" >/dev/null 2>&1 || true; }
trap stop_on_failure EXIT
bash scripts/ledger-server.sh start "$server_dir"
bash scripts/create-ledger.sh "$server_dir" demo --demo
# shellcheck disable=SC1091
. "$server_dir/env"

cmake -S . -B build -G Ninja
cmake --build build

data_source="$LEDGER_SOCKET,$LEDGER_PORT"
connection="Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=demo;Data Source=$data_source;Application Name=Konwerter ZQ-Rovel"
stop_cmd="bash $ROOT/scripts/ledger-server.sh stop $link"

samples="$ROOT/.run/samples"
rm -rf "$samples"
"$ROOT/build/tools/samplefiles/samplefiles" "$samples" >/dev/null
trap - EXIT

wizard="$ROOT/build/src/wizard/ledgerimport"
if [ -x "$wizard" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The wizard's data directory, which the administration library reports
  # through OSKANO_DATA_PATH: the server and the database "demo" remembered,
  # so that the wizard walks from its first page to the company and file page.
  data_dir="$ROOT/.run/data"
  mkdir -p "$data_dir"
  printf '[DATABASE]\r\nActivate=1\r\nServer=%s\r\nDBName=demo\r\n' "$data_source" >"$data_dir/Admin_init.ini"
  export OSKANO_DATA_PATH="$data_dir"
  echo "sample entry files to import: $samples"
  echo "the ledger: psql -h $LEDGER_SOCKET -p $LEDGER_PORT -d demo"
  echo "stop the ledger server afterwards with: $stop_cmd"
  cd "$ROOT/.run"
  exec "$wizard"
fi

importfile="$ROOT/build/tools/importfile/importfile"
cat <<INFO

There is no display to show the wizard on, so here is the ledger to try an import on.
The stand-in ledger server runs with the sample ledger database "demo":
  psql:              psql -h $LEDGER_SOCKET -p $LEDGER_PORT -d demo
  Data Source:       $data_source (the socket directory, a comma, the port)
  connection string: $connection
  stop it with:      $stop_cmd (silent when it worked)

Sample entry files are in $samples: sprzedaz_format0.rvm to sprzedaz_format14.rvm, three
sales of each of the fifteen layouts, and sprzedaz_dos.dbf, a DOS export that the wizard converts
first. Import one into company 1 ("Łódzka Hurtownia") of "demo":
  $importfile --connection "$connection" --company 1 $samples/sprzedaz_format0.rvm
It prints the report, every box and question with the answer it gave, and a summary line;
"$importfile --help" tells the options and exit codes. Look at the entries:
  psql -h $LEDGER_SOCKET -p $LEDGER_PORT -d demo -c "select id, nr_dokumentu, kwota_zapisu, kod_stawki, id_kontrahenta from rv_zapis order by id"
A large file: $ROOT/build/tools/samplefiles/samplefiles $samples --records 20000 --format 11

Importing $samples/sprzedaz_format11.rvm that way now:
INFO
"$importfile" --connection "$connection" --company 1 "$samples/sprzedaz_format11.rvm" || true
