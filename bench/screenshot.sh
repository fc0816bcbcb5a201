#!/usr/bin/env bash
# Regenerates the picture of the player's window that the README shows: the demo track on the
# emulated LCD, under a private Xvfb, taken from the X server's own pixels.
# usage: bench/screenshot.sh BIN_DIR OUT.png
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: bench/screenshot.sh BIN_DIR OUT.png" >&2
  exit 2
fi
exec "$1/glowbar-window-screenshot" "$1" "$2"
