#!/usr/bin/env bash
# Runs a command with a private PulseAudio daemon that has one null sink
# ("test"), so playback tests never reach a real sound device.
set -euo pipefail
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
export PULSE_RUNTIME_PATH=$runtime/pulse
export PULSE_SINK=test
export LYRIO_TEST_AUDIO=1
unset PULSE_SERVER
cleanup() {
  [ -n "${keepalive:-}" ] && kill "$keepalive" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
if command -v pulseaudio >/dev/null; then
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=test rate=44100 channels=2" 2>/dev/null || true
  # A fresh null sink stalls the first stream; a silent stream keeps it warm.
  pacat --playback -d test --latency-msec=20 --raw /dev/zero 2>/dev/null &
  keepalive=$!
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
"$@"
