#!/usr/bin/env bash
# make run without a display: fails with the hint to use a virtual display, and never gets as far as
# configuring a build folder.
set -uo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
output=$(make -C "$src" --no-print-directory run BUILD="$scratch/build" 2>&1)
status=$?
fail() { echo "FAIL: $*"; echo "$output"; exit 1; }
[ $status -ne 0 ] || fail "make run succeeded without a display"
grep -q 'xvfb-run -a make run' <<<"$output" || fail "no hint to use a virtual display"
[ ! -e "$scratch/build" ] || fail "a build folder was configured before the display check"
echo "1 passed, 0 failed"
