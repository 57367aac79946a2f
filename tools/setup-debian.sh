#!/usr/bin/env bash
# Prepares a Debian 12 or 13 machine to build QEL SORVEK and prints, on its last
# line, the JUCE source tree to build with (empty where Debian's own JUCE 8
# package is installed and CMake finds it by itself).
#
# apt is called only for packages that are missing, and then needs root or sudo.
# With everything present this runs as an ordinary user and changes nothing on
# the system. On Debian 12, which packages no JUCE 8, JUCE's Debian 13 source is
# fetched through a private apt configuration into the cache (tools/debian-source.sh).
# By itself it installs what building and rendering need; the tests' hosts and
# tools come only with --tests, so that a musician's build brings in no second
# JACK server and no DAW.
#   QEL_SKIP_APT=1   never call apt; report what is missing and go on
#   --tests          also what tools/test.sh needs: test libraries, sanitizers,
#                    the real hosts the tests play the plug-in in, packaging checks
#   --source-tree    print JUCE's source tree even where Debian's package is
#                    installed: a cross-build needs JUCE's helpers built for its
#                    target, and the package's run only on the build machine
set -euo pipefail
want_tree=0
for_tests=0
for argument in "$@"; do
    case "$argument" in
        --source-tree) want_tree=1 ;;
        --tests) for_tests=1 ;;
        *) echo "setup: unknown option $argument" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."

cache="${QEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qel-sorvek}"
mkdir -p "$cache"

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev git
    libasound2-dev libfontconfig1-dev libfreetype-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libjpeg-dev libpng-dev
    zlib1g-dev
    libjack-jackd2-dev # the Standalone's JACK client; no server
    dpf-source # CLAP's headers
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libxtst-dev
    clang libclang-rt-dev llvm
    lilv-utils lv2-dev sordi x11-utils
    jackd2 jalv ardour python3-jack-client xdotool x11-apps qtractor # real hosts the tests play the plug-in in
    fakeroot lintian desktop-file-utils man-db
    python3 # tools/bench-compare.sh reads the results with it
)
[ "$for_tests" = 0 ] || packages+=("${test_packages[@]}")

. /etc/os-release
installed_juce() { compgen -G "/usr/lib/*/cmake/JUCE-8*" > /dev/null; }
uses_debian_juce=0
if [ "${VERSION_CODENAME:-}" != bookworm ]; then
    # Debian 13 and later package JUCE 8 with its CMake configuration.
    packages+=(juce-modules-source)
    uses_debian_juce=1
else
    # The format check's version (tools/format.sh); later releases ship later ones only.
    [ "$for_tests" = 0 ] || packages+=(clang-format-14)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2> /dev/null | grep -q '^ii' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "${QEL_SKIP_APT:-0}" = 1 ]; then
        echo "setup: missing, not installed (QEL_SKIP_APT=1): ${missing[*]}" >&2
    else
        as_root=()
        if [ "$(id -u)" -ne 0 ]; then
            command -v sudo > /dev/null || {
                echo "setup: these packages are missing; ask an administrator to install them:" >&2
                echo "  apt-get install ${missing[*]}" >&2
                exit 1
            }
            as_root=(sudo)
        fi
        echo "setup: installing ${missing[*]}" >&2
        "${as_root[@]}" apt-get update -q >&2
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
    fi
fi

if [ "$uses_debian_juce" = 1 ] && installed_juce && [ "$want_tree" = 0 ]; then
    echo
    exit 0
fi

juce_dir="$cache/juce"
if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
    tree=$(tools/debian-source.sh juce "$cache/sources")
    rm -rf "$juce_dir"
    mv "$tree" "$juce_dir"
fi
printf '%s\n' "$juce_dir"
