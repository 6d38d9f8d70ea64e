#!/usr/bin/env bash
# A second, independent host for the LV2 binary: jalv runs it on a JACK server with the dummy
# driver, ecasound plays a test file into it and records what comes back, and the recording must
# be the processor's own output for that file (rendered by render_through_processor), with the
# loud part compressed and the quiet part not. It runs twice: once with the settings in a saved
# state, once with them set on the plug-in's control ports (jalv's command line and console).
#
# Every server and client this script starts is stopped by its process id, on every exit path.
#
# usage: jalv_ecasound_test.sh --bundle DIR.lv2 --uri PLUGIN_URI --render RENDER_TOOL --compare COMPARE_TOOL
set -uo pipefail

bundle="" uri="" render_tool="" compare_tool=""

while (($#)); do
    case $1 in
        --bundle) bundle=$2; shift 2 ;;
        --uri) uri=$2; shift 2 ;;
        --render) render_tool=$2; shift 2 ;;
        --compare) compare_tool=$2; shift 2 ;;
        *) echo "usage: $0 --bundle DIR.lv2 --uri PLUGIN_URI --render TOOL --compare TOOL" >&2; exit 2 ;;
    esac
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -d $bundle ]] || fail "no LV2 bundle at '$bundle' (build Tessaryl_LV2 first)"
[[ -n $uri ]] || fail "no plug-in URI given"
[[ -x $render_tool ]] || fail "render tool '$render_tool' missing"
[[ -x $compare_tool ]] || fail "compare tool '$compare_tool' missing"

declare -A package_of=([jackd]=jackd2 [jack_lsp]=jackd2 [jalv]=jalv [ecasound]=ecasound
                       [sox]=sox [timeout]=coreutils [mkfifo]=coreutils [stdbuf]=coreutils)
for tool in "${!package_of[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool not found (Debian package ${package_of[$tool]})"
done

# --- scratch folder, HOME and JACK server name of our own ------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-jalv-XXXXXX") || fail "cannot create a scratch folder"
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
export JACK_DEFAULT_SERVER="tessaryl-test-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
unset JACK_START_SERVER
export JACK_NO_START_SERVER=1

jackd_pid="" jalv_pid="" eca_pid=""

stop() { # stop PID NAME: TERM, wait up to 5 s, then KILL
    local pid=$1 name=$2
    [[ -n $pid ]] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
        sleep 0.1
    done
    echo "note: $name (pid $pid) did not stop on TERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cleanup() {
    local status=$?
    exec 3>&-
    stop "$eca_pid" ecasound
    stop "$jalv_pid" jalv
    stop "$jackd_pid" jackd
    if ((status != 0)); then
        for log in jackd jalv ecasound; do
            [[ -s $work/$log.log ]] && { echo "--- $log log ---" >&2; tail -n 30 "$work/$log.log" >&2; }
        done
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() { # wait_for SECONDS WHAT NAME PID COMMAND...: polls every 0.1 s while NAME's PID lives
    local seconds=$1 what=$2 name=$3 pid=$4
    shift 4
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || fail "$name (pid $pid) exited while waiting for $what"
        sleep 0.1
    done
    fail "timed out after ${seconds} s waiting for $what"
}

# --- the test signal ------------------------------------------------------------------------
# Two different sweeps on the two channels (so one delay fits), quiet then loud then quiet:
#   0.0-0.5 s silence, 0.5-2.0 s at -30 dBFS (below the threshold), 2.0-4.0 s at -6 dBFS
#   (far above it), 4.0-5.5 s at -30 dBFS, 5.5-6.0 s silence.
rate=48000
# The dummy driver keeps real time: a long period leaves every client room to finish its cycle
# on a busy machine, where a missed cycle would drop audio from the recording.
block=2048
# shellcheck source=test_signal.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_signal.sh"
make_test_signal "$work" $rate || fail "sox could not make the test signal"

# Threshold control 24 (engine threshold -24 dB), 4:1, oversampling 2x: the loud part is
# compressed, the quiet part is not, and the oversampled chain runs.
settings=(knob3=24 knob4=2 os=1)

# The render tool also writes the processor's state with these settings in the form in which jalv
# saves and loads a plug-in state ("jalv -l DIR"): the plug-in's own state and no port values.
"$render_tool" "$work/input.wav" "$work/expected.wav" --block $block --preroll 2 \
    --lv2-state "$work/state" "$uri" "${settings[@]}" || fail "the render tool failed"

# --- JACK, then jalv and ecasound, once per way of giving jalv the settings -------------------
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r $rate -p $block >"$work/jackd.log" 2>&1 &
jackd_pid=$!
wait_for 15 "the JACK server" jackd "$jackd_pid" timeout 2 jack_lsp

duration=$(sox --i -D "$work/input.wav")
record_seconds=$(awk -v d="$duration" 'BEGIN { printf "%.1f", d + 1.5 }')

# run_jalv NAME COMMANDS JALV_ARGS...: starts jalv with the plug-in, types COMMANDS (lines) into
# its console, lets ecasound play the test file through it and record what comes back, and
# compares the recording with the processor's own output for the file.
run_jalv() {
    local name=$1 commands=$2
    shift 2
    rm -f "$work/jalv.in" "$work/recorded.wav"
    : >"$work/jalv.log"

    # jalv reads commands from standard input and quits at its end: keep a pipe open to it.
    mkfifo "$work/jalv.in"
    stdbuf -oL -eL jalv -n tessaryl_fx -x "$@" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    exec 3>"$work/jalv.in"
    wait_for 20 "jalv's ports" jalv "$jalv_pid" bash -c 'timeout 2 jack_lsp | grep -q "^tessaryl_fx:audio_out_2$"'

    grep -q "^Plugin: *$uri\$" "$work/jalv.log" || fail "$name: jalv did not load $uri"
    kill -0 "$jalv_pid" 2>/dev/null || fail "$name: jalv stopped after loading the plug-in"

    [[ -z $commands ]] || printf '%s\n' "$commands" >&3
    echo controls >&3

    # Let the plug-in run on silence for a while, as the rendering does before the file starts.
    sleep 1

    # ecasound plays the file into jalv's inputs and records jalv's outputs, both through its own
    # JACK ports connected to the "tessaryl_fx" client; it stops after the given time. JACK runs
    # freewheeling meanwhile: cycles follow one another without a clock, so that a busy machine
    # cannot make a client miss its cycle and drop audio from the recording.
    timeout 10 jack_freewheel y >/dev/null 2>&1 || fail "$name: cannot make JACK freewheel"
    timeout 60 ecasound -q -G:jack,tessaryl_eca,notransport \
        -a:play -f:f32_le,2,$rate -i:"$work/input.wav" -o:jack,tessaryl_fx \
        -a:record -f:f32_le,2,$rate -i:jack,tessaryl_fx -o:"$work/recorded.wav" \
        -t:"$record_seconds" >"$work/ecasound.log" 2>&1 &
    eca_pid=$!
    wait "$eca_pid"
    local eca_status=$?
    eca_pid=""
    timeout 10 jack_freewheel n >/dev/null 2>&1 || fail "$name: cannot stop JACK freewheeling"
    ((eca_status == 0)) || fail "$name: ecasound failed (exit $eca_status)"
    [[ -s $work/recorded.wav ]] || fail "$name: ecasound recorded nothing"

    kill -0 "$jalv_pid" 2>/dev/null || fail "$name: jalv stopped while the file played"

    "$compare_tool" "$work/input.wav" "$work/expected.wav" "$work/recorded.wav" 2.5 3.9 0.9 1.9 \
        || fail "$name: the recording through jalv is not the processor's output for the input"

    exec 3>&-
    stop "$jalv_pid" jalv
    jalv_pid=""
    cp "$work/jalv.log" "$work/jalv-$name.log"
}

# 1. A saved state that holds no port values: the state holds over the ports, which the host
#    leaves at their defaults.
run_jalv state "" -l "$work/state"

# 2. The control ports: two set on jalv's command line, one typed into its console, and jalv's
#    "controls" command lists them at the values set.
run_jalv controls "knob4 = 2" -c knob3=24 -c os=1 "$uri"
for control in "knob3 = 24.000000" "knob4 = 2.000000" "os = 1.000000"; do
    grep -q "^\(> \)*$control\$" "$work/jalv-controls.log" || fail "jalv's controls do not show $control"
done
echo "jalv's controls after -c knob3=24 -c os=1 and \"knob4 = 2\":"
sed -n '/^\(> \)*knob1 = /,/^\(> \)*os = /p' "$work/jalv-controls.log" | tail -n 13

echo "PASS: jalv on a dummy JACK server, fed by ecasound, produced the processor's output from a saved state and from its control ports"
