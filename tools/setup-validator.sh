#!/usr/bin/env bash
# Builds Steinberg's VST3 validator once, from the SDK that Debian 13 packages
# (the source package vst3sdk), into the same cache as JUCE, and the SDK's
# example delay effect, which the tests load as a bundle holding no instrument.
# The sources come through tools/debian-source.sh's private apt configuration.
# Prints the validator's path, then the effect bundle's.
set -euo pipefail

cache="${QEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qel-sorvek}"
sdk="$cache/vst3sdk"
build="$cache/vst3sdk-build"
validator="$build/bin/Release/validator"
examples="$cache/vst3sdk-examples"
effect="$examples/VST3/Release/adelay.vst3"

if [ ! -x "$validator" ]; then
    if [ ! -f "$sdk/CMakeLists.txt" ]; then
        work=$(mktemp -d "$cache/vst3sdk-src.XXXXXX")
        # The packaging files may be missing from the archive; the original tarballs suffice.
        "$(dirname "$0")/debian-source.sh" vst3sdk "$work" --download-only > /dev/null || true
        main=$(find "$work" -maxdepth 1 -name 'vst3sdk_*.orig.tar.*' | head -n 1)
        [ -n "$main" ] || { echo "setup-validator: could not download the vst3sdk sources" >&2; exit 1; }

        rm -rf "$sdk"
        mkdir -p "$sdk"
        tar xf "$main" --strip-components=1 -C "$sdk"
        for part in base cmake pluginterfaces public-sdk vstgui4; do
            tarball=$(find "$work" -maxdepth 1 -name "vst3sdk_*.orig-$part.tar.*" | head -n 1)
            [ -n "$tarball" ] || { echo "setup-validator: the vst3sdk $part tarball is missing" >&2; exit 1; }
            dir="$sdk/$part"
            [ "$part" = public-sdk ] && dir="$sdk/public.sdk"
            rm -rf "$dir"
            mkdir -p "$dir"
            tar xf "$tarball" --strip-components=1 -C "$dir"
        done
        rm -rf "$work"
    fi

    cmake -S "$sdk" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_ADD_VST3_UTILITIES=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF >&2
    cmake --build "$build" --target validator >&2
fi

if [ ! -f "$effect/Contents/x86_64-linux/adelay.so" ]; then
    cmake -S "$sdk" -B "$examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=ON \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_ADD_VST3_UTILITIES=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF -DSMTG_CREATE_MODULE_INFO=OFF >&2
    cmake --build "$examples" --target adelay >&2
fi

printf '%s\n%s\n' "$validator" "$effect"
