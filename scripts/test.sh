#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test against a
# fresh stand-in ledger server, which is stopped again however the run ends.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build

server_dir="$(mktemp -d)"
cleanup() {
  bash "$ROOT/scripts/ledger-server.sh" stop "$server_dir" >/dev/null 2>&1 || true
  rm -rf "$server_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# The server runs as postgres when this runs as root and needs to reach it.
chmod 755 "$server_dir"
bash scripts/ledger-server.sh start "$server_dir"
# shellcheck disable=SC1091
. "$server_dir/env"
export LEDGER_SOCKET LEDGER_PORT LEDGER_DIR
export QT_QPA_PLATFORM=offscreen

ctest --test-dir build --output-on-failure -j8
