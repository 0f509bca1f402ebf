#!/usr/bin/env bash
# Installs the Debian 12 packages Lyrio needs to build, test and benchmark.
# Idempotent: does nothing (quickly) when everything is already present.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkgconf
  qt6-base-dev qcoro-qt6-dev
  libtag1-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libsndfile1-dev libstb-dev libmp3lame-dev
  libssl-dev libjemalloc-dev libebur128-dev libpulse-dev
  libcdio-dev libcdio-paranoia-dev libdiscid-dev zlib1g-dev libflac-dev
  qt6-svg-dev libqt6svg6 libxcb1-dev libxcb-shm0-dev
  # tests, fuzzing, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg sox lame imagemagick pulseaudio pulseaudio-utils xvfb xauth python3-mutagen
  libcdio-utils cd-paranoia flac
  clang libclang-rt-14-dev
  qt6-image-formats-plugins ccache
  # the window under a real X server: window manager, input, screenshots
  openbox xdotool x11-apps x11-utils
  # the desktop: session bus, media-key client, validators, icon rendering
  dbus libglib2.0-bin playerctl desktop-file-utils appstream librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
