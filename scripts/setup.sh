#!/usr/bin/env bash
# Installs what the build and the tests need on Debian (only what is missing), then builds
# into build/. Sourced by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# locales and libc-l10n: idnlist's tests build a KOI8-R and a German locale to check its messages.
# fish and zsh: the shell completions are tried in them as in bash. pybind11-dev, python3-dev,
# python3-pandas, python3-dask and python3-distributed: the Python module and its tests (without
# Dask its cluster test would skip and still count as passed).
scripts/install_packages.sh cmake make g++ pkg-config libgtest-dev libgmock-dev \
  libbenchmark-dev qt6-base-dev locales libc-l10n man-db libicu-dev fish zsh \
  pybind11-dev python3-dev python3-pandas python3-dask python3-distributed

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DIDN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j"$(nproc)"
