#!/usr/bin/env bash
# Installs QEL SORVEK for the current user, no root needed: the VST3 bundle in
# ~/.vst3, the LV2 bundle in ~/.lv2 and the CLAP in ~/.clap (where hosts look), the programs in
# ~/.local/bin, and the desktop entry, icon, man pages and tunings under ~/.local/share; the
# preset library in ~/.local/share/qel-sorvek/library, apart from your own presets (in
# ~/.local/share/qel-sorvek/presets), which neither installing nor uninstalling touches.
#   tools/install-user.sh              build if needed, then install
#   tools/install-user.sh --uninstall  remove what it installed
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="$HOME/.local"
bundles=("$HOME/.vst3/QEL SORVEK.vst3" "$HOME/.lv2/QEL SORVEK.lv2" "$HOME/.clap/QEL SORVEK.clap")
files=(bin/qel-sorvek bin/sorvek-render share/applications/qel-sorvek.desktop
       share/icons/hicolor/scalable/apps/qel-sorvek.svg share/man/man1/qel-sorvek.1
       share/man/man1/sorvek-render.1 share/doc/qel-sorvek share/qel-sorvek/library)
# The shipped tunings by name: scales of the user's own may sit beside them.
while IFS= read -r scale; do files+=("share/qel-sorvek/tunings/$scale"); done < data/tunings/shipped.txt

if [ "${1:-}" = --uninstall ]; then
    for path in "${files[@]}"; do rm -rf "${prefix:?}/$path"; done
    rmdir "$prefix/share/qel-sorvek/tunings" "$prefix/share/qel-sorvek" 2> /dev/null || true
    rm -rf "${bundles[@]}"
    echo "Removed QEL SORVEK from $prefix, ~/.vst3, ~/.lv2 and ~/.clap"
    exit 0
fi

[ -f build/CMakeCache.txt ] || tools/configure.sh -DQEL_BUILD_TESTS=OFF > /dev/null
cmake --build build --target QelSorvek_VST3 QelSorvek_LV2 QelSorvek_Standalone sorvek-render
# The CLAP, where the build has CLAP's headers.
cmake --build build --target QelSorvek_CLAP 2> /dev/null || true

cmake --install build --prefix "$prefix" --component Unspecified \
    | grep -v "^-- Up-to-date" || true
# The library through a staging folder, so that no file of it lands among the user's own presets.
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cmake --install build --prefix "$staging" --component library > /dev/null
rm -rf "$prefix/share/qel-sorvek/library"
mkdir -p "$prefix/share/qel-sorvek"
mv "$staging/share/qel-sorvek/presets" "$prefix/share/qel-sorvek/library"
# Hosts look in ~/.vst3, ~/.lv2 and ~/.clap, not under ~/.local/lib.
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "${bundles[@]}"
mv "$prefix/lib/vst3/QEL SORVEK.vst3" "${bundles[0]}"
mv "$prefix/lib/lv2/QEL SORVEK.lv2" "${bundles[1]}"
if [ -f "$prefix/lib/clap/QEL SORVEK.clap" ]; then
    mkdir -p "$HOME/.clap"
    mv "$prefix/lib/clap/QEL SORVEK.clap" "${bundles[2]}"
fi
rmdir --ignore-fail-on-non-empty "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/lib/clap" 2> /dev/null || true

echo "VST3:       ${bundles[0]}"
echo "LV2:        ${bundles[1]}"
[ ! -f "${bundles[2]}" ] || echo "CLAP:       ${bundles[2]}"
echo "Standalone: $prefix/bin/qel-sorvek"
case ":$PATH:" in *":$prefix/bin:"*) ;; *) echo "(add $prefix/bin to your PATH to run qel-sorvek and sorvek-render by name)" ;; esac
