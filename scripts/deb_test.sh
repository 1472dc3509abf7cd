#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB), has lintian judge it, installs it with apt-get as a
# user would, runs idnlist and its manual page from where the package put them, and removes it.
# Installs what it needs (dpkg-dev for dpkg-shlibdeps, lintian, man-db). CI runs it as a stage.
#
#   scripts/deb_test.sh [BUILD_DIR]     (default: build-deb/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-deb}")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

"$root/scripts/install_packages.sh" cmake make g++ pkg-config qt6-base-dev libicu-dev dpkg-dev \
  file lintian man-db

echo "== package ($build)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DIDN_WARNINGS_AS_ERRORS=ON \
  -DIDN_TESTS=OFF -DIDN_BENCH=OFF -DIDN_PYTHON=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/idnlist_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/idnlist_*_*.deb)
echo "$deb"
dpkg-deb --info "$deb" | grep -E '^ (Depends|Recommends):'

echo "== lintian"
# Warnings are shown; an error fails the stage. It refuses to run as root without being told.
lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"

echo "== installed with apt-get"
if dpkg-query -W -f='${Status}' idnlist 2>/dev/null | grep -q "install ok installed"; then
  echo "!! idnlist is installed already; this stage would remove it" >&2
  exit 1
fi
trap '"${sudo[@]}" apt-get remove -y -qq idnlist >/dev/null 2>&1 || true' EXIT
# Without the recommended fonts: the machine keeps the fonts the window's tests are written for.
(cd "$build" && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends ./idnlist_*.deb >/dev/null)
# A clean environment: the program found on PATH is the one the package put in /usr/bin.
run() { env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 MANWIDTH=80 "$@"; }
status=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    printf '!! %s: got %q, want %q\n' "$1" "$2" "$3" >&2
    status=1
  fi
}
check "idnlist on PATH" "$(run sh -c 'command -v idnlist')" /usr/bin/idnlist
check "idnlist encode" "$(printf 'münchen.de\n' | run idnlist encode)" xn--mnchen-3ya.de
check "idnlist --version" "$(run idnlist --version)" "idnlist $(dpkg-query -W -f='${Version}' idnlist)"
check "man idnlist" "$(run man -w idnlist)" /usr/share/man/man1/idnlist.1.gz
run man idnlist | grep -q '^SYNOPSIS' || { echo "!! man idnlist shows no SYNOPSIS" >&2; status=1; }
check "man idnlist-gui" "$(run man -w idnlist-gui)" /usr/share/man/man1/idnlist-gui.1.gz
# The window's libraries came with the package's dependencies.
missing=$(ldd /usr/bin/idnlist-gui | grep 'not found' || true)
check "libraries of idnlist-gui" "$missing" ""
for file in /usr/share/applications/idnlist-gui.desktop \
  /usr/share/icons/hicolor/128x128/apps/idnlist-gui.png \
  /usr/share/bash-completion/completions/idnlist /usr/share/zsh/vendor-completions/_idnlist \
  /usr/share/fish/vendor_completions.d/idnlist.fish; do
  [ -f "$file" ] || { echo "!! the package put no $file" >&2; status=1; }
done

echo "== removed"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq idnlist >/dev/null
trap - EXIT
[ ! -e /usr/bin/idnlist ] || { echo "!! /usr/bin/idnlist is still there" >&2; status=1; }
exit "$status"
