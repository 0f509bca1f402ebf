#!/usr/bin/env bash
# End to end on a private session bus: Lyrio (offscreen) imports a fixture
# library from its command line, playerctl drives it through MPRIS, and later
# launches hand their files over to it.
#   desktop-session-test.sh LYRIO FIXTURE_DIR
# Exit 77 (skipped) without the private sound server of
# scripts/with-test-audio.sh: playback needs an output.
set -euo pipefail

lyrio=$(realpath "$1")
fixtures=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${LYRIO_TEST_AUDIO:-}" ]; then
  echo "SKIP: needs the test sound server (run through scripts/with-test-audio.sh)"
  exit 77
fi

# Run the rest on a bus of our own that starts no services.
if [ -z "${LYRIO_SESSION_TEST_INSIDE:-}" ]; then
  export LYRIO_SESSION_TEST_INSIDE=1
  exec dbus-run-session --config-file="$here/session-bus.conf" -- "$0" "$@"
fi

work=$(mktemp -d)
primary=
cleanup() {
  if [ -n "$primary" ] && kill -0 "$primary" 2>/dev/null; then
    kill -CONT "$primary" 2>/dev/null || true
    kill "$primary" 2>/dev/null || true
    wait "$primary" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME/Music" "$XDG_CONFIG_HOME" "$work/in" "$work/later"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
settings=$XDG_CONFIG_HOME/Lyrio/Lyrio.conf
deadline=${LYRIO_TEST_DEADLINE:-90}

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/lyrio.err" ]; then
    echo "--- Lyrio's standard error:" >&2
    tail -n 40 "$work/lyrio.err" >&2
  fi
  exit 1
}
# wait_until DESCRIPTION COMMAND...: polls until the command succeeds.
wait_until() {
  local what=$1
  shift
  local end=$((SECONDS + deadline))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || fail "timed out waiting for $what"
    kill -0 "$primary" 2>/dev/null || fail "Lyrio ended while waiting for $what"
    sleep 0.2
  done
}
pc() { playerctl --player=lyrio "$@"; }
is() { [ "$(pc "${@:2}" 2>/dev/null)" = "$1" ]; }
saved() { grep -q -- "$1" "$settings" 2>/dev/null; }
mpris_call() {
  gdbus call --session --dest org.mpris.MediaPlayer2.lyrio --object-path /org/mpris/MediaPlayer2 "$@"
}
get() { mpris_call --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
# expect_error NAME COMMAND...: the call fails with that D-Bus error.
expect_error() {
  local name=$1 out
  shift
  if out=$("$@" 2>&1); then fail "expected $name from: $* (got: $out)"; fi
  case $out in *"$name"*) ;; *) fail "expected $name from: $* (got: $out)" ;; esac
}

# A minute each, so that no track ends while the test looks at it.
song() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=$1:duration=60:sample_rate=22050" \
    "${@:3}" -ac 1 -c:a libmp3lame -b:a 32k -id3v2_version 3 -metadata artist="Miles Davis" \
    -metadata album="Kind of Blue" "$work/in/$2"
}
song 440 blue.mp3 -i "$fixtures/cover.jpg" -map 0:a -map 1:v -c:v copy -metadata title="Blue in Green"
song 550 freddie.mp3 -metadata title="Freddie Freeloader"
song 660 so-what.mp3 -metadata title="So What"
cp "$fixtures/plain.aif" "$work/in/"
cp "$fixtures/plain.wav" "$work/later/first take.wav"
cp "$fixtures/plain.ogg" "$work/later/"
echo "not audio" >"$work/later/notes.txt"

gdbus monitor --session --dest org.mpris.MediaPlayer2.lyrio >"$work/signals" 2>&1 &
monitor=$!

# --- Start: the files of the command line are added --------------------------
(cd "$work/in" && exec "$lyrio" so-what.mp3 blue.mp3 freddie.mp3 2>"$work/lyrio.err") &
primary=$!
wait_until "the MPRIS name" sh -c 'playerctl --list-all | grep -qx lyrio'
for name in blue.mp3 freddie.mp3 so-what.mp3; do wait_until "the import of $name" saved "Lyrio/.*$name"; done
is Stopped status || fail "status before playing: $(pc status)"

# --- Play, metadata, pause, next -------------------------------------------
pc play
wait_until "playing" is Playing status
[ "$(pc metadata --format '{{artist}}|{{title}}|{{album}}')" = "Miles Davis|Blue in Green|Kind of Blue" ] ||
  fail "metadata: $(pc metadata)"
length=$(pc metadata mpris:length)
[ "$length" -gt 59000000 ] && [ "$length" -lt 61000000 ] || fail "mpris:length $length"
art=$(pc metadata mpris:artUrl)
case $art in file://*) ;; *) fail "mpris:artUrl $art" ;; esac
[ -f "$(python3 -c 'import sys, urllib.parse as u; print(u.unquote(u.urlparse(sys.argv[1]).path))' "$art")" ] ||
  fail "no artwork file behind $art"
url=$(pc metadata xesam:url)
case $url in "file://$HOME/Music/Lyrio/Kind%20of%20Blue/Miles%20Davis/blue.mp3") ;; *) fail "xesam:url $url" ;; esac
metadata=$(get Metadata)
for type in "<objectpath '/org/lyrio/Lyrio/track/" "<int64 " "<['Miles Davis']>"; do
  case $metadata in *"$type"*) ;; *) fail "Metadata lacks $type: $metadata" ;; esac
done

pc pause
wait_until "paused" is Paused status
first=$(pc metadata xesam:url)
pc next
wait_until "the next track" is "Freddie Freeloader" metadata xesam:title
wait_until "playing the next track" is Playing status
# Back at the start, Previous goes back rather than restarting the track.
pc position 0
pc previous
wait_until "the previous track" is "$first" metadata xesam:url

# --- Seek, stop, modes, volume ---------------------------------------------
pc pause
wait_until "paused again" is Paused status
pc position 1.5
wait_until "SetPosition" is 1.500000 position
pc position 0.5-
wait_until "Seek backwards" is 1.000000 position
wait_until "the Seeked signal" grep -q "Player.Seeked (int64 1000000,)" "$work/signals"
# A stale track id is ignored.
mpris_call --method org.mpris.MediaPlayer2.Player.SetPosition /org/lyrio/Lyrio/track/0 0 >/dev/null
is 1.000000 position || fail "a stale SetPosition moved to $(pc position)"
pc stop
wait_until "stopped" is Stopped status
pc play
wait_until "playing after stop" is Playing status

pc loop Playlist
wait_until "LoopStatus Playlist" is Playlist loop
# Track is refused: the mode stays, and is announced again for clients that
# showed what they asked for.
before=$(grep -c "'LoopStatus': <'Playlist'>" "$work/signals" || true)
pc loop Track || true
wait_until "LoopStatus announced again" sh -c "[ \$(grep -c \"'LoopStatus': <'Playlist'>\" '$work/signals') -gt $before ]"
is Playlist loop || fail "LoopStatus Track changed the loop to $(pc loop)"
pc loop None
wait_until "LoopStatus None" is None loop
pc shuffle On
wait_until "shuffle on" is On shuffle
pc shuffle Off
pc volume 0.4
wait_until "volume 0.4" is 0.400000 volume
wait_until "PropertiesChanged" grep -q "'Volume': <0.4" "$work/signals"

# --- Bad input ---------------------------------------------------------------
expect_error org.freedesktop.DBus.Error.NotSupported \
  mpris_call --method org.mpris.MediaPlayer2.Player.OpenUri "https://example.org/a.mp3"
# Wrong types, sent raw (gdbus would check them against the introspection).
raw() { dbus-send --session --print-reply --dest="$1" "${@:2}"; }
expect_error Error raw org.mpris.MediaPlayer2.lyrio /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.Seek string:far
expect_error Error raw org.mpris.MediaPlayer2.lyrio /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.SetPosition string:/x int64:0
expect_error Error raw org.mpris.MediaPlayer2.lyrio /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:Volume variant:string:loud
raw org.mpris.MediaPlayer2.lyrio /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Set \
  string:org.mpris.MediaPlayer2.Player string:Shuffle variant:int32:7 >/dev/null 2>&1 || true
expect_error Error raw org.lyrio.Lyrio /org/lyrio/Lyrio org.freedesktop.Application.Open \
  array:string:file:///x.mp3
expect_error org.freedesktop.DBus.Error.InvalidArgs gdbus call --session --dest org.lyrio.Lyrio \
  --object-path /org/lyrio/Lyrio --method org.freedesktop.Application.Open "['https://example.org/a.mp3']" "{}"
kill -0 "$primary" || fail "Lyrio ended after calls with wrong types"

# OpenUri of a file URL: imported and played.
mpris_call --method org.mpris.MediaPlayer2.Player.OpenUri "file://$work/in/plain.aif" >/dev/null
wait_until "OpenUri to play its file" sh -c 'playerctl --player=lyrio metadata xesam:url | grep -q "plain.aif$"'
wait_until "OpenUri's file playing" is Playing status

# --- Later launches hand their files over -------------------------------------
(cd "$work/later" && "$lyrio" "first take.wav" notes.txt) || fail "the second launch exited with $?"
wait_until "the handed-over file" saved "first take.wav"
kill -0 "$primary" || fail "Lyrio ended after a file that is not audio"

# A running instance that does not answer: the launch reports it, opens
# nothing itself, and the request still arrives once the instance runs on.
kill -STOP "$primary"
set +e
(cd "$work/later" && "$lyrio" plain.ogg) 2>"$work/stuck.err"
status=$?
set -e
kill -CONT "$primary"
[ "$status" -ne 0 ] || fail "a launch that got no answer exited 0"
grep -q "did not answer" "$work/stuck.err" || fail "no report of the missing answer: $(cat "$work/stuck.err")"
wait_until "the late request" saved "plain.ogg"

# --- Raise and Quit ----------------------------------------------------------
mpris_call --method org.mpris.MediaPlayer2.Raise >/dev/null
mpris_call --method org.mpris.MediaPlayer2.Quit >/dev/null
end=$((SECONDS + deadline))
while kill -0 "$primary" 2>/dev/null; do
  [ "$SECONDS" -lt "$end" ] || fail "Quit did not end Lyrio"
  sleep 0.2
done
wait "$primary" || fail "Lyrio exited with $? after Quit"
primary=
kill "$monitor" 2>/dev/null || true
echo "PASS"
