#!/usr/bin/env bash
# scripts/screenshot as a user runs it, from a folder of their own with a relative --build and a
# relative output folder: both pictures land in the caller's folder, and each holds the whole
# window: the one at 1.5 times is 450 x 194 pixels larger than the one at the design size (900 x
# 388), the window's frame being the same in both.
#
# usage: screenshot_test.sh REPOSITORY BUILD
set -uo pipefail

repository=$(cd "${1:?usage: $0 REPOSITORY BUILD}" && pwd)
build=$(cd "${2:?usage: $0 REPOSITORY BUILD}" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-screenshot-test-XXXXXX") || fail "cannot create a scratch folder"
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/the-build"

(cd "$work" && "$repository/scripts/screenshot" --build the-build shots) >"$work/screenshot.log" 2>&1 \
    || { cat "$work/screenshot.log" >&2; fail "scripts/screenshot --build the-build shots failed"; }
cat "$work/screenshot.log"

small="$work/shots/tessaryl-900x388.png" large="$work/shots/tessaryl-1350x582.png"
[[ -f $small && -f $large ]] || fail "the pictures are not in the caller's folder: $(ls -R "$work")"

read -r small_width small_height < <(identify -format '%w %h\n' "$small")
read -r large_width large_height < <(identify -format '%w %h\n' "$large")
echo "pictures: ${small_width}x$small_height and ${large_width}x$large_height"
((large_width - small_width == 450 && large_height - small_height == 194)) \
    || fail "the picture at 1.5 times is not the whole window: ${large_width}x$large_height against ${small_width}x$small_height"

echo "PASS: scripts/screenshot writes whole windows into the caller's folder"
