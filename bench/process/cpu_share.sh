#!/usr/bin/env bash
# CPU share of the whole game process on still screens, under Xvfb at 60 Hz: the splash, then the
# menu, first over the loading cube and then over the backdrop once it has loaded. Prints cores
# used (user + system time over wall time) for each, the frame rate that the statistics panel
# shows (on by default), and the share at 60 frames a second from the CPU time per frame: on a
# machine busy with other work the game may not reach 60 Hz, which hides its true cost.
#   bench/process/cpu_share.sh build/bin/vellorian [seconds per sample, default 10]
. "$(dirname "$0")/../../tests/e2e/lib.sh"
. "$(dirname "$0")/../../tests/e2e/menu_lib.sh"
GAME="$1"
SECONDS_PER_SAMPLE="${2:-10}"

# User + system ticks of the game so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
# The panel's "NN FPS" at the top left.
fps() { e2e_ocr "$(e2e_screenshot "fps-$1")" 120x14+0+0 | grep -o '^[0-9]\+' | head -n1; }
# Cores used over the next $SECONDS_PER_SAMPLE seconds, with the frame rate and the 60 Hz figure.
share() {
  local cores rate
  cores=$(measure)
  rate=$(fps "$1")
  awk -v c="$cores" -v f="${rate:-0}" 'BEGIN { printf "%.3f cores at %d FPS", c, f; if (f > 0) printf ", %.3f cores at 60 FPS (%.1f ms CPU a frame)", c * 60 / f, c * 1000 / f }'
}
measure() {
  local t0 t1 w0 w1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks); w0=$(date +%s%N)
  sleep "$SECONDS_PER_SAMPLE"
  t1=$(ticks); w1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v hz="$hz" -v ns="$((w1 - w0))" 'BEGIN { printf "%.3f", t / hz / (ns / 1e9) }'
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
