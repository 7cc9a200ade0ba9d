#!/usr/bin/env bash
# CPU share of the whole game process on still screens, under Xvfb at 60 Hz: the splash, then the
# menu, first over the loading cube and then over the backdrop once it has loaded. Prints cores
# used (user + system time over wall time) for each, the frame rate that the statistics panel
# shows (on by default), the part of it that the asset workers spend decoding (the backdrop's and the
# world's models and maps load beside the splash and the cube), and the rest at 60 frames a second
# from its CPU time per frame: on a machine busy with other work the game may not reach 60 Hz,
# which hides its true cost.
#   bench/process/cpu_share.sh build/bin/vellorian [seconds per sample, default 10]
. "$(dirname "$0")/../../tests/e2e/lib.sh"
. "$(dirname "$0")/../../tests/e2e/menu_lib.sh"
GAME="$1"
SECONDS_PER_SAMPLE="${2:-10}"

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

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
echo "splash: $(share splash)"
e2e_key space
menu_wait_word "Settings" 60 menu >/dev/null
echo "menu over the loading cube: $(share cube)"
# Then over the backdrop, once its warm wall replaces the cube (big maps take a while to decode).
wall() {
  convert "$1" -crop 400x200+440+200 +repage -scale 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:
}
deadline=$((SECONDS + 300))
while read -r r b <<<"$(wall "$(e2e_screenshot backdrop)")"; [ "$r" -lt 120 ] || [ "$r" -lt $((b + 40)) ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the backdrop did not appear"
  sleep 1
done
sleep 2
echo "menu over the backdrop: $(share backdrop)"
