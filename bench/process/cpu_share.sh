#!/usr/bin/env bash
# CPU share of the whole game process on still screens, under Xvfb at 60 Hz: the splash, then the
# menu, first over the loading cube and then over the backdrop once it has loaded. Prints cores
# used (user + system time over wall time) for each, the frame rate that the statistics panel
# shows (on by default), the part of it that the asset workers spend decoding (the backdrop's and the
# world's models and maps load beside the splash and the cube), and the rest at 60 frames a second
# from its CPU time per frame: on a machine busy with other work the game may not reach 60 Hz,
# which hides its true cost.
#   bench/process/cpu_share.sh build/bin/vellorian [seconds per sample, default 10]
#
# With --frames it times every frame at the buffer swap instead (a preloaded timer, SwapTimer.cpp)
# on the menu over its backdrop, twice in one run: with the view's adaptive resolution, then with
# VELLORIAN_ADAPTIVE_RESOLUTION=0. For each: the share of frames within 33 ms and the median frame
# over the sample after a settle, the cores used meanwhile, and the scale the view drew at.
#   bench/process/cpu_share.sh build/bin/vellorian --frames [settle seconds, default 5] [sample seconds, default 30]
. "$(dirname "$0")/../../tests/e2e/lib.sh"
. "$(dirname "$0")/../../tests/e2e/menu_lib.sh"
GAME="$1"
FRAMES=0
if [ "${2:-}" = "--frames" ]; then
  FRAMES=1
  SETTLE="${3:-5}"
  SECONDS_PER_SAMPLE="${4:-30}"
else
  SECONDS_PER_SAMPLE="${2:-10}"
fi

# User + system ticks of the game so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
# Those of its asset workers (decoding), living or gone: the worker pools live for the whole run.
worker_ticks() {
  cat /proc/"$GAME_PID"/task/*/stat 2>/dev/null | awk '$2 == "(asset-worker)" { t += $14 + $15 } END { print t + 0 }'
}
# The panel's "NN FPS" at the top left.
fps() { e2e_ocr "$(e2e_screenshot "fps-$1")" 120x14+0+0 | grep -o '^[0-9]\+' | head -n1; }
# Cores used over the next $SECONDS_PER_SAMPLE seconds, with the frame rate and the 60 Hz figure.
share() {
  local cores rate
  local cores workers
  read -r cores workers <<<"$(measure)"
  rate=$(fps "$1")
  awk -v c="$cores" -v w="$workers" -v f="${rate:-0}" 'BEGIN {
    printf "%.3f cores at %d FPS (asset workers decoding: %.3f; the rest: %.3f)", c, f, w, c - w
    if (f > 0) printf ", the rest at 60 FPS %.3f cores (%.1f ms CPU a frame)", (c - w) * 60 / f, (c - w) * 1000 / f }'
}
# Cores of the whole process and of its asset workers over the next $SECONDS_PER_SAMPLE seconds.
measure() {
  local t0 t1 k0 k1 w0 w1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks); k0=$(worker_ticks); w0=$(date +%s%N)
  sleep "$SECONDS_PER_SAMPLE"
  t1=$(ticks); k1=$(worker_ticks); w1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v k="$((k1 - k0))" -v hz="$hz" -v ns="$((w1 - w0))" \
    'BEGIN { s = hz * ns / 1e9; printf "%.3f %.3f", t / s, k / s }'
}

# Waits until the backdrop's warm wall replaces the loading cube (big maps take a while to decode).
wall() {
  convert "$1" -crop 400x200+440+200 +repage -scale 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:
}
wait_backdrop() {
  local deadline=$((SECONDS + 300)) r b
  while read -r r b <<<"$(wall "$(e2e_screenshot backdrop)")"; [ "$r" -lt 120 ] || [ "$r" -lt $((b + 40)) ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the backdrop did not appear"
    sleep 1
  done
}

# Frames over the next $SECONDS_PER_SAMPLE seconds from the swap times in $1: how many, the share
# within 33 ms, the median, and the cores the process used meanwhile.
frame_sample() {
  local times="$1" n0 n1 cores
  n0=$(wc -l <"$times")
  read -r cores _ <<<"$(measure)"
  n1=$(wc -l <"$times")
  sed -n "${n0},${n1}p" "$times" | awk 'NR > 1 { printf "%.3f\n", ($1 - prev) / 1e6 } { prev = $1 }' | sort -n |
    awk -v c="$cores" '{ d[++n] = $1; if ($1 <= 33.0) fit++ }
      END {
        if (n == 0) { print "no frames"; exit }
        printf "%d frames, %.1f %% within 33 ms, median %.1f ms, %.3f cores", n, 100 * fit / n, d[int((n + 1) / 2)], c
      }'
}
# The share of the resolution the view last said it draws at (1 when it never moved).
drawn_scale() {
  grep -o 'Drawing at [0-9.]* of the resolution' "$GAME_LOG" | tail -n1 | awk '{ print $3 }' | grep . || echo 1
}

e2e_start_display 1280x720

if [ "$FRAMES" = 1 ]; then
  # The swap timer is built beside the game (cmake --build build --target swap_timer).
  shim="$(readlink -f "${SWAP_TIMER:-$(dirname "$GAME")/../bench/process/libswap_timer.so}")"
  [ -f "$shim" ] || e2e_fail "no swap timer at $shim: build the target swap_timer, or name it in SWAP_TIMER"
  for adaptive in on off; do
    times="$E2E_TMP/swaps-$adaptive"
    if [ "$adaptive" = on ]; then
      e2e_launch env -u VELLORIAN_ADAPTIVE_RESOLUTION LD_PRELOAD="$shim" VELLORIAN_SWAP_TRACE="$times" "$GAME"
    else
      e2e_launch env VELLORIAN_ADAPTIVE_RESOLUTION=0 LD_PRELOAD="$shim" VELLORIAN_SWAP_TRACE="$times" "$GAME"
    fi
    e2e_wait_window "Vellorian Alpha" >/dev/null
    menu_wait_word "ENTER" 60 "splash-$adaptive" >/dev/null
    e2e_key space
    menu_wait_word "Settings" 60 "menu-$adaptive" >/dev/null
    wait_backdrop
    sleep "$SETTLE"
    [ -s "$times" ] || e2e_fail "no swap was timed (is SDL linked dynamically?)"
    echo "menu over the backdrop, adaptive resolution $adaptive, ${SECONDS_PER_SAMPLE} s after a ${SETTLE} s settle: $(frame_sample "$times"), drawn at $(drawn_scale) of the resolution"
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
  done
  exit 0
fi

e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
echo "splash: $(share splash)"
e2e_key space
menu_wait_word "Settings" 60 menu >/dev/null
echo "menu over the loading cube: $(share cube)"
wait_backdrop
sleep 2
echo "menu over the backdrop: $(share backdrop)"
