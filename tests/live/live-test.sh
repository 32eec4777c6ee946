#!/usr/bin/env bash
# The standalone end to end on a JACK server of its own (dummy driver, no sound card): a 220 Hz
# tone into ZEB-VARN's inputs, +7 semitones out of both outputs; the state kept across a window
# close, SIGTERM and SIGINT; then the inputs left unconnected, the server stopped under it, servers
# at 44.1 kHz and 96 kHz / 64, and no server at all (ALSA then).
#
#   live-test.sh <standalone> <live_settings> <jack_probe>      (on a display: run under xvfb-run)
#
# Every process it starts is ended by its own PID; the throw-away HOME is removed.

set -uo pipefail

standalone=$1
settings=$2
probe=$3

expected=329.63 # 220 Hz up 7 semitones

work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER="zebvarn-live-$$"
export JACK_NO_AUDIO_RESERVATION=1

jack_pid=""
app_pid=""
window=""
failures=0
xruns=0
started=$(date +%s)

cleanup()
{
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail()
{
    echo "  FAIL: $*"
    failures=$((failures + 1))
}

start_jack() # <rate> <period>
{
    echo "JACK server $JACK_DEFAULT_SERVER: dummy driver, $1 Hz / $2 frames"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "$1" -p "$2" >>"$work/jackd.log" 2>&1 &
    jack_pid=$!

    if ! jack_wait -w -t 10 >/dev/null 2>&1; then
        echo "the JACK server did not start:"
        cat "$work/jackd.log"
        exit 1
    fi
}

stop_jack()
{
    kill "$jack_pid"
    wait "$jack_pid" 2>/dev/null
    jack_pid=""
}

start_app()
{
    "$standalone" >>"$work/standalone.log" 2>&1 &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZEB-VARN$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no ZEB-VARN window"
}

# Waits up to 10 s for the standalone to end and checks its exit code.
expect_exit_0() # <how it was asked to quit>
{
    local rc
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done

    if kill -0 "$app_pid" 2>/dev/null; then
        fail "$1: still running 10 s later"
        kill -KILL "$app_pid"
    fi

    wait "$app_pid"
    rc=$?
    app_pid=""
    echo "  $1: exit code $rc"
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}

run_probe() # <jack_probe options...>
{
    local out rc n
    out=$("$probe" "$@")
    rc=$?
    echo "$out"
    n=$(sed -n 's/.*xruns while probing: \([0-9]*\).*/\1/p' <<<"$out" | head -n 1)
    xruns=$((xruns + ${n:-0}))
    [ "$rc" -eq 0 ] || fail "jack_probe $*"
}

hear_plus_7()
{
    run_probe --tone 220 --expect "$expected" --seconds 3
}

saved_glide()
{
    "$settings" show | sed -n 's/.*glide=\([0-9.]*\).*/\1/p'
}

# The window's own title-bar close button, as a user clicks it.
click_close()
{
    local WIDTH
    eval "$(xdotool getwindowgeometry --shell "$window" | grep '^WIDTH=')"
    xdotool mousemove --window "$window" $((WIDTH - 19)) 17 click 1
}

# One wheel step on the GLIDE knob (button 4 up, 5 down): a change of state that only the running
# program knows, so that finding it in the settings file afterwards shows that the quit saved it.
nudge_glide() # <4|5>
{
    xdotool mousemove --window "$window" 490 596 sleep 0.2 click "$1" sleep 0.5
}

# Changes the state, asks the standalone to quit, checks the exit code and the saved state.
quit_keeping_state() # <how> <wheel button>
{
    local before after
    before=$(saved_glide)
    nudge_glide "$2"

    case $1 in
        "window close") click_close ;;
        SIGTERM) kill -TERM "$app_pid" ;;
        SIGINT) kill -INT "$app_pid" ;;
    esac

    expect_exit_0 "$1"
    after=$("$settings" show)
    echo "  saved state: $after (glide was $before)"
    grep -q "pitch=7 " <<<"$after" || fail "$1: pitch not kept"
    [ "$(saved_glide)" != "$before" ] || fail "$1: the glide change was not saved"
}

start_jack 48000 512
echo "settings with JACK, input unmuted, pitch +7 st: $("$settings" write 7)"

for how in "window close" SIGTERM SIGINT; do
    echo "run: 220 Hz in, quit by $how"
    start_app
    hear_plus_7
    [ "$how" = SIGTERM ] && button=5 || button=4
    quit_keeping_state "$how" "$button"
done

echo "run: restarted after SIGINT, then the inputs left unconnected"
start_app
hear_plus_7
run_probe --tone 0 --seconds 1
kill -TERM "$app_pid"
expect_exit_0 SIGTERM

echo "run: the JACK server stopped under the standalone"
start_app
run_probe --tone 220 --expect "$expected" --seconds 1
stop_jack
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the standalone died with the server"
kill -TERM "$app_pid"
expect_exit_0 SIGTERM

for setup in "44100 512" "96000 64"; do
    start_jack $setup
    echo "run: server at ${setup% *} Hz / ${setup#* } frames"
    start_app
    hear_plus_7
    kill -TERM "$app_pid"
    expect_exit_0 SIGTERM
    stop_jack
done

# The settings still select JACK; JUCE falls back to ALSA, here a device with no sound card that
# writes what it plays to a file.
echo "run: no JACK server, an ALSA device"
cat >"$HOME/.asoundrc" <<EOF
pcm.varnlive {
    type file
    slave.pcm "null"
    file "$work/alsa-out.raw"
    format "raw"
    hint {
        show on
        description "ZEB-VARN live test"
    }
}
EOF
start_app
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the standalone did not start without a JACK server"
kill -TERM "$app_pid"
expect_exit_0 SIGTERM
alsa_bytes=$(stat -c %s "$work/alsa-out.raw" 2>/dev/null || echo 0)
rm -f "$work/alsa-out.raw"
echo "  played on ALSA: $alsa_bytes bytes"
[ "$alsa_bytes" -gt 0 ] || fail "nothing played on ALSA"

echo "xruns reported while probing: $xruns"
echo "live test: $(($(date +%s) - started)) s, $failures failure(s)"

if [ "$failures" -ne 0 ]; then
    echo "--- standalone output"
    tail -n 40 "$work/standalone.log"
    echo "--- JACK server output"
    tail -n 40 "$work/jackd.log"
    exit 1
fi
