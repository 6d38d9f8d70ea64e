#!/usr/bin/env bash
# The Standalone app as a Linux user starts it:
#  1. without an X display (DISPLAY unset, or naming a display with no server): one line on
#     stderr that says so, exit status 1, no crash;
#  2. --help and --version, with and without a display: their text on stdout, exit status 0, no
#     window;
#  3. on a private X display with a JACK server (dummy driver) running and JACK chosen in its
#     settings: the app's ports appear in JACK, connected to the server's.
#
# usage: standalone_test.sh APP VERSION
#        standalone_test.sh --with-jack APP    (part 3 alone, run by part 3 on a private display)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# stop PID NAME: TERM, up to 5 s, then KILL
stop() {
    local pid=$1 name=$2
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
        sleep 0.1
    done
    echo "note: $name (pid $pid) did not stop on TERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# --- part 3: JACK, on the display that on_private_display.sh set up -----------------------------
if [[ ${1-} == --with-jack ]]; then
    app=$2
    for tool in jackd jack_lsp; do
        command -v $tool >/dev/null || fail "$tool not found (Debian package jackd2)"
    done

    work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-standalone-jack-XXXXXX") || fail "cannot create a scratch folder"
    export HOME="$work/home"
    export JACK_DEFAULT_SERVER="tessaryl-standalone-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
    unset JACK_START_SERVER XDG_CONFIG_HOME
    jackd_pid="" app_pid=""

    cleanup() {
        local status=$?
        stop "$app_pid" Tessaryl
        stop "$jackd_pid" jackd
        if ((status != 0)); then
            for log in jackd app; do
                [[ -s $work/$log.log ]] && { echo "--- $log log ---" >&2; tail -n 20 "$work/$log.log" >&2; }
            done
        fi
        rm -rf "$work"
        exit $status
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM

    # The app's settings, where the framework's standalone app keeps its audio device: JACK, the
    # server's own ports.
    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/Tessaryl.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF

    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 150); do
        timeout 2 jack_lsp >/dev/null 2>&1 && break
        kill -0 "$jackd_pid" 2>/dev/null || fail "jackd exited"
        sleep 0.1
    done

    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    ports=""
    for _ in $(seq 200); do
        ports=$(timeout 2 jack_lsp -c 2>/dev/null)
        grep -q '^Tessaryl:out_2$' <<<"$ports" && break
        kill -0 "$app_pid" 2>/dev/null || fail "the app exited (status $(wait "$app_pid"; echo $?))"
        sleep 0.1
    done

    echo "JACK's ports with the app running:"
    sed 's/^/    /' <<<"$ports"
    for port in in_1 in_2 out_1 out_2; do
        grep -q "^Tessaryl:$port\$" <<<"$ports" || fail "the app has no JACK port $port"
    done
    awk '/^Tessaryl:out_1$/ { getline; exit $1 != "system:playback_1" }' <<<"$ports" \
        || fail "the app's first output is not connected to the server's first playback port"
    exit 0
fi

# --- parts 1 and 2 ------------------------------------------------------------------------------
(($# == 2)) || { echo "usage: $0 APP VERSION" >&2; exit 2; }
app=$1 version=$2
[[ -x $app ]] || fail "no app at '$app' (build Tessaryl_Standalone first)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-standalone-XXXXXX") || fail "cannot create a scratch folder"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

# run NAME COMMAND...: runs COMMAND with a 20 s bound, its output in $work/NAME.out and .err;
# returns its exit status
run() {
    local name=$1
    shift
    timeout 20 "$@" >"$work/$name.out" 2>"$work/$name.err"
}

# A display number with no server behind it.
absent_display=""
for n in $(seq 400 499); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { absent_display=":$n"; break; }
done

for display in "" "$absent_display"; do
    if [[ -z $display ]]; then
        run no-display env -u DISPLAY "$app"
    else
        run no-display env DISPLAY="$display" "$app"
    fi
    status=$?
    what="without a display (DISPLAY ${display:-unset})"
    ((status == 1)) || fail "$what the app exits with status $status, expected 1$( ((status < 128)) || echo " (a crash)")"
    [[ ! -s $work/no-display.out ]] || fail "$what the app writes to stdout"
    (($(wc -l <"$work/no-display.err") == 1)) && grep -q 'display' "$work/no-display.err" \
        || fail "$what the app says: $(cat "$work/no-display.err")"
    echo "$what: exit status 1, \"$(cat "$work/no-display.err")\""
done

for option in --help --version; do
    for display in none private; do
        if [[ $display == none ]]; then
            run answer env -u DISPLAY "$app" $option
        else
            run answer bash "$here/on_private_display.sh" "$app" $option
        fi
        status=$?
        ((status == 0)) || fail "$option ($display display) exits with status $status"
        [[ ! -s $work/answer.err ]] || fail "$option ($display display) writes to stderr: $(cat "$work/answer.err")"
        if [[ $option == --version ]]; then
            [[ $(cat "$work/answer.out") == "Tessaryl $version" ]] || fail "--version says: $(cat "$work/answer.out")"
        else
            grep -q '^Usage: Tessaryl ' "$work/answer.out" && grep -q -- '--version' "$work/answer.out" \
                || fail "--help says: $(cat "$work/answer.out")"
        fi
    done
done
echo "--help and --version answer on stdout, with a display and without one"

bash "$here/on_private_display.sh" bash "$0" --with-jack "$app" || fail "the app does not run with JACK"

echo "PASS: the Standalone app answers without a display, --help and --version, and runs with JACK"
