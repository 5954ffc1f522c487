#!/usr/bin/env bash
# Makes the two call rings of this folder with sox and lame (both installed by scripts/setup):
#   voip_calling_ring.mp3  ring-back the caller hears while the callee's phone rings:
#                          450 Hz, one second on, four off
#   voip_call.mp3          the ring of an incoming call: two short bursts of a two-tone
#                          chime, then a pause
# Run it again after changing a tone; the results are committed beside it.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=16000
sox -n -r "$rate" -c 1 -b 16 "$work/ringback.wav" \
  synth 1 sine 450 vol 0.5 fade q 0.02 1 0.02 pad 0 4

sox -n -r "$rate" -c 1 -b 16 "$work/burst.wav" \
  synth 0.4 sine 880 sine 660 remix 1,2 vol 0.5 fade q 0.02 0.4 0.05 pad 0 0.1
sox "$work/burst.wav" "$work/burst.wav" "$work/burst.wav" "$work/burst.wav" "$work/call.wav" pad 0 1.5

lame --quiet --noreplaygain -m m -b 32 "$work/ringback.wav" voip_calling_ring.mp3
lame --quiet --noreplaygain -m m -b 32 "$work/call.wav" voip_call.mp3
