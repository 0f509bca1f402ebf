#!/usr/bin/env bash
# Generates a demo music library: albums with distinct covers and names in
# several scripts, a few short tracks each, as MP3 files with tags and an
# embedded cover. Reuses the folder when it is already complete.
#   scripts/make-demo-library.sh DIR [ALBUMS]
set -euo pipefail
dir=$1
albums=${2:-36}
stamp="$dir/.complete-$albums"
[ -f "$stamp" ] && exit 0
rm -rf "$dir"
mkdir -p "$dir"

artists=("Aurora Lindqvist" "Les Étoiles" "Кино Север" "Μουσική Νύχτα" "The Quiet Harbour" "Zoë Márquez"
  "Northern Lights Trio" "Björk Halvorsen" "Ансамбль Ветер" "Café Tacvba Revival" "Δέλτα" "Moss & Stone")
words=("Blue" "Horizon" "Ember" "Tides" "Satellite" "Midnight" "Paper" "Garden" "Echoes" "Velvet" "Северный"
  "Ветер" "Ωκεανός" "Φως" "Été" "Lumière" "Glass" "Orchard" "Drift" "Canyon" "Neon" "Silver" "River" "Halcyon")
titles=("Opening" "Slow Light" "Under the Bridge" "Песня" "Χορός" "Fin de l’été" "Afterglow" "Coda")
colours=("#e76f51" "#2a9d8f" "#264653" "#e9c46a" "#f4a261" "#6d597a" "#355070" "#b56576" "#8ab17d" "#457b9d"
  "#9d4edd" "#ff595e" "#1982c4" "#6a4c93" "#ffca3a" "#8ac926")

for ((a = 0; a < albums; a++)); do
  artist=${artists[$((a % ${#artists[@]}))]}
  album="${words[$((a % ${#words[@]}))]} ${words[$(((a * 7 + 3) % ${#words[@]}))]}"
  c1=${colours[$((a % ${#colours[@]}))]}
  c2=${colours[$(((a * 5 + 7) % ${#colours[@]}))]}
  folder="$dir/$(printf '%02d' "$a")"
  mkdir -p "$folder"
  cover="$folder/cover-art.png"
  # A distinct cover: a diagonal gradient and a circle whose place follows
  # the album's number.
  convert -size 300x300 "gradient:$c1-$c2" -rotate $((a * 37 % 360)) -gravity center -extent 300x300 \
    -fill "rgba(255,255,255,0.35)" -draw "circle $((75 + a * 13 % 150)),$((90 + a * 29 % 120)) $((130 + a * 13 % 150)),$((90 + a * 29 % 120))" \
    "$cover"
  tracks=$((2 + a % 3))
  for ((t = 1; t <= tracks; t++)); do
    title=${titles[$(((a + t) % ${#titles[@]}))]}
    ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=$((220 + a * 10 + t * 30)):duration=$((2 + t))" -i "$cover" \
      -map 0:a -map 1:v -c:a libmp3lame -b:a 64k -c:v png -disposition:v attached_pic -id3v2_version 3 \
      -metadata title="$title" -metadata artist="$artist" -metadata album="$album" -metadata track="$t" \
      "$folder/$t.mp3"
  done
  rm -f "$cover"
done
touch "$stamp"
