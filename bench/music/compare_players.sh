#!/usr/bin/env bash
# Renders the shipped song (the generator's tonvek.xm) and zb-tnt.xm of the
# test data to WAV with kavlan-xm and with the two module players of
# `scripts/setup --bench`, each with its own defaults (`kavlan-xm render`:
# 44100 Hz, ramping and linear interpolation; `openmpt123 --render`: 48000 Hz
# float, 8-tap filter; `xmp -o`: 44100 Hz, spline), and prints each one's
# speed as a multiple of real time, by processor time (user + system, the
# fair figure on a busy machine) and by wall time, then how many times faster
# kavlan-xm is than each of the others, by processor time.
#
# Every figure is the best of three measurements; a measurement times five
# renders in a row, so the 10 ms resolution of the timer costs at most 2 ms a
# render.
#
#   bench/music/compare_players.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
# The test data folder the build was configured with, unless given.
testdata=${KAVLAN_TESTDATA_DIR:-$(sed -n 's/^KAVLAN_TESTDATA_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)}
testdata=${testdata:-$here/../shared/testdata}
songs=("$build/data/tonvek.xm" "$testdata/xm/zb-tnt.xm")
renders=5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if [ ! -x "$build/kavlan-xm" ]; then
  echo "compare_players.sh: $build/kavlan-xm is missing (build it first)" >&2
  exit 1
fi

# Best of three measurements of `renders` runs of the given command, per
# render: "wall_seconds cpu_seconds".
best_of_three() {
  local best_wall="" best_cpu="" wall user sys cpu
  for _ in 1 2 3; do
    /usr/bin/time -o "$out/time" -f "%e %U %S" \
      bash -c 'for ((i = 0; i < '"$renders"'; ++i)); do "$@" >/dev/null 2>&1 </dev/null || exit 1; done' \
      render "$@"
    read -r wall user sys <<<"$(tail -1 "$out/time")"
    cpu=$(echo "($user + $sys) / $renders" | bc -l)
    wall=$(echo "$wall / $renders" | bc -l)
    if [ -z "$best_cpu" ] || [ "$(echo "$cpu < $best_cpu" | bc -l)" = 1 ]; then best_cpu=$cpu; fi
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc -l)" = 1 ]; then best_wall=$wall; fi
  done
  echo "$best_wall $best_cpu"
}

# Length of a PCM or float WAV in seconds: data bytes (the file less a header
# of at most a few dozen bytes) over the byte rate of its format chunk.
wav_seconds() {
  local rate
  rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  echo "($(stat -c %s "$1") - 44) / $rate" | bc -l
}

printf "%-12s %-11s %8s %8s %8s %9s %9s\n" song player audio_s cpu_s wall_s x_rt_cpu x_rt_wall
for file in "${songs[@]}"; do
  song=$(basename "$file")
  if [ ! -f "$file" ]; then
    echo "compare_players.sh: $file is missing" >&2
    exit 1
  fi
  players=(kavlan-xm)
  command -v openmpt123 >/dev/null && players+=(openmpt123)
  command -v xmp >/dev/null && players+=(xmp)
  declare -A cpu_of=()
  for player in "${players[@]}"; do
    dir=$out/$player
    mkdir -p "$dir"
    cp "$file" "$dir/$song"
    case $player in
      kavlan-xm) wav=$dir/out.wav; cmd=("$build/kavlan-xm" render "$dir/$song" "$wav") ;;
      # --render writes SONG.wav beside the song; --force lets it overwrite.
      openmpt123) wav=$dir/$song.wav; cmd=(openmpt123 --quiet --force --render "$dir/$song") ;;
      xmp) wav=$dir/out.wav; cmd=(xmp --quiet --norc -o "$wav" "$dir/$song") ;;
    esac
    if ! read -r wall cpu <<<"$(best_of_three "${cmd[@]}")" || [ ! -f "$wav" ]; then
      echo "compare_players.sh: $player failed on $song" >&2
      continue
    fi
    s=$(wav_seconds "$wav")
    cpu_of[$player]=$cpu
    printf "%-12s %-11s %8.2f %8.3f %8.3f %9.0f %9.0f\n" "$song" "$player" "$s" "$cpu" "$wall" \
      "$(echo "$s / ($cpu + 0.0005)" | bc -l)" "$(echo "$s / ($wall + 0.0005)" | bc -l)"
    rm -f "$wav"
  done
  for player in "${players[@]}"; do
    [ "$player" = kavlan-xm ] && continue
    [ -n "${cpu_of[$player]:-}" ] && [ -n "${cpu_of[kavlan-xm]:-}" ] || continue
    printf "%-12s kavlan-xm is %.2f times as fast as %s (processor time)\n" "$song" \
      "$(echo "${cpu_of[$player]} / (${cpu_of[kavlan-xm]} + 0.0005)" | bc -l)" "$player"
  done
  unset cpu_of
done
