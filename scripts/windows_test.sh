#!/usr/bin/env bash
# Builds the core, idnlist and their tests for Windows with Debian's MinGW-w64 cross compiler,
# then runs the tests under wine. The window is not built: Debian has no Qt for that compiler.
#
#   scripts/windows_test.sh [BUILD_DIR]     (default: build-windows/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
jobs=$(nproc)

# googletest: its sources, built below with the cross compiler. locales: the code page locale.
"$root/scripts/install_packages.sh" cmake make g++-mingw-w64-x86-64-posix wine wine64 \
  googletest locales

# wine keeps its own Windows folder here, not in the user's home; and prints no debug chatter.
export WINEPREFIX=$build/wine WINEDEBUG=-all
mkdir -p "$build"

# Windows 10 and later can take UTF-8 as the ANSI code page; wine does for a locale that has no
# ANSI code page of its own, such as hi_IN. The tests written for a UTF-8 system then hold as
# they are. glibc must know the locale too, or wine cannot name files outside ASCII.
locales=$build/locales
mkdir -p "$locales"
[ -d "$locales/hi_IN.UTF-8" ] || localedef -i hi_IN -f UTF-8 "$locales/hi_IN.UTF-8" >/dev/null 2>&1 ||
  [ -d "$locales/hi_IN.UTF-8" ]
export LOCPATH=$locales
# bash itself looks only where it looked at its start, and would warn.
{ export LC_ALL=hi_IN.UTF-8 LANG=hi_IN.UTF-8; } 2>/dev/null

toolchain=$root/cmake/mingw-w64-x86_64.cmake
googletest=$build/googletest
if [ ! -f "$googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for Windows ($googletest)"
  cmake -S /usr/src/googletest -B "$build/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$googletest" >/dev/null
  cmake --build "$build/googletest-build" -j"$jobs" >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
fi

echo "== Windows build ($build)"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DIDN_WARNINGS_AS_ERRORS=ON -DIDN_GUI=OFF -DIDN_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$googletest" >/dev/null
# One wine server for the whole run, rather than one started and stopped per test (a server
# left running says so and fails, which is as good). Then wine's own start-up: a test program
# that came first once hung as it ended, while wine's services were still starting. Its status
# tells of the 32-bit half of wine, which these 64-bit programs do not need.
mkdir -p "$WINEPREFIX"
trap 'wineserver -k || true' EXIT
# Neither may hold on to this script's output: CMake and CTest wait for its end.
start_wine() {
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine wineboot --init </dev/null >/dev/null 2>&1 || true
}
start_wine
cmake --build "$build" -j"$jobs"

echo "== Windows tests under wine, ANSI code page UTF-8"
# Under a heavy parallel load wine now and then fails to start a program at all. The tests that
# failed run once more, one at a time; only a test that fails again fails the script.
if ! ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600; then
  echo "== in case wine could not start them, once more, one at a time:" \
    "$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')"
  if ! ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 600; then
    echo "windows_test: the tests above failed on the second run too" >&2
    exit 1
  fi
  echo "== all passed on the second run"
fi

# The list files once more in a code page of one byte a character, as most Windows systems
# have: the system's own decoder and encoder are at work, not the UTF-8 one; and a file name
# that code page lacks, through idnlist's arguments, and a UTF-8 list without a mark.
echo "== list-file tests and a name outside the code page under wine, ANSI code page 1252"
wineserver -k || true
wineserver -w
unset LOCPATH
export LC_ALL=C.UTF-8 LANG=C.UTF-8
start_wine
# As with the tests above: a program that fails runs once more, and fails the script only if it
# fails again.
run_under_wine() {
  wine "$@" && return
  echo "== in case wine could not start it, once more: $(basename "$1")"
  if ! wine "$@"; then
    echo "windows_test: $(basename "$1") failed on the second run too" >&2
    exit 1
  fi
  echo "== passed on the second run"
}
run_under_wine "$build/tests/list_file_test.exe"
run_under_wine "$build/tests/idnlist_test.exe" \
  --gtest_filter=Idnlist.FileNameOutsideTheCodePage:Idnlist.ReadsUtf8WithoutByteOrderMark
