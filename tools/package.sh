#!/usr/bin/env bash
# Builds the Debian binary package build/qel-sorvek_<version>_<arch>.deb from the
# build tree: cmake --install into a staging folder, Debian's layout (compressed
# man pages and changelog, the copyright file, stripped binaries), dependencies
# from the libraries it links (dpkg-shlibdeps). Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/CMakeCache.txt ] || tools/configure.sh > /dev/null
cmake --build build --target QelSorvek_VST3 QelSorvek_LV2 QelSorvek_Standalone sorvek-render > /dev/null
cmake --build build --target QelSorvek_CLAP > /dev/null 2>&1 || echo "package: without the CLAP (no CLAP headers)" >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
arch=$(dpkg --print-architecture)
package=qel-sorvek
work=build/package
root=$work/root
rm -rf "$work"
mkdir -p "$root"

DESTDIR="$PWD/$root" cmake --install build --prefix /usr > /dev/null

doc=$root/usr/share/doc/$package
# The copyright file carries the licence in Debian's form.
rm "$doc/LICENSE"
cp packaging/debian/copyright "$doc/copyright"
cat > "$work/changelog" <<CHANGES
$package ($version) unstable; urgency=medium

  * Release $version.

 -- QEL Audio <maintainers@users.noreply.c-seed-37cd9f1d.example>  $(date -R -d @"$(git log -1 --format=%ct 2> /dev/null || date +%s)")
CHANGES
gzip -9n -c "$work/changelog" > "$doc/changelog.gz"
gzip -9n "$root"/usr/share/man/man1/*.1

# As dh_strip and dh_fixperms would leave them.
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
        strip --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
        case "$file" in *.so | *.clap) chmod 0644 "$file" ;; esac
    fi
done < <(find "$root" -type f -print0)
find "$root" -type d -exec chmod 0755 {} +

mkdir -p "$work/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" > "$work/shlibs/debian/control"
elves=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] && elves+=("$PWD/$file")
done < <(find "$root" -type f -print0)
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]}" 2> /dev/null | sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@INSTALLED_SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" \
    packaging/debian/control.in > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb=build/${package}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" > /dev/null
echo "$PWD/$deb"
