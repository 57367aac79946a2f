#!/usr/bin/env bash
# On demand: the README's two commands in a fresh Debian 13 ("trixie") chroot, so
# the build is proven with Debian 13's own JUCE 8 package and its GCC. The chroot
# is made with debootstrap from the archive this machine's apt configuration
# names, under build-trixie/, and the repository is copied into it. Needs root.
#   tools/debian13.sh [--keep] [COMMAND...]
# --keep leaves the chroot for inspection; a COMMAND (e.g. tools/cross-aarch64.sh)
# runs in the chroot's copy of the repository instead of the two README commands.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "$(id -u)" -eq 0 ] || { echo "debian13: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap > /dev/null

archive=$(tools/archive-uri.sh)

root=$PWD/build-trixie/root
mounts=(proc sys dev dev/pts)
cleanup() {
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "$root/${mounts[$i]}" 2> /dev/null || true; done
    [ "${1:-}" = --keep ] || rm -rf --one-file-system "$PWD/build-trixie"
}
keep=""
if [ "${1:-}" = --keep ]; then
    keep=--keep
    shift
fi
command=("$@")
trap 'cleanup "$keep"' EXIT

started=$(date +%s)
# A run that was killed can leave the bind mounts behind; never delete through them.
cleanup --keep
rm -rf --one-file-system build-trixie
mkdir -p build-trixie
echo "debian13: debootstrap trixie from $archive"
debootstrap --variant=minbase --include=ca-certificates,sudo trixie "$root" "$archive" > build-trixie/debootstrap.log
echo "debian13: chroot ready after $(( $(date +%s) - started )) s"

for m in "${mounts[@]}"; do mount --bind "/$m" "$root/$m"; done
mkdir -p "$root/dev/shm"
git ls-files -z | tar --null -T - -cf - | (mkdir -p "$root/src" && tar -xf - -C "$root/src")
(cd "$root/src" && git init -q && git add -A && git -c user.name=ci -c user.email=ci@localhost commit -qm snapshot)

run() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -c "$*"; }
run "apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git > /dev/null"

if [ ${#command[@]} -gt 0 ]; then
    step=$(date +%s)
    run "cd /src && tools/setup-debian.sh --tests > /dev/null && ${command[*]}"
    echo "debian13: ${command[*]} took $(( $(date +%s) - step )) s; all in $(( $(date +%s) - started )) s"
    exit 0
fi

step=$(date +%s)
run "cd /src && tools/build.sh"
echo "debian13: tools/build.sh took $(( $(date +%s) - step )) s"
run "dpkg-query -W -f='JUCE package: \${Package} \${Version}\n' juce-modules-source; g++ --version | head -n 1; grep '^JUCE_DIR' /src/build/CMakeCache.txt"

step=$(date +%s)
run "cd /src && tools/test.sh"
echo "debian13: tools/test.sh took $(( $(date +%s) - step )) s; all in $(( $(date +%s) - started )) s"
