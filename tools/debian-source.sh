#!/usr/bin/env bash
# Downloads a Debian 13 ("trixie") source package into a folder, through an apt
# configuration of its own under the project's cache: its own sources list, lists
# and archives. The system's apt configuration is read (for the archive's address)
# but never changed, and no root rights are needed.
#   tools/debian-source.sh PACKAGE DESTINATION [--download-only]
# Prints the unpacked source tree's path (or, with --download-only, DESTINATION).
set -euo pipefail

package="${1:?usage: tools/debian-source.sh PACKAGE DESTINATION [--download-only]}"
destination="${2:?usage: tools/debian-source.sh PACKAGE DESTINATION [--download-only]}"
mode="${3:-}"

cache="${QEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qel-sorvek}"
apt_root="$cache/apt"

mkdir -p "$apt_root/lists/partial" "$apt_root/archives/partial" "$apt_root/sources.list.d"
# Newer keyring packages name the file .pgp, Debian 12's .gpg.
keyring=/usr/share/keyrings/debian-archive-keyring.pgp
[ -f "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
archive=$("$(dirname "$0")/archive-uri.sh")
echo "deb-src [signed-by=$keyring] $archive trixie main" > "$apt_root/sources.list"

private_apt=(
    -o "Dir::Etc::SourceList=$apt_root/sources.list"
    -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
    -o "Dir::State::Lists=$apt_root/lists"
    -o "Dir::Cache=$apt_root"
    -o "Dir::Cache::Archives=$apt_root/archives"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -q
)
# apt hands downloads to an unprivileged user when it runs as root; that user
# cannot write into root's cache, so root downloads itself.
[ "$(id -u)" -ne 0 ] || private_apt+=(-o "APT::Sandbox::User=root")

# One refresh of the private lists a day is plenty for a source package.
stamp="$apt_root/lists/.updated"
if [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
    apt-get "${private_apt[@]}" update >&2
    touch "$stamp"
fi

mkdir -p "$destination"
work=$(mktemp -d "$destination/.download.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$mode" = --download-only ]; then
    # What could be fetched is kept: a package's own files can be missing from an archive.
    (cd "$work" && apt-get "${private_apt[@]}" source --download-only "$package/trixie" >&2) \
        || echo "debian-source: not every file of $package could be fetched" >&2
    find "$work" -mindepth 1 -maxdepth 1 -exec mv {} "$destination"/ \;
    printf '%s\n' "$destination"
    exit 0
fi

(cd "$work" && apt-get "${private_apt[@]}" source "$package/trixie" >&2)
tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
[ -n "$tree" ] || { echo "debian-source: apt-get source $package/trixie unpacked nothing" >&2; exit 1; }
rm -rf "$destination/${tree##*/}"
mv "$tree" "$destination/"
printf '%s\n' "$destination/${tree##*/}"
