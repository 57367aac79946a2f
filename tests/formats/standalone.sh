#!/usr/bin/env bash
# The Standalone application on a virtual display with no sound card: it must
# open its window with the 720 x 400 editor and quit cleanly when asked.
set -euo pipefail
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "standalone check: needs a display (run under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
log="$home/standalone.log"
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" > "$log" 2>&1 &
pid=$!

# The framework makes small helper windows of the same name (128 pixels square);
# wait for the main one.
window=""
for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree | grep '"QEL SORVEK"' \
             | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { split ($i, size, "x"); if (size[1] + 0 > 200) { print; exit } } }' || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2> /dev/null || { cat "$log"; echo "standalone check: the application exited early" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { kill -KILL "$pid"; echo "standalone check: no window appeared" >&2; exit 1; }
echo "window: $window"

# The window holds the 720 x 400 editor, with a thin frame and the options bar above it.
geometry=$(awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $i; exit } }' <<< "$window")
width=${geometry%%x*}
rest=${geometry#*x}
height=${rest%%+*}
if [ "$width" -lt 720 ] || [ "$width" -gt 730 ] || [ "$height" -lt 400 ] || [ "$height" -gt 470 ]; then
    kill -KILL "$pid"
    echo "standalone check: a $width x $height window cannot hold just the 720 x 400 editor" >&2
    exit 1
fi

sleep 1
kill -INT "$pid"
status=0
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
echo "standalone check: ok"
