#!/usr/bin/env bash
# Builds, then runs every test, and the benchmarks once, briefly, as a smoke test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

ctest --test-dir build --output-on-failure -j"$(nproc)"
for bench in build/bench/*_bench; do
  echo "== $bench (smoke run)"
  QT_QPA_PLATFORM=offscreen "$bench" --benchmark_min_time=0.01
done
