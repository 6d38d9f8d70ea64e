#!/usr/bin/env bash
# Runs a program on a private X server (Xvfb, on a display number it picks itself) and stops the
# server afterwards. Run as root, the program runs as "nobody": the plug-in keeps its window scale
# in a system folder when it may write there, and a test must leave that alone.
#
# usage: on_private_display.sh PROGRAM [ARGS...]
set -uo pipefail

(($#)) || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb not found (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-display-XXXXXX") || exit 1
xvfb_pid=""

cleanup() {
    local status=$?
    if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it took to the given descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/display ]] || { echo "FAIL: Xvfb took no display in 10 s" >&2; exit 1; }

export DISPLAY=":$(head -n 1 "$work/display")"

if (($(id -u) == 0)); then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
else
    "$@"
fi
