#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
#   setup.sh           installs what is missing
#   setup.sh --check   exits 0 when nothing is missing, 1 otherwise
set -euo pipefail

packages=(
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libqt6sql6-psql libqt6sql6-odbc
  postgresql postgresql-client postgresql-contrib
  unixodbc unixodbc-dev odbc-postgresql tdsodbc freetds-bin libpq-dev
  fonts-dejavu-core xvfb xauth xdotool
  g++ cmake ninja-build libgtest-dev googletest libbenchmark-dev
  libshp-dev
)

if dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  exit 0
fi
[ "${1:-}" != "--check" ] || exit 1

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo -E)
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
