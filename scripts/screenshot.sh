#!/usr/bin/env bash
# Builds Lyrio, starts the real player under a virtual X server with a
# window manager and a temporary HOME, and writes PNGs of its window:
# the library (light and dark, default, narrow and wide), the search (also
# narrow), renames in a card and a row, the keyboard's focus ring, an empty
# library, the playback bar while playing, the full-screen visualiser, the
# CD chooser, the CD import sheet with a mounted disc's tracks, and with a
# disc image named by its disc ID, while it is read and with its verdicts.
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

# A disc image with CD-Text, read as a drive is: three minutes in four tracks.
image=$(realpath -m build/demo-disc-image)
if [ ! -f "$image/.complete" ]; then
  rm -rf "$image" && tests/fixtures/make-disc-images.py "$image" --minutes 3
  # Named in CD-Text; libcdio opens the .bin named after the cue sheet.
  python3 - "$image" <<'PY'
import sys
folder = sys.argv[1]
titles = iter(["Opening Tone", "Second Sine", "Noise and Hum", "Coda"])
lines = ['PERFORMER "The Fixture Ensemble"', 'TITLE "Generated Disc"', 'FILE "disc.bin" BINARY']
for line in open(folder + "/bench.cue").read().splitlines()[1:]:
    lines.append(line)
    if "TRACK" in line:
        lines.append('    TITLE "%s"' % next(titles))
open(folder + "/disc.cue", "w").write("\n".join(lines) + "\n")
PY
  mv "$image/bench.bin" "$image/disc.bin" && rm "$image/bench.cue"
  touch "$image/.complete"
fi

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  kill "${app_pid:-}" "${keepalive_pid:-}" "${services_pid:-}" "${wm_pid:-}" "${x_pid:-}" 2>/dev/null || true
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

# File > Import Audio CD…; a busy machine can swallow the first try.
open_sheet() {
  sheet=""
  for _ in 1 2 3; do
    xdotool key --window "$window" alt+f
    sleep 0.5
    xdotool key Down Return
    sheet=$(find_window "Import Audio CD" 2>/dev/null) && break
    xdotool key Escape
  done
  [ -n "$sheet" ] || { echo "the CD sheet did not appear" >&2; exit 1; }
  sleep 1
}

# Clicks "Choose…" at the sheet header's right end and types a path into
# the file dialog (a folder is chosen as it is); a second argument names a
# picture of the dialog as it opened.
choose() {
  xdotool mousemove --window "$sheet" 500 48 click 1
  chooser=$(find_window "Choose a Mounted Audio CD")
  sleep 0.5
  if [ -n "${2:-}" ]; then
    import -window "$chooser" "$out/$2-$name.png"
    echo "$out/$2-$name.png"
  fi
  xdotool type --window "$chooser" --delay 20 "$1"
  sleep 0.5
  # A key sent to one window reaches whichever window has the focus when Qt
  # reads it, so the Return goes through the real keyboard path.
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  xdotool key Return
  sleep 1.5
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

# The catalogue, the cover service and the AccurateRip database on a local
# server: the disc ID names the image's disc, a cover comes with it, and the
# database knows three of its four tracks (the fourth's sum is off by one).
build/tools/lyrio-dev/lyrio-dev cd-read "$image/disc.cue" --accuraterip http://127.0.0.1:9 >"$work/disc.json"
ffmpeg -loglevel error -y -f lavfi -i "gradients=s=500x500:c0=0x0d6680:c1=0x63d4d9:x0=0:y0=0:x1=500:y1=500" \
  -frames:v 1 "$work/cover.png"
cat >"$work/services.py" <<'PY'
import http.server, json, struct, sys

work, port_file = sys.argv[1], sys.argv[2]
disc = json.load(open(work + "/disc.json"))
tracks, id1, id2, cddb = disc["ids"]["accurateRip"].split("-")
dbar = struct.pack("<BIII", int(tracks), int(id1, 16), int(id2, 16), int(cddb, 16))
for n, track in enumerate(disc["tracks"]):
    v1 = int(track["accurateRip"]["v1"], 16) + (n == 3)
    dbar += struct.pack("<BII", 12 + 7 * n, v1, 0)
titles = ["Opening Tone", "Second Sine", "Noise and Hum", "Coda"]
release = {"id": "00000000-0000-4000-8000-00000000d15c", "title": "Generated Disc",
           "media": [{"tracks": [{"title": t} for t in titles]}]}
answers = {"/ws/2/discid/": ("application/json", json.dumps({"releases": [release]}).encode()),
           "/release/": ("image/png", open(work + "/cover.png", "rb").read()),
           "/accuraterip/": ("application/octet-stream", dbar)}

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        for prefix, (kind, body) in answers.items():
            if self.path.startswith(prefix):
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
        self.send_error(404)

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
open(port_file, "w").write(str(server.server_port))
server.serve_forever()
PY
python3 "$work/services.py" "$work" "$work/port" &
services_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
services=http://127.0.0.1:$(cat "$work/port")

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

  open_sheet
  import -window "$sheet" "$out/cdsheet-empty-$name.png"
  echo "$out/cdsheet-empty-$name.png"
  # The mounted disc's folder, all its tracks.
  choose "$disc/" cdchooser
  # The sheet is looked up again, should the Return have reached it.
  sheet=$(xdotool search --onlyvisible --name '^Import Audio CD$' 2>/dev/null | head -n 1) || true
  if [ -n "$sheet" ]; then
    import -window "$sheet" "$out/cdsheet-$name.png"
    echo "$out/cdsheet-$name.png"
  else
    echo "the CD sheet closed before its shot with tracks" >&2
  fi
  stop

  # The disc image, named by its disc ID, read and checked.
  for key in musicBrainzBaseAddress coverArtArchiveBaseAddress accurateRipBaseAddress; do
    set_setting "$home" "$key" "$services"
  done
  set_setting "$home" cdEncoding "MP3 (192 kbps)"
  start "$home"
  sleep 3
  open_sheet
  choose "$image/disc.cue"
  sleep 2
  import -window "$sheet" "$out/cdsheet-image-$name.png"
  echo "$out/cdsheet-image-$name.png"
  xdotool windowactivate --sync "$sheet" 2>/dev/null || true
  xdotool key Return
  sleep 2
  import -window "$sheet" "$out/cdsheet-reading-$name.png"
  echo "$out/cdsheet-reading-$name.png"
  # The rip log is written once the verdicts are in.
  for _ in $(seq 120); do
    [ -f "$home/Music/Lyrio/Generated Disc/The Fixture Ensemble/Rip log.txt" ] && break
    sleep 1
  done
  sleep 1
  import -window "$sheet" "$out/cdsheet-verified-$name.png"
  echo "$out/cdsheet-verified-$name.png"
  stop
done
