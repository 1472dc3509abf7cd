#!/usr/bin/env bash
# Runs every benchmark on inputs it generates, then prints each target beside what it measured.
#
#   bench/run_suite.sh [BUILD_DIR]     (default: build/, configured for Release if it is new)
#
# RUNS sets how many times each whole process runs (default 7); the medians are reported.
# BENCH_ARGS go to every Google Benchmark binary after the suite's own, e.g.
# BENCH_ARGS="--benchmark_min_time=0.05" for a quicker, rougher run.
#
# Each section is a file of its own, bench/suite_*.sh, sourced in turn: what is set here is read
# there.
# shellcheck disable=SC2034
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
runs=${RUNS:-7}
names=1000000

say() { printf '\n== %s\n' "$*"; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] ||
  echo "run_suite: warning: $build is a '${build_type:-no type}' build; figures want Release" >&2
cmake --build "$build" -j"$(nproc)" --target idnlist codec_bench list_bench make_names floor_copy
cmake --build "$build" -j"$(nproc)" --target uts46_bench
if grep -q '^IDN_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" -j"$(nproc)" --target form1_bench ||
    echo "run_suite: form1_bench did not build; the window is not measured" >&2
fi

idnlist=$build/cli/idnlist
floor=$build/bench/floor_copy
make_names=$build/bench/make_names
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sections, in the order they run; each leaves its figures in variables the summary reads.
for section in tools lists standards hostile_lines zones records front_ends summary; do
  # shellcheck source=/dev/null
  source "$root/bench/suite_$section.sh"
done
