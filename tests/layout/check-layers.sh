#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks which way the includes go, folder by folder, and that nothing only tests use ships in
# the platform library. Usage: check-layers.sh SOURCE_DIR PLATFORM_LIBRARY
set -u
top="$1" library="$2"
cd "$top" || exit 2
failed=0

# Lines of FILES... that include a header matching PATTERN: each is a layer crossed the wrong way.
forbid() {
	local rule="$1" pattern="$2"
	shift 2
	local hits
	hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" 2>/dev/null)
	if [ -n "$hits" ]; then
		echo "$rule:"
		echo "$hits"
		failed=1
	fi
}

sources() { find "$@" -name '*.cpp' -o -name '*.h' | grep -v '/build/'; }

forbid "the platform knows nothing above it" \
	'addon/|player/|mtxorb/|settings/|charset/|module/|cmdline/|version/|tests/' $(sources platform)
forbid "the platform's private headers stay inside it and its tests" \
	'([^">]*/)?private/' $(sources addon player mtxorb settings charset module cmdline bench fuzz)
forbid "the add-on sees of the player only its plug-in interface" \
	'player/(engine|desktop|window|frontend)/' $(sources addon)
forbid "the module emulator knows neither the add-on nor the player" \
	'addon/|player/|settings/' $(sources mtxorb)
forbid "shared libraries below the programs know neither the add-on nor the player" \
	'addon/|player/|mtxorb/' $(sources settings charset module cmdline)
forbid "the player's engine and its parts sit below the program" \
	'player/main' $(sources player)
forbid "benchmarks take from the tests only their harness" \
	'tests/[^h]' $(sources bench)

# The hooks that only tests link.
exports=$(nm -D --defined-only "$library" | c++filt)
for hook in set_serial_device_folder_for_tests post_click find_window get_window_image; do
	if grep -q "\b$hook(" <<<"$exports"; then
		echo "$library exports the test hook $hook"
		failed=1
	fi
done

[ $failed -eq 0 ] && echo "layers: every include goes the right way"
exit $failed
