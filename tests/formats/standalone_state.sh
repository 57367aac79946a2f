#!/usr/bin/env bash
# The Standalone application keeps the instrument's state: when it is stopped by
# SIGTERM (a desktop session's logout) or by SIGINT (Ctrl+C in a terminal), it
# saves first and starts again with the change; a few seconds after a change it
# has saved already, so a crash loses no more than those seconds.
set -euo pipefail
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "standalone state check: needs a display (run under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
log="$home/standalone.log"
settings="$home/.config/QEL SORVEK.settings"
pid=""
trap '[ -z "$pid" ] || kill -KILL "$pid" 2> /dev/null; rm -rf "$home"' EXIT

fail() {
    echo "standalone state check: $*" >&2
    exit 1
}

# The instrument's state as the settings file holds it; empty while there is none.
saved_state() {
    [ -f "$settings" ] || return 0
    sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings"
}

# Starts the application and waits for its window; sets pid and the window's left and top.
start() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" > "$log" 2>&1 &
    pid=$!
    local window=""
    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree | grep '"QEL SORVEK"' \
                 | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { split ($i, size, "x"); if (size[1] + 0 > 200) { print $i; exit } } }' || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2> /dev/null || { cat "$log"; fail "the application exited early"; }
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    IFS=+ read -r _ left top <<< "$window"
    sleep 1
}

# Turns the decay knob up with a drag. The editor sits below the window's title
# bar and the line that says no audio output plays (there is no sound card).
turn_decay() {
    local x=$((left + 4 + 147)) y=$((top + 30 + 28 + 125))
    xdotool mousemove --sync "$x" "$y" mousedown 1
    for step in 1 2 3 4 5; do
        xdotool mousemove --sync "$x" $((y - step * 6))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}

# Stops it with the signal and requires a clean exit.
stop() {
    kill "-$1" "$pid"
    local status=0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && fail "did not quit within 10 s of SIG$1"
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || { cat "$log"; fail "exit status $status after SIG$1"; }
}

start
turn_decay
stop TERM
after_term=$(saved_state)
[ -n "$after_term" ] || fail "nothing saved when stopped by SIGTERM"
echo "ok    a change is saved when SIGTERM stops it"

start
turn_decay
stop INT
after_int=$(saved_state)
[ "$after_int" != "$after_term" ] || fail "a change is lost when SIGINT stops it"
echo "ok    a change is saved when SIGINT stops it"

start
sleep 3
stop INT
[ "$(saved_state)" = "$after_int" ] || fail "it did not start again with the change"
echo "ok    it starts again with the change"

start
turn_decay
sleep 4
kept=$(saved_state)
[ "$kept" != "$after_int" ] || fail "a change is not saved while it runs"
kill -KILL "$pid"
wait "$pid" 2> /dev/null || true
pid=""
start
stop INT
[ "$(saved_state)" = "$kept" ] || fail "after a crash it did not start with what it saved while running"
echo "ok    a change is saved within seconds, and a crash keeps it"
echo "standalone state check: ok"
