#!/usr/bin/env bash
# Renders the complete songs of the test data to WAV with kavlan-xm and with
# the two module players of `scripts/setup --bench` (openmpt123, xmp), at
# 44100 Hz 16-bit stereo with linear interpolation, and prints each one's
# speed as a multiple of real time, by wall time and by processor time (best
# of three runs each; times are measured to 10 ms).
#
#   bench/music/compare_players.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
testdata=${KAVLAN_TESTDATA_DIR:-$here/../shared/testdata}
songs=(zb-tnt.xm powermanga_music_menu.xm)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Best of three runs of the given command: "wall_seconds cpu_seconds", the
# processor time (user + system) being the fairer figure on a busy machine.
best_of_three() {
  local best_wall="" best_cpu="" times
  for _ in 1 2 3; do
    /usr/bin/time -o "$out/time" -f "%e %U %S" "$@" >/dev/null 2>&1
    times=$(tail -1 "$out/time")
    read -r wall user sys <<<"$times"
    local cpu
    cpu=$(echo "$user + $sys" | bc -l)
    if [ -z "$best_cpu" ] || [ "$(echo "$cpu < $best_cpu" | bc -l)" = 1 ]; then best_cpu=$cpu; fi
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc -l)" = 1 ]; then best_wall=$wall; fi
  done
  echo "$best_wall $best_cpu"
}

# Length of a 16-bit stereo 44100 Hz WAV in seconds, from its size.
wav_seconds() { echo "($(stat -c %s "$1") - 44) / 176400" | bc -l; }

printf "%-26s %-11s %8s %7s %7s %10s %10s\n" song player audio_s wall_s cpu_s x_rt_wall x_rt_cpu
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
    read -r wall cpu <<<"$(best_of_three "${cmd[@]}")"
    s=$(wav_seconds "$wav")
    printf "%-26s %-11s %8.2f %7.2f %7.2f %10.0f %10.0f\n" "$song" "$player" "$s" "$wall" "$cpu" \
      "$(echo "$s / ($wall + 0.005)" | bc -l)" "$(echo "$s / ($cpu + 0.005)" | bc -l)"
  done
done
