#!/usr/bin/env bash
# Builds Lyrio (Release) and installs it for the desktop.
#   scripts/install.sh [PREFIX]      default ~/.local, which needs no root
# Puts bin/lyrio, the launcher entry, the AppStream metainfo and the icons
# under PREFIX, then refreshes the desktop's caches where the tools exist.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-$HOME/.local}
build_dir=build-release
scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=Release -DLYRIO_TESTS=OFF
cmake --install "$build_dir" --prefix "$prefix"

share=$prefix/share
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$share/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$share/icons/hicolor" || true
fi
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "Note: $prefix/bin is not on PATH; the launcher starts \"lyrio\" from PATH." >&2 ;;
esac
echo "Installed Lyrio under $prefix"
