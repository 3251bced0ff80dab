#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs every test against a fresh stand-in ledger server; any
# finding fails the run.
#   bash scripts/sanitize.sh [ctest arguments]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DLEDGER_SANITIZE=ON >/dev/null
cmake --build build-asan -j "${JOBS:-6}"

server_dir="$(mktemp -d)"
cleanup() {
  bash "$ROOT/scripts/ledger-server.sh" stop "$server_dir" >/dev/null 2>&1 || true
  rm -rf "$server_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
chmod 755 "$server_dir"
bash scripts/ledger-server.sh start "$server_dir"
# shellcheck disable=SC1091
. "$server_dir/env"
export LEDGER_SOCKET LEDGER_PORT LEDGER_DIR
export QT_QPA_PLATFORM=offscreen
# Leaks are not looked for: Qt and the font and database client libraries keep
# their process-wide caches until exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

ctest --test-dir build-asan --output-on-failure -j4 "$@"
