#!/bin/sh
# Installs the build into a scratch prefix and reads the installed manual page as a user would:
# neither man nor groff may warn, in a plain or a UTF-8 locale, on idnlist's page or the window's,
# and idnlist's names every option that --help lists.
#
#   tests/man_page_test.sh BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
# Compressed as Debian keeps manual pages; a Windows build installs it as it is.
page=$prefix/share/man/man1/idnlist.1.gz
[ -f "$page" ] || page=$prefix/share/man/man1/idnlist.1
if [ ! -f "$page" ]; then
  echo "cmake --install left no manual page at $page"
  exit 1
fi
pages=$page
gui_page=$prefix/share/man/man1/idnlist-gui.1.gz
[ ! -d "$prefix/share/applications" ] || pages="$pages $gui_page"
for each in $pages; do
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$each" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      printf 'man -l %s in the %s locale warns:\n%s\n' "$each" "$locale" "$warnings"
      exit 1
    fi
  done
done
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page")
for option in $("$prefix/bin/idnlist" --help | grep -oE '(^|[ ,])-(-[a-z][a-z0-9-]*|[a-z])' | tr -d ' ,'); do
  if ! printf '%s\n' "$rendered" | grep -q -e "$option"; then
    echo "the manual page does not mention $option, which --help lists"
    exit 1
  fi
done
