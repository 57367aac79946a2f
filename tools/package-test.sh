#!/usr/bin/env bash
# Checks the Debian package as a user meets it: lintian, installation with apt,
# the plug-ins where hosts look (the CLAP as Qtractor's scanner lists it), the programs on PATH, the man pages and desktop
# entry, and a purge that leaves nothing behind. Needs root (or sudo) for apt.
#   tools/package-test.sh [path of the .deb; default: build it with tools/package.sh]
set -euo pipefail
cd "$(dirname "$0")/.."

deb="${1:-$(tools/package.sh | tail -n 1)}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
fail() { echo "package-test: $*" >&2; exit 1; }

# No error and no warning; informational tags are printed for the record.
report=$(lintian --info "$deb" 2> /dev/null || true)
grep -E "^I:" <<< "$report" | sort | uniq -c || true
if grep -E "^(E|W):" <<< "$report"; then
    fail "lintian reports errors or warnings"
fi

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" > /dev/null
files=$(dpkg -L qel-sorvek)

# Hosts find the plug-ins in their default folders.
env -u LV2_PATH lv2ls | grep -qx "urn:qel-audio:sorvek" || fail "lv2ls does not list urn:qel-audio:sorvek"
[ -d "/usr/lib/vst3/QEL SORVEK.vst3" ] || fail "no VST3 bundle in /usr/lib/vst3"
clap="/usr/lib/clap/QEL SORVEK.clap"
[ -f "$clap" ] || fail "no CLAP in /usr/lib/clap"
# Qtractor's plug-in scanner, as Qtractor runs it on what it finds in its CLAP
# folders: one line with the name, the audio ports (0 in, 2 out), the MIDI input,
# the eight parameters, and the editor and state. tools/setup-debian.sh --tests
# installs Qtractor, so a missing scanner is a failure, not a skip.
scanner=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2> /dev/null | head -n 1)
[ -n "$scanner" ] || fail "no Qtractor plug-in scanner (package qtractor)"
scanned=$(echo "CLAP:$clap" | timeout 60 "$scanner" 2> /dev/null || true)
echo "qtractor_plugin_scan: $scanned"
grep -q "^CLAP|QEL SORVEK|0:2|1:0|8:0|GUI,EXT,RT|$clap|" <<< "$scanned" || fail "Qtractor's scanner does not list the CLAP"

# sorvek-render from PATH loads the installed VST3 through the host library, and it sounds.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
render=$(cd "$scratch" && sorvek-render --seconds 2 --out render.wav)
echo "$render"
[ -s "$scratch/render.wav" ] || fail "sorvek-render wrote no WAV file"
peak=$(sed -n 's/.*peak \(-\?[0-9.]*\) dBFS.*/\1/p' <<< "$render")
awk -v p="$peak" 'BEGIN { exit !(p != "" && p > -30) }' || fail "the installed plug-in is silent (peak $peak dBFS)"
clap_render=$(cd "$scratch" && sorvek-render --plugin "$clap" --seconds 2 --out clap.wav)
clap_peak=$(sed -n 's/.*peak \(-\?[0-9.]*\) dBFS.*/\1/p' <<< "$clap_render")
[ "$clap_peak" = "$peak" ] || fail "the installed CLAP plays otherwise than the VST3 (peak $clap_peak, not $peak dBFS)"
[ "$(sorvek-render --version)" = "sorvek-render $(dpkg-query -W -f='${Version}' qel-sorvek)" ] || fail "--version"

# Every shipped tuning is where the editor's menu looks, and plays.
while read -r scale; do
    (cd "$scratch" && sorvek-render --seconds 0.5 --tuning "/usr/share/qel-sorvek/tunings/$scale" --out tuned.wav > /dev/null) \
        || fail "sorvek-render does not play the shipped tuning $scale"
done < data/tunings/shipped.txt

# The preset library is installed where sorvek-render and the editor find it, and plays.
listed=$(sorvek-render --list-presets | grep -c '^  ' || true)
[ "$listed" -eq "$(grep -c . data/presets/shipped.txt)" ] \
    || fail "sorvek-render lists $listed presets, not the $(grep -c . data/presets/shipped.txt) shipped"
(cd "$scratch" && sorvek-render --seconds 0.5 --preset "Gamelan/Gong Ageng" --out preset.wav > /dev/null) \
    || fail "sorvek-render does not play the installed library's Gong Ageng"

# The Standalone starts on a virtual display and quits on an interrupt.
xvfb-run -a -s "-screen 0 2560x1600x24" bash tests/formats/standalone.sh "$(command -v qel-sorvek)"

# The man pages render; the desktop entry is valid.
for page in sorvek-render qel-sorvek; do
    MANWIDTH=80 man "$page" 2> "$scratch/man.log" | grep -q "^NAME" || fail "man $page does not render"
    [ ! -s "$scratch/man.log" ] || { cat "$scratch/man.log"; fail "man $page warns"; }
done
desktop-file-validate /usr/share/applications/qel-sorvek.desktop

# A purge leaves no file of the package behind.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q qel-sorvek > /dev/null
left=()
while IFS= read -r path; do
    [ -n "$path" ] || continue
    if [ -d "$path" ]; then
        case "$path" in *.vst3|*.lv2|*/qel-sorvek) left+=("$path") ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <<< "$files"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "package-test: ok"
