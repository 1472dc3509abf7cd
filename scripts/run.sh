#!/usr/bin/env bash
# Builds, then opens the window; without a display, converts the example list instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Installs Debian's Noto fonts for the scripts no installed font holds, so that names in them
# show as letters, not boxes: a fresh Debian machine has only DejaVu, which holds none of
# Chinese, Japanese, Korean, Thai, Devanagari or emoji.
install_window_fonts() {
  scripts/install_packages.sh fontconfig
  holds() { [ -n "$(fc-list ":lang=$1" family)" ]; }
  local fonts=()
  { holds zh-cn && holds ja && holds ko; } || fonts+=(fonts-noto-cjk)
  { holds th && holds hi; } || fonts+=(fonts-noto-core)
  holds und-zsye || fonts+=(fonts-noto-color-emoji)
  if ((${#fonts[@]})); then
    echo "Installing fonts for names the installed fonts cannot show: ${fonts[*]}" >&2
    scripts/install_packages.sh "${fonts[@]}"
  fi
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/idnlist-gui ]; then
  install_window_fonts
  exec build/app/idnlist-gui
fi
echo "No display found: converting examples/names.txt with idnlist instead." >&2
echo "== idnlist encode examples/names.txt"
build/cli/idnlist encode examples/names.txt
echo "== and back: idnlist encode examples/names.txt | idnlist decode"
build/cli/idnlist encode examples/names.txt | build/cli/idnlist decode
