#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Regenerates the pictures that the README and the help pages show: the player's window with a
# piece of music on the emulated LCD, under a private Xvfb, taken from the X server's own pixels;
# and beside it the bars of a sweep and of music on 20x2 and 40x4, as the emulated LCD draws them.
# usage: bench/screenshot.sh BIN_DIR OUT.png
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: bench/screenshot.sh BIN_DIR OUT.png" >&2
  exit 2
fi
"$1/glowbar-window-screenshot" "$1" "$2"
exec "$1/glowbar-level-pictures" "$1" "$(dirname "$2")"
