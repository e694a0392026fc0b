#!/usr/bin/env bash
# Plays the bundled sound pack examples/sounds/example.roz offline through each device with the
# key script examples/sounds/demo.keys, into out/melvar-beeper.wav, out/melvar-ssg.wav and
# out/melvar-board86.wav (44100 Hz). With sox installed, prints each file's statistics.
# Usage: scripts/render_example_sound.sh [output folder]   (default: out; melvar from PATH,
# else build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
mkdir -p "$out"
melvar=$(command -v melvar || echo build/bin/melvar)

for device in B:beeper S:ssg H:board86; do
  option=${device%%:*} name=${device#*:}
  wav="$out/melvar-$name.wav"
  echo "== melvar -$option: $wav"
  PC98_KEYS=examples/sounds/demo.keys PC98_AUDIO="wav:$wav" "$melvar" "-$option" examples/sounds/example.roz >/dev/null
  if command -v sox >/dev/null; then
    sox "$wav" -n stat 2>&1 | grep -E 'Length|RMS +amplitude|Maximum amplitude|Rough +frequency'
  fi
done
