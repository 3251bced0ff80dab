#!/usr/bin/env bash
# Builds the program and runs it on a stand-in ledger server with sample data
# (ledger database "demo"). The server lives in .run/ledger, is made afresh on
# every run and stays up afterwards until stopped (command printed below).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build

server_dir="$ROOT/.run/ledger"
if [ -d "$server_dir" ]; then
  bash scripts/ledger-server.sh stop "$server_dir"
  rm -rf "$server_dir"
fi
mkdir -p "$server_dir"
bash scripts/ledger-server.sh start "$server_dir"
bash scripts/create-ledger.sh "$server_dir" demo --demo
# shellcheck disable=SC1091
. "$server_dir/env"

data_source="$LEDGER_SOCKET,$LEDGER_PORT"
connection="Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=demo;Data Source=$data_source;Application Name=Konwerter ZQ-Rovel"
stop_cmd="bash $ROOT/scripts/ledger-server.sh stop $server_dir"

wizard="$ROOT/build/src/wizard/ledgerimport"
if [ -x "$wizard" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The wizard's data directory, which the administration library reports
  # through OSKANO_DATA_PATH: the server and the database "demo" remembered,
  # so that the wizard walks from its first page to the company and file page.
  data_dir="$ROOT/.run/data"
  mkdir -p "$data_dir"
  printf '[DATABASE]\r\nActivate=1\r\nServer=%s\r\nDBName=demo\r\n' "$data_source" >"$data_dir/Admin_init.ini"
  export OSKANO_DATA_PATH="$data_dir"
  "$ROOT/build/tools/samplefiles/samplefiles" "$ROOT/.run/samples" >/dev/null
  echo "sample entry files to import: $ROOT/.run/samples"
  echo "stop the ledger server afterwards with: $stop_cmd"
  cd "$ROOT/.run"
  exec "$wizard"
fi

samples="$ROOT/.run/samples"
"$ROOT/build/tools/samplefiles/samplefiles" "$samples" >/dev/null

cat <<INFO

There is no display to show the wizard on, so here is the ledger to try an import on.
The stand-in ledger server runs with the sample ledger database "demo":
  psql:              psql -h $LEDGER_SOCKET -p $LEDGER_PORT -d demo
  Data Source:       $data_source (the socket directory, a comma, the port)
  connection string: $connection
  stop it with:      $stop_cmd (silent when it worked)

Sample entry files are in $samples. Import one into company 1 of "demo":
  $ROOT/build/tools/importfile/importfile --connection "$connection" --company 1 $samples/sprzedaz_format0.rvm
and look at the entries:
  psql -h $LEDGER_SOCKET -p $LEDGER_PORT -d demo -c "select id, nr_dokumentu, kwota_zapisu, kod_stawki, id_kontrahenta from rv_zapis order by id"
INFO
