#!/usr/bin/env bash
# Makes the example sounds in examples/sounds/ (sox synth and espeak-ng) and packs them into
# examples/sounds/example.roz with rozpack: three as 8-bit PCM, the voice as 4-bit ADPCM.
# Usage: scripts/make_example_sounds.sh [path to rozpack]   (default: build/bin/rozpack)
set -euo pipefail
cd "$(dirname "$0")/.."
rozpack=${1:-build/bin/rozpack}
out=examples/sounds
mkdir -p "$out"
for tool in sox espeak-ng "$rozpack"; do
  command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 1; }
done

# 16-bit mono WAV files at 8 or 11 kHz, each under a second.
sox -R -n -r 8000 -b 16 -c 1 "$out/beep.wav" synth 0.25 square 880 gain -8 fade 0.005 0.25 0.05
sox -R -n -r 11025 -b 16 -c 1 "$out/chime.wav" synth 0.8 pluck 660 pluck 831 pluck 990 remix - gain -4 fade 0 0.8 0.5
sox -R -n -r 11025 -b 16 -c 1 "$out/hit.wav" synth 0.2 pinknoise gain -3 fade 0.002 0.2 0.18
speech=$(mktemp --suffix=.wav)
trap 'rm -f "$speech"' EXIT
espeak-ng -s 190 -w "$speech" "sound pack"
sox -R "$speech" -r 11025 -b 16 -c 1 "$out/voice.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -1

"$rozpack" "$out/example.roz" --author "rozpack examples" \
  "$out/beep.wav" "$out/chime.wav" "$out/hit.wav" --adpcm "$out/voice.wav"
