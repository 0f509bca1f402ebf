#!/usr/bin/env bash
# Builds Lyrio, starts the real player under a virtual X server with a
# window manager and a temporary HOME, and writes PNGs of its window:
# the library (light and dark, default, narrow and wide), the search (also
# narrow), renames in a card and a row, the keyboard's focus ring, an empty
# library, the playback bar while playing, the full-screen visualiser, the
# CD chooser and the CD import sheet.
#   scripts/screenshot.sh OUT_DIR [ALBUMS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot.sh OUT_DIR [ALBUMS]}")
albums=${2:-36}
mkdir -p "$out"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build lyrio lyrio-dev >/dev/null
demo=build/demo-library
scripts/make-demo-library.sh "$demo" "$albums"
# A disc's tracks as a mounted audio CD shows them: CD-quality AIFF files.
disc=$(realpath build/demo-disc)
if [ ! -f "$disc/.complete" ]; then
  rm -rf "$disc" && mkdir -p "$disc"
  for t in 1 2 3 4 5 6 7; do
    ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=$((330 + t * 40)):duration=$((3 + t)):sample_rate=44100" \
      -ac 2 -c:a pcm_s16be "$disc/$t Audio Track.aiff"
  done
  touch "$disc/.complete"
fi

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  kill "${app_pid:-}" "${keepalive_pid:-}" "${wm_pid:-}" "${x_pid:-}" 2>/dev/null || true
  [ -n "${pulse_started:-}" ] && XDG_RUNTIME_DIR=$work/pulse pulseaudio --kill 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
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
    window=$(xdotool search --onlyvisible --name '^Lyrio$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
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

# The id of a visible window titled exactly TITLE, waiting up to 5 s for it.
find_window() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "the window $1 did not appear" >&2
  return 1
}

window_width() {
  xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}

# Clicks at a point of the window given from its top-right corner.
click_from_right() {
  xdotool mousemove --window "$window" $(($(window_width) - $1)) "$2" click 1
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
  shoot "narrow-search-$name"
  xdotool key --window "$window" Escape
  shoot "narrow-$name"
  xdotool windowsize "$window" 1600 710
  shoot "wide-$name"
  # The keyboard: an arrow focuses and selects a card, F2 renames it.
  xdotool key --window "$window" Down F2
  shoot "rename-card-$name"
  xdotool key --window "$window" Escape Tab Tab Tab
  shoot "focus-$name"
  stop

  # The list, and a row renamed in place.
  set_setting "$home" showTrackList true
  start "$home"
  sleep 3
  xdotool key --window "$window" Down Down F2
  shoot "rename-row-$name"
  stop
  set_setting "$home" showTrackList false

  # An open album: its cards, then its rows (the list button sits just
  # right of the toolbar's centre), with their track numbers.
  start "$home"
  sleep 3
  xdotool key --window "$window" Down Right Return
  shoot "album-cards-$name"
  xdotool mousemove --window "$window" $(($(window_width) / 2 + 10)) 48 click 1
  shoot "album-rows-$name"
  stop
  set_setting "$home" showTrackList false

  empty=$work/empty-$name
  make_home "$empty"
  set_setting "$empty" nightShift "$setting"
  start "$empty"
  shoot "empty-$name" 2
  stop
done

# A private sound server with a null sink, so a track really plays.
mkdir -p "$work/pulse" && chmod 700 "$work/pulse"
XDG_RUNTIME_DIR=$work/pulse pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-sink sink_name=shots rate=44100 channels=2" >/dev/null 2>&1 && pulse_started=1
export PULSE_SERVER=unix:$work/pulse/pulse/native
pacat --playback -d shots --latency-msec=20 --raw /dev/zero >/dev/null 2>&1 &
keepalive_pid=$!

for appearance in "Always On:light" "Always Off:dark"; do
  setting=${appearance%%:*}
  name=${appearance##*:}
  home=$work/play-$name
  make_home "$home"
  fill_home "$home"
  set_setting "$home" nightShift "$setting"
  set_setting "$home" showAlbums false

  start "$home"
  sleep 4
  # A double click on a track plays it.
  xdotool mousemove --window "$window" 110 170 click --repeat 2 --delay 80 1
  shoot "playing-$name" 1.5
  height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  # The visualiser thumbnail at the bar's left end.
  xdotool mousemove --window "$window" 47 $((height - 47)) click 1
  sleep 2
  import -window root "$out/visualizer-$name.png"
  echo "$out/visualizer-$name.png"
  xdotool key Escape
  sleep 1

  # Edit > Preferences…: the loudness analysis going on while a track plays.
  xdotool key --window "$window" ctrl+comma
  preferences=$(find_window Preferences)
  sleep 1
  import -window "$preferences" "$out/preferences-$name.png"
  echo "$out/preferences-$name.png"
  xdotool key Escape
  sleep 0.5

  # File > Import Audio CD…; a busy machine can swallow the first try.
  sheet=""
  for _ in 1 2 3; do
    xdotool key --window "$window" alt+f
    sleep 0.5
    xdotool key Down Return
    for _ in $(seq 50); do
      sheet=$(xdotool search --onlyvisible --name '^Import Audio CD$' 2>/dev/null | head -n 1) && [ -n "$sheet" ] && break
      sleep 0.1
    done
    [ -n "$sheet" ] && break
    xdotool key Escape
  done
  [ -n "$sheet" ] || { echo "the CD sheet did not appear" >&2; exit 1; }
  sleep 1
  import -window "$sheet" "$out/cdsheet-empty-$name.png"
  echo "$out/cdsheet-empty-$name.png"
  # "Choose Disc or Tracks…" at the header's right end, then the disc's
  # tracks typed into the file dialog: its folder first, then the names.
  xdotool mousemove --window "$sheet" 450 48 click 1
  chooser=""
  for _ in $(seq 50); do
    chooser=$(xdotool search --onlyvisible --name '^Choose a Mounted Audio CD$' 2>/dev/null | head -n 1) && [ -n "$chooser" ] && break
    sleep 0.1
  done
  [ -n "$chooser" ] || { echo "the disc chooser did not appear" >&2; exit 1; }
  sleep 0.5
  import -window "$chooser" "$out/cdchooser-$name.png"
  echo "$out/cdchooser-$name.png"
  xdotool type --window "$chooser" --delay 20 "$disc/"
  xdotool key --window "$chooser" Return
  sleep 1.5
  xdotool type --window "$chooser" --delay 10 "$(for t in 1 2 3 4 5 6 7; do printf '"%s Audio Track.aiff" ' "$t"; done)"
  sleep 1
  # A key sent to one window reaches whichever window has the focus when Qt
  # reads it, so the last Return goes through the real keyboard path.
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  xdotool key Return
  sleep 1.5
  # The sheet is looked up again, should the Return have reached it.
  sheet=$(xdotool search --onlyvisible --name '^Import Audio CD$' 2>/dev/null | head -n 1) || true
  if [ -n "$sheet" ]; then
    import -window "$sheet" "$out/cdsheet-$name.png"
    echo "$out/cdsheet-$name.png"
  else
    echo "the CD sheet closed before its shot with tracks" >&2
  fi
  stop
done
