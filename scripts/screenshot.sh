#!/usr/bin/env bash
# Builds Lyrio, starts the real player under a virtual X server with a
# window manager and a temporary HOME, and writes PNGs of its window:
# the library (light and dark, default and narrow), the search, and an
# empty library.
#   scripts/screenshot.sh OUT_DIR [ALBUMS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot.sh OUT_DIR [ALBUMS]}")
albums=${2:-36}
mkdir -p "$out"
scripts/build.sh build >/dev/null
demo=build/demo-library
scripts/make-demo-library.sh "$demo" "$albums"

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  kill "${app_pid:-}" "${wm_pid:-}" "${x_pid:-}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
unset QT_QPA_PLATFORM
# No desktop bus: the appearance comes from the setting alone.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# A home of its own: XDG folders, a Music folder, and Lyrio's settings.
make_home() {
  local home=$1
  mkdir -p "$home/.config" "$home/Music" "$home/.local/share" "$home/.cache" "$home/runtime"
  chmod 700 "$home/runtime"
  echo 'XDG_MUSIC_DIR="$HOME/Music"' >"$home/.config/user-dirs.dirs"
}

# Imports the demo library into a home the way the player would.
fill_home() {
  local home=$1
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
    build/tools/lyrio-dev/lyrio-dev import "$demo" --root "$home/Music/Lyrio" \
    --settings "$home/.config/Lyrio/Lyrio.conf" >/dev/null
}

set_setting() {
  local home=$1 key=$2 value=$3
  local file=$home/.config/Lyrio/Lyrio.conf
  mkdir -p "$(dirname "$file")"
  touch "$file"
  grep -q '^\[General\]' "$file" || sed -i '1i [General]' "$file"
  sed -i "/^$key=/d" "$file"
  sed -i "/^\[General\]/a $key=$value" "$file"
}

start() {
  local home=$1
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
    XDG_RUNTIME_DIR=$home/runtime build/app/lyrio >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Lyrio$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
}

shoot() {
  sleep "${2:-1}"
  import -window "$window" "$out/$1.png"
  echo "$out/$1.png"
}

# Clicks at a point of the window given from its top-right corner.
click_from_right() {
  local width
  width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  xdotool mousemove --window "$window" $((width - $1)) "$2" click 1
}

for appearance in "Always On:light" "Always Off:dark"; do
  setting=${appearance%%:*}
  name=${appearance##*:}
  home=$work/$name
  make_home "$home"
  fill_home "$home"
  set_setting "$home" nightShift "$setting"

  start "$home"
  shoot "library-$name" 4
  # The search button sits at the toolbar's right end.
  click_from_right 35 52
  xdotool type --delay 80 "e"
  shoot "search-$name"
  xdotool windowsize "$window" 670 515
  xdotool key --window "$window" Escape
  shoot "narrow-$name"
  stop

  empty=$work/empty-$name
  make_home "$empty"
  set_setting "$empty" nightShift "$setting"
  start "$empty"
  shoot "empty-$name" 2
  stop
done
