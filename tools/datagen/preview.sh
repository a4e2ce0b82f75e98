#!/usr/bin/env bash
# make preview: one PNG contact sheet with every generated picture and one
# frame from each part of the presentation, run headless from the build folder.
#   tools/datagen/preview.sh BUILD_DIR
set -euo pipefail

build=${1:-build}
out="$build/preview"
fps=10
rm -rf "$out"
mkdir -p "$out/frames"

shots=()
if [ -x "$build/kavlan" ]; then
  echo "preview: running the presentation headless at $fps frames a second..."
  if ! (cd "$build" && ./kavlan --headless --fps "$fps" --capture preview/frames \
          --log preview/log.jsonl) > "$out/run.txt" 2>&1; then
    echo "preview: the headless run ended with an error (see $out/run.txt)"
  fi
  # One frame from the middle of every part (4 s in when its end is unknown):
  # the opening shows its start picture for its first seconds.
  n=0
  while IFS=' ' read -r part begin end; do
    target=$(( begin + 4000 ))
    [ "$end" -gt 0 ] && target=$(( (begin + end) / 2 ))
    frame=$(( target * fps / 1000 ))
    # The nearest captured frame at or before the target.
    while [ "$frame" -gt 0 ] && [ ! -f "$out/frames/$(printf 'frame_%06d.png' "$frame")" ]; do
      frame=$(( frame - 1 ))
    done
    file="$out/frames/$(printf 'frame_%06d.png' "$frame")"
    if [ -f "$file" ]; then
      n=$(( n + 1 ))
      cp "$file" "$out/$(printf '%d_%s' "$n" "$part").png"
      shots+=("$out/$(printf '%d_%s' "$n" "$part").png")
    fi
  done < <(awk -F'"' '
      /"event":"part_begin"/ { ms = $3; gsub(/[^0-9]/, "", ms); part[++n] = $10; begin[n] = ms; end[n] = 0 }
      /"event":"part_end"/   { ms = $3; gsub(/[^0-9]/, "", ms); end[n] = ms }
      END { for (i = 1; i <= n; i++) print part[i], begin[i], end[i] }' "$out/log.jsonl" 2>/dev/null)
else
  echo "preview: $build/kavlan is not built; the sheet shows the pictures only"
fi

"$build/tools/datagen/kavlan-datagen" --contact-sheet "$out/contact_sheet.png" "${shots[@]}"
rm -rf "$out/frames"
echo "preview: $out/contact_sheet.png (${#shots[@]} frames of the presentation)"
