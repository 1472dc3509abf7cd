#!/usr/bin/env bash
# Builds, then opens the window; without a display, converts the example list instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/idnlist-gui ]; then
  exec build/app/idnlist-gui
fi
echo "No display found: converting examples/names.txt with idnlist instead." >&2
echo "== idnlist encode examples/names.txt"
build/cli/idnlist encode examples/names.txt
echo "== and back: idnlist encode examples/names.txt | idnlist decode"
build/cli/idnlist encode examples/names.txt | build/cli/idnlist decode
