#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every benchmark program beside this script and prints their figures as one table.
set -euo pipefail
bin="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
programs=(glowbar-bench-render glowbar-bench-line glowbar-bench-cpu glowbar-bench-lcdd glowbar-bench-prefs
  glowbar-bench-message glowbar-bench-desktop glowbar-bench-box glowbar-bench-soak
  glowbar-bench-levels)

printf '%-8s %-26s %-40s %14s  %s\n' group case figure value unit
for program in "${programs[@]}"; do
  if [ -x "$bin/$program" ]; then
    "$bin/$program"
  else
    echo "glowbar-bench: $program was not built" >&2
  fi
done
