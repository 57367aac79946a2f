#!/usr/bin/env bash
# Prints the address of the Debian archive this machine's apt configuration uses
# (not the security archive), for the tools that fetch from it themselves.
set -euo pipefail

uri=""
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$file")
    [ -n "$uri" ] && break
done
if [ -z "$uri" ]; then
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null \
          | awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }')
fi
[ -n "$uri" ] || { echo "archive-uri: no Debian archive in the apt configuration" >&2; exit 1; }
printf '%s\n' "${uri%/}"
