#!/usr/bin/env bash
# Runs a program on a private X server (Xvfb, on a free display number of its own) and stops the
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

# A display number well away from :0, which JUCE connects to when DISPLAY is not set (as other
# tests run it): numbers from 500 up in a random order, until a server stays up on one. Xvfb
# writes the number to the given descriptor once it accepts clients, and exits when another
# server has the number.
display=""
for n in $(shuf -i 500-999 -n 20); do
    : >"$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && { display=":$n"; break 2; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$xvfb_pid" 2>/dev/null && { kill -TERM "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; }
    xvfb_pid=""
done
[[ -n $display ]] || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb took no display" >&2; exit 1; }

export DISPLAY=$display

if (($(id -u) == 0)); then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
else
    "$@"
fi
