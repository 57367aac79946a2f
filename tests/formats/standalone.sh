#!/usr/bin/env bash
# The Standalone application on a virtual display with no sound card: it must
# open its window with the 720 x 400 editor and quit cleanly when asked; where
# the desktop asks for a larger scale (GDK_SCALE, Xft.dpi), the window follows.
set -euo pipefail
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "standalone check: needs a display (run under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
log="$home/standalone.log"
# A display with resources of its own (a desktop's) is not changed.
own_resources=false
xprop -root RESOURCE_MANAGER 2> /dev/null | grep -q '=' || own_resources=true
remove_resources() {
    if $own_resources; then xprop -root -remove RESOURCE_MANAGER 2> /dev/null || true; fi
}
trap 'remove_resources; rm -rf "$home"' EXIT

# Starts the application with the given environment, checks that its window is
# scale times the editor's size (plus a thin frame and the options bar), and
# quits it with Ctrl+C.
check_window() {
    local scale="$1"
    shift
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" "$app" > "$log" 2>&1 &
    local pid=$!

    # The framework makes small helper windows of the same name (128 pixels
    # square); wait for the main one.
    local window=""
    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree | grep '"QEL SORVEK"' \
                 | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { split ($i, size, "x"); if (size[1] + 0 > 200) { print; exit } } }' || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2> /dev/null || { cat "$log"; echo "standalone check: the application exited early" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { kill -KILL "$pid"; echo "standalone check: no window appeared" >&2; exit 1; }
    echo "window at a scale of $scale: $window"

    local geometry width rest height
    geometry=$(awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $i; exit } }' <<< "$window")
    width=${geometry%%x*}
    rest=${geometry#*x}
    height=${rest%%+*}
    local min_width max_width min_height max_height
    min_width=$(awk -v s="$scale" 'BEGIN { print int (720 * s) }')
    max_width=$(awk -v s="$scale" 'BEGIN { print int (730 * s) }')
    min_height=$(awk -v s="$scale" 'BEGIN { print int (400 * s) }')
    max_height=$(awk -v s="$scale" 'BEGIN { print int (470 * s) }')
    if [ "$width" -lt "$min_width" ] || [ "$width" -gt "$max_width" ] || [ "$height" -lt "$min_height" ] \
       || [ "$height" -gt "$max_height" ]; then
        kill -KILL "$pid"
        echo "standalone check: a $width x $height window cannot hold just the editor at a scale of $scale" >&2
        exit 1
    fi

    sleep 1
    kill -INT "$pid"
    local status=0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
        kill -KILL "$pid"
        echo "standalone check: did not quit within 10 s" >&2
        exit 1
    fi
    wait "$pid" || status=$?
    cat "$log"
    [ "$status" -eq 0 ] || { echo "standalone check: exit status $status" >&2; exit 1; }
}

check_window 1
check_window 2 GDK_SCALE=2
if $own_resources; then
    # An X server with no client left resets, resources and all: one stays connected.
    xprop -root -spy RESOURCE_MANAGER > /dev/null &
    holder=$!
    sleep 0.2
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	144
"
    check_window 1.5
    remove_resources
    kill "$holder"
else
    echo "standalone check: Xft.dpi not checked (the display has resources of its own)"
fi
echo "standalone check: ok"
