#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop
# finds there: the program, the launcher entry, the metainfo and the icons.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$prefix/bin/lyrio" ] || fail "no bin/lyrio"
share=$prefix/share
"$here/validate-desktop-entry.sh" "$share/applications/org.lyrio.Lyrio.desktop"
appstreamcli validate-tree --no-net "$prefix" >/dev/null || appstreamcli validate-tree --no-net "$prefix"
[ -f "$share/icons/hicolor/scalable/apps/org.lyrio.Lyrio.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/org.lyrio.Lyrio.png
  [ -f "$png" ] || fail "no $size px icon"
  # The PNG header holds the width and height as big-endian words at 16.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the $size px icon is ${width}x$height"
done
echo "PASS"
