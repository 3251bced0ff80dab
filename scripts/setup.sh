#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
set -euo pipefail

packages=(
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-psql libqt6sql6-odbc
  postgresql postgresql-client postgresql-contrib
  unixodbc unixodbc-dev odbc-postgresql tdsodbc freetds-bin libpq-dev
  fonts-dejavu-core xvfb xauth
  g++ cmake ninja-build libgtest-dev googletest libbenchmark-dev
)

if dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo -E)
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
