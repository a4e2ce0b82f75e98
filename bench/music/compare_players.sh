#!/usr/bin/env bash
# Renders the complete songs of the test data to WAV with kavlan-xm and with
# the two module players of `scripts/setup --bench` (openmpt123, xmp), at
# 44100 Hz 16-bit stereo with linear interpolation, and prints each one's
# speed as a multiple of real time (best of three runs).
#
#   bench/music/compare_players.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
testdata=${KAVLAN_TESTDATA_DIR:-$here/../shared/testdata}
songs=(zb-tnt.xm powermanga_music_menu.xm)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Best wall time of three runs of the given command, in seconds.
best_of_three() {
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# Length of a 16-bit stereo 44100 Hz WAV in seconds, from its size.
wav_seconds() { echo "($(stat -c %s "$1") - 44) / 176400" | bc -l; }

printf "%-28s %-11s %9s %9s %12s\n" song player audio_s wall_s x_real_time
for song in "${songs[@]}"; do
  file=$testdata/xm/$song
  players=(kavlan-xm)
  command -v openmpt123 >/dev/null && players+=(openmpt123)
  command -v xmp >/dev/null && players+=(xmp)
  for player in "${players[@]}"; do
    wav=$out/$player.wav
    case $player in
      kavlan-xm) cmd=("$build/kavlan-xm" render "$file" "$wav") ;;
      openmpt123) cmd=(openmpt123 --batch --quiet --force --samplerate 44100 --no-float
                       --filter 2 --output "$wav" "$file") ;;
      xmp) cmd=(xmp --quiet --norc -f 44100 -i linear -o "$wav" "$file") ;;
    esac
    t=$(best_of_three "${cmd[@]}")
    s=$(wav_seconds "$wav")
    printf "%-28s %-11s %9.2f %9.3f %12.0f\n" "$song" "$player" "$s" "$t" "$(echo "$s / $t" | bc -l)"
  done
done
