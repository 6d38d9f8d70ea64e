#!/usr/bin/env bash
# The plug-in in Ardour 7, headless on its Dummy backend, installed as a user installs it.
#
# `cmake --install` puts the build into a scratch HOME (~/.vst3, ~/.lv2), where Ardour finds it.
# Then, for the VST3 and for the LV2:
#  1. a 48 kHz session with a stereo track, the test signal on it and the plug-in inserted, its
#     parameters set through Ardour's controls (ardour7-lua);
#  2. ardour7-export bounces it in a fresh process, and the bounce must be the processor's own
#     rendering of the signal with the same settings, moved earlier by the reported latency (so
#     Ardour compensated exactly that latency);
#  3. the session reloaded in a fresh process must give back every parameter, and Ardour must see
#     the latency 0, 3, 4 and 5 samples for "os" off, 2x, 4x and 8x;
#  4. with every parameter changed and saved, a second reload must give those back, through one
#     control of Ardour's per parameter (the LV2's control ports, no LV2 property);
#  5. an automation lane on the threshold: the LV2's bounce must be the VST3's, within a block's
#     timing while the lane moves, and the lane must change the level.
#
# usage: ardour_test.sh --cmake CMAKE --build BUILD_DIR --uri LV2_URI --render RENDER_TOOL
#                       --compare COMPARE_TOOL
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cmake="" build="" uri="" render_tool="" compare_tool=""

while (($#)); do
    case $1 in
        --cmake) cmake=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --uri) uri=$2; shift 2 ;;
        --render) render_tool=$2; shift 2 ;;
        --compare) compare_tool=$2; shift 2 ;;
        *) echo "usage: $0 --cmake CMAKE --build DIR --uri URI --render TOOL --compare TOOL" >&2; exit 2 ;;
    esac
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -f $build/CMakeCache.txt ]] || fail "no build at '$build'"
[[ -n $uri ]] || fail "no LV2 URI given"
for tool in "$cmake" "$render_tool" "$compare_tool"; do
    [[ -x $tool ]] || fail "tool '$tool' missing"
done

scanner=/usr/lib/ardour7/ardour-vst3-scanner
declare -A package_of=([ardour7-lua]=ardour [ardour7-export]=ardour [$scanner]=ardour [sox]=sox
                       [python3]=python3 [timeout]=coreutils)
for tool in "${!package_of[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool not found (Debian package ${package_of[$tool]})"
done

# --- a scratch HOME: Ardour's configuration and plug-in caches, and the installed plug-in ---------
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-ardour-XXXXXX") || fail "cannot create a scratch folder"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
unset VST3_PATH ARDOUR_BACKEND
# Ardour looks for LV2s only in the user's folder of the scratch HOME, where the install puts
# the plug-in; this also spares each Ardour process reading every LV2 on the machine (2 s).
export LV2_PATH="$HOME/.lv2"
mkdir -p "$HOME"

show_log() { # show_log FILE: the end of a tool's log, after a failure
    [[ -s $1 ]] && { echo "--- $(basename "$1") ---" >&2; tail -n 30 "$1" >&2; }
}

"$cmake" --install "$build" --prefix "$HOME/.local" >"$work/install.log" 2>&1 \
    || { show_log "$work/install.log"; fail "cmake --install failed"; }
vst3_bundle="$HOME/.vst3/Tessaryl.vst3"
[[ -d $vst3_bundle && -d $HOME/.lv2/Tessaryl.lv2 && -x $HOME/.local/bin/Tessaryl ]] \
    || fail "the install did not put the VST3, LV2 and Standalone into the user's folders"

# The headless tools read VST3 plug-ins only from the scanner's cache, which is taken as stale
# when the bundle is newer than it.
find "$vst3_bundle" -exec touch -h -d '-1 minute' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q -f "$vst3_bundle" >"$work/scan.log" 2>&1 \
    || { show_log "$work/scan.log"; fail "Ardour's VST3 scanner failed on the installed bundle"; }

# --- the test signal: quiet, loud, quiet (as in the jalv test) -------------------------------------
rate=48000
# shellcheck source=test_signal.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_signal.sh"
make_test_signal "$work" $rate || fail "sox could not make the test signal"

# --- the parameters ----------------------------------------------------------------------------
# Ardour numbers a VST3's parameters by their index and an LV2's by its port index: the LV2's
# control ports follow its nine ports of other kinds, in parameter order.
lv2_first_port=9

# ID, range start and end and skew (the VST3 normalises with them), then two settings that differ
# in every parameter, each parameter away from its default in at least one of them. Setting A
# compresses the loud part hard and leaves the quiet part near its level; it is bounced.
table=(
    # id              start  end  skew  A     B
    "knob1            0      100  1     10    60"
    "knob2            -48    24   1.8   0.5   -6"
    "knob3            -10    24   1     24    5"
    "knob4            1      4    1     2     4"
    "knob5            1      6    1     3     6"
    "knob6            1      6    1     4     6"
    "knob7            -48    24   1.8   -0.5  12"
    "knob8            1      5    1     2     5"
    "knob9            1      2    1     1.5   2"
    "AutoGain_power   0      1    1     0     1"
    "sideChain_power  0      1    1     1     0"
    "transX_power     0      1    1     0     1"
    "os               0      3    1     1     2"
)
os_index=12
parameter_names=("Wet/Dry" "Input Gain" "Threshold" "Ratio" "Attack" "Release" "Makeup Gain" "Freq" "Lift"
                 "AutoGain Power" "sideChain Power" "transX Power" "OverSampling")

normalised() { # normalised VALUE START END SKEW
    awk -v v="$1" -v s="$2" -v e="$3" -v k="$4" 'BEGIN { p = (v - s) / (e - s); printf "%.9g", k == 1 ? p : p ^ k }'
}

# control_value FORMAT INDEX VALUE: Ardour's number and value of parameter INDEX set to VALUE
control_value() {
    local id start end skew
    read -r id start end skew _ <<<"${table[$2]}"
    if [[ $1 == VST3 ]]; then
        echo "$2 $(normalised "$3" "$start" "$end" "$skew")"
    else
        echo "$((lv2_first_port + $2)) $3"
    fi
}

# expected_values FORMAT SETTING: "NUMBER<tab>VALUE" per parameter of a setting (A or B)
expected_values() {
    local index=0 row a b
    for row in "${table[@]}"; do
        read -r _ _ _ _ a b <<<"$row"
        control_value "$1" $index "$([[ $2 == A ]] && echo "$a" || echo "$b")" | tr ' ' '\t'
        index=$((index + 1))
    done
}

# controls FORMAT SETTING: the CONTROL=VALUE arguments of a setting for Ardour
controls() {
    expected_values "$1" "$2" | tr '\t' '='
}

# The threshold lane, in frames, in the loud part: 24 up to 2.5 s, down to 8 at 2.6 s, up from 3.2 s
# to 20 at 3.3 s. Ardour's Dummy backend runs blocks of 1024 frames.
threshold_lane=(0=24 120000=24 124800=8 153600=8 158400=20)
ardour_block=1024

render_settings=()
for row in "${table[@]}"; do
    read -r id _ _ _ a _ <<<"$row"
    render_settings+=("${id//_/ }=$a")
done

# --- Ardour's tools, bounded -----------------------------------------------------------------
ardour_lua() { # ardour_lua LOG ARGS...: runs the session script
    local log=$1
    shift
    timeout 60 ardour7-lua "$here/ardour_session.lua" "$@" >"$log" 2>&1 \
        || { show_log "$log"; fail "ardour7-lua $1 failed (see above)"; }
}

# ardour7-export itself sometimes fails, with or without a plug-in: it aborts on a double free in
# Ardour's PortExportChannel destructor, crashes, or hangs (the butler waiting in
# Session::start_audio_export for transport work no process cycle runs), together about 1 run in
# 10. A bounce that did not finish cleanly is retried; one takes 3 s on an idle machine, so 30 s
# is ample on a busy one.
bounce() { # bounce SESSION_FOLDER NAME OUTPUT
    local attempt status
    for attempt in 1 2 3; do
        rm -f "$3"
        timeout 30 ardour7-export -s $rate -b float -o "$3" "$1" "$2" >"$work/export.log" 2>&1
        status=$?
        ((status == 0)) && [[ -s $3 ]] && return 0
        echo "note: ardour7-export attempt $attempt did not finish (exit $status)" >&2
    done
    show_log "$work/export.log"
    fail "ardour7-export did not bounce $2"
}

# check_values FORMAT SETTING ACTUAL_FILE: every parameter as expected
check_values() {
    awk -F '\t' -v what="$1 setting $2" '
        NR == FNR { expected[$1] = $2; next }
        { actual[$1] = $2 }
        END {
            bad = 0
            for (id in expected) {
                if (!(id in actual)) { printf "FAIL: %s: no value for %s\n", what, id; bad = 1; continue }
                d = actual[id] - expected[id]; if (d < 0) d = -d
                if (d > 1e-4) { printf "FAIL: %s: %s is %s, expected %s\n", what, id, actual[id], expected[id]; bad = 1 }
            }
            exit bad
        }' <(expected_values "$1" "$2") "$3" >&2
}

# restored_values REOPEN_LOG: "NUMBER<tab>VALUE" per control, as Ardour's controls read after a
# reload
restored_values() {
    sed -n 's/^control \([0-9]*\) \([^ ]*\) .*/\1\t\2/p' "$1"
}

# check_one_control_per_parameter FORMAT REOPEN_LOG: Ardour shows each parameter once, by its
# name, and no LV2 property beside the controls
check_one_control_per_parameter() {
    local name
    ! grep -q '^property ' "$2" || fail "$1: Ardour shows LV2 properties: $(grep '^property ' "$2" | tr '\n' ' ')"
    for name in "${parameter_names[@]}"; do
        (($(grep -c "^control [0-9]* [^ ]* $name\$" "$2") == 1)) \
            || fail "$1: Ardour does not show exactly one control named \"$name\""
    done
}

# --- the processor's own rendering of setting A ------------------------------------------------
mkdir -p "$work/render-home"
HOME="$work/render-home" "$render_tool" "$work/input.wav" "$work/expected.wav" --block 1024 --preroll 2 \
    --compensate-latency "${render_settings[@]}" >"$work/render.log" 2>&1 \
    || { show_log "$work/render.log"; fail "the render tool failed"; }

for format in VST3 LV2; do
    echo "--- $format ---"
    session="$work/$format"
    plugin=$([[ $format == VST3 ]] && echo Tessaryl || echo "$uri")
    mapfile -t setting_a < <(controls $format A)
    mapfile -t setting_b < <(controls $format B)

    ardour_lua "$work/create-$format.log" create "$session" "$format" "$format" "$plugin" "${setting_a[@]}"
    sox "$work/input.wav" "$work/left.wav" remix 1 && sox "$work/input.wav" "$work/right.wav" remix 2 \
        || fail "sox could not split the test signal"
    python3 "$here/ardour_add_region.py" "$session" "$format" signal "$work/left.wav" "$work/right.wav" \
        || fail "could not put the test signal into the session"

    bounce "$session" "$format" "$work/bounce-$format.wav"
    "$compare_tool" "$work/input.wav" "$work/expected.wav" "$work/bounce-$format.wav" 2.5 3.9 0.9 1.9 \
        >"$work/compare-$format.log" 2>&1 || { cat "$work/compare-$format.log" >&2; fail "$format: the bounce is not the processor's output"; }
    cat "$work/compare-$format.log"
    grep -q "^host delay: 0 samples" "$work/compare-$format.log" \
        || fail "$format: Ardour did not compensate exactly the latency the plug-in reports"

    # First reload: setting A back, the latency at each factor, then setting B saved.
    ardour_lua "$work/reopen-a-$format.log" reopen "$session" "$format" reloaded-a \
        latency $(control_value $format $os_index 1) "${setting_b[@]}"
    restored_values "$work/reopen-a-$format.log" >"$work/values-a-$format" \
        || fail "$format: cannot read the parameters after the first reload"
    check_values $format A "$work/values-a-$format" || fail "$format: the reload lost parameters of setting A"

    latencies=$(sed -n 's/^latency [0-3] //p' "$work/reopen-a-$format.log" | tr '\n' ' ')
    echo "$format: latency Ardour sees for os off, 2x, 4x, 8x: $latencies"
    [[ $latencies == "0 3 4 5 " ]] || fail "$format: Ardour sees the latencies $latencies, expected 0 3 4 5"

    # Second reload: setting B back.
    ardour_lua "$work/reopen-b-$format.log" reopen "$session" "$format" reloaded-b
    restored_values "$work/reopen-b-$format.log" >"$work/values-b-$format" \
        || fail "$format: cannot read the parameters after the second reload"
    check_values $format B "$work/values-b-$format" || fail "$format: the reload lost parameters of setting B"
    check_one_control_per_parameter $format "$work/reopen-b-$format.log"
    echo "$format: Ardour's controls after the second reload:"
    grep '^control ' "$work/reopen-b-$format.log" | sed 's/^/    /'

    # An automation lane on the threshold, over setting A (the first reload's snapshot), bounced.
    lane=()
    for point in "${threshold_lane[@]}"; do
        lane+=("${point%%=*}=$(control_value $format 2 "${point#*=}" | cut -d' ' -f2)")
    done
    ardour_lua "$work/automate-$format.log" automate "$session" reloaded-a automated \
        "$(control_value $format 2 0 | cut -d' ' -f1)" "${lane[@]}"
    bounce "$session" automated "$work/automated-$format.wav"
    echo "$format: bounce, reloads, latencies and automation as expected (${SECONDS} s since the start)"
done

# The LV2's bounce with the threshold lane against the VST3's: the same but while the lane moves
# (and the compressor settles after it), where it must follow within a block's timing.
python3 "$here/compare_bounces.py" "$work/automated-VST3.wav" "$work/automated-LV2.wav" $ardour_block 2.45 3.6 \
    --level-change 2.1 2.5 2.7 3.1 3 || fail "the LV2's bounce with a threshold lane is not the VST3's"

echo "PASS: Ardour bounced, reloaded and compensated the installed VST3 and LV2"
