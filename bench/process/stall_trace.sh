#!/usr/bin/env bash
# Stalls of the game thread during the actions that used to freeze, from a trace of every buffer
# swap (SwapTimer, preloaded): for each action, the longest frame while it runs against the median
# frame of the same screen at rest, under Xvfb at 1280x720.
#   bench/process/stall_trace.sh build/bin/vellorian build/bench/process/libswap_timer.so SCENARIO
# SCENARIO:
#   start     the splash's first frames (the menu stage is built in the second), then the key that
#             shows the menu and the backdrop taking the loading cube's place
#   campaign  "Begin your Journey", then Escape / Escape twice (the menu over the world map and back)
#   editor    the Terrain Editor opened from the play screen
# Prints one line per action: "<action>: median <ms> ms, longest <ms> ms (<ratio> x the median)".
. "$(dirname "$0")/../../tests/e2e/lib.sh"
. "$(dirname "$0")/../../tests/e2e/menu_lib.sh"
. "$(dirname "$0")/../../tests/e2e/scene_lib.sh"
GAME="$1"
TIMER="$(readlink -f "$2")"
SCENARIO="$3"
TRACE="$E2E_TMP/swaps.txt"
now() { date +%s%N; }
# Sounds are decoded only with an output open: the dummy driver stands in for a sound card, so the
# decoding costs what it costs a player.
export SDL_AUDIODRIVER=dummy

# report LABEL REF_FROM REF_TO ACT_FROM ACT_TO (ns): frames are the gaps between swaps, each
# counted at the swap that ends it.
report() {
  local median longest
  median=$(awk -v r0="$2" -v r1="$3" 'NR > 1 && $1 > r0 && $1 <= r1 { print ($1 - prev) / 1e6 } { prev = $1 }' "$TRACE" |
    sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  longest=$(awk -v a0="$4" -v a1="$5" 'NR > 1 && $1 > a0 && $1 <= a1 && ($1 - prev) / 1e6 > m { m = ($1 - prev) / 1e6 }
    { prev = $1 } END { print m + 0 }' "$TRACE")
  [ -n "$median" ] || { echo "$1: no reference frames"; return; }
  awk -v l="$1" -v m="$median" -v x="$longest" 'BEGIN { printf "%s: median %.1f ms, longest %.1f ms (%.2f x the median)\n", l, m, x, x / m }'
}

bar_text() {
  convert "$1" -crop 420x56+860+0 +repage -resize 300% -colorspace Gray -threshold 45% -negate "$E2E_TMP/bar.png"
  tesseract "$E2E_TMP/bar.png" stdout --psm 7 2>/dev/null
}
world_shown() { grep -q "Main" <<<"$(bar_text "$1")"; }
is_editor() { scene_share "$1" 'r>0.12&&g>0.12&&abs(r-g)<0.08&&b<g*0.7' | awk '{ exit !($1 > 0.5) }'; }

e2e_start_display 1280x720
t_launch=$(now)
VELLORIAN_SWAP_TRACE="$TRACE" LD_PRELOAD="$TIMER" e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 120 splash >/dev/null

case "$SCENARIO" in
start)
  sleep 5
  t_ref=$(now); sleep 5; t_key=$(now)
  first=$(head -n1 "$TRACE")
  report "splash, its first 3 s (the menu stage is built meanwhile)" "$t_ref" "$t_key" "$first" "$((first + 3000000000))"
  e2e_key space
  scene_wait scene_backdrop_shown 300 backdrop
  t_shown=$(now); sleep 8; t_end=$(now)
  report "the menu from the key until its backdrop shows" "$((t_shown + 3000000000))" "$t_end" "$t_key" "$t_shown"
  ;;
campaign)
  e2e_key 1
  menu_wait_navigator 60
  menu_wait_word "Campaigns" 30 play >/dev/null
  # The card shows the button's top edge only: scroll it into view, and click it once it stands
  # still (a slow frame may show the scroll late).
  menu_scroll_card 2
  at="" last="" deadline=$((SECONDS + 120))
  until [ -n "$at" ] && [ "$at" = "$last" ]; do
    e2e_before $deadline || e2e_fail "\"Begin your Journey\" never came to rest"
    last="$at"
    at=$(menu_wait_button "Begin your Journey" 60)
  done
  t_click=$(now)
  e2e_click ${at% *} ${at#* }
  scene_wait world_shown 300 world
  t_shown=$(now); sleep 8; t_ref=$(now)
  report "the campaign's start, from the click until the world map shows" "$((t_shown + 2000000000))" "$t_ref" "$t_click" "$t_shown"
  for round in 1 2; do
    t0=$(now)
    e2e_key Escape
    scene_wait scene_menu_shown 60 menu
    sleep 2
    e2e_key Escape
    scene_wait scene_menu_hidden 60 back
    sleep 3
    t1=$(now)
    report "the menu over the world map and back, round $round" "$((t0 - 6000000000))" "$t0" "$t0" "$t1"
  done
  ;;
editor)
  e2e_key 1
  menu_wait_navigator 60
  menu_wait_word "Campaigns" 30 play >/dev/null
  sleep 3
  t_ref0=$(now); sleep 4; t_click=$(now)
  scene_open_from_play "Terrain Editor"
  scene_wait is_editor 300 editor
  t_shown=$(now); sleep 8; t_end=$(now)
  report "the Terrain Editor, from the click until it shows (play screen's median)" "$t_ref0" "$t_click" "$t_click" "$t_shown"
  report "the Terrain Editor, from the click until it shows (editor's median)" "$((t_shown + 2000000000))" "$t_end" "$t_click" "$t_shown"
  ;;
*) e2e_fail "unknown scenario $SCENARIO" ;;
esac
# STALL_TRACE_KEEP=file keeps the swap times for a closer look.
if [ -n "${STALL_TRACE_KEEP:-}" ]; then cp "$TRACE" "$STALL_TRACE_KEEP"; fi
