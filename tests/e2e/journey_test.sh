#!/usr/bin/env bash
# ctest-timeout: 900
# The journey goes on after a restart, as a player sees it: begin a journey, open region "dev", set
# x32 and let the clock run, open the menu (which saves) and quit to the desktop. The next start
# offers "Continue your Journey" on the play screen; it opens region "dev" again, its clock later
# than when the region first opened, and the speed button reads x32.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
. "$(dirname "$0")/campaign_lib.sh"
GAME="$1"

# Waits until the bar's clock reads a time of day after minute $1 (it never wraps past midnight here).
wait_clock_after() {
  local after="$1" timeout="$2" now="" deadline=$((SECONDS + $2))
  while e2e_before $deadline; do
    now=$(clock_minutes "$(e2e_screenshot clock)")
    [ -n "$now" ] && [ "$now" -gt "$after" ] && { echo "$now"; return 0; }
    sleep 1
  done
  e2e_fail "the clock never passed minute $after within ${timeout}s (last read: ${now:-nothing})"
}
wait_log() {
  local pattern="$1" timeout="$2" deadline=$((SECONDS + $2))
  until grep -qE -- "$pattern" "$GAME_LOG"; do
    e2e_before $deadline || e2e_fail "the log never said /$pattern/ within ${timeout}s"
    sleep 0.5
  done
}
quit_to_desktop() {
  e2e_key 3
  menu_click_button "Quit to Desktop" 60
  e2e_wait_exit 30
  [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
}

scene_start_at_play "$GAME"
menu_buttons "$(e2e_screenshot first-play)" | grep -q "Continue your Journey" && e2e_fail "a journey is offered before any was saved"
begin_journey
red=$(wait_colour '#e00000' 240)
e2e_click ${red% *} ${red#* }
wait_bar " x[0-9|lI]+( |\$)" 180 region
# The game time of each opening, to the second, from the log; the bar's clock (read by OCR, which
# may drop a thin "1") only has to move on.
opened_s=$(grep -oE 'Region "dev" opened: .*, at game time [0-9]+ s' "$GAME_LOG" | grep -oE '[0-9]+ s$' | tr -d ' s')
[ -n "$opened_s" ] || e2e_fail "no game time in the log for the region's opening"
opened=$(clock_minutes "$(e2e_screenshot region-opened)")
[ -n "$opened" ] || e2e_fail "the clock is unreadable when the region opens"
e2e_log "region \"dev\" opened at game time $opened_s s (the bar reads minute $opened)"
for want in x2 x4 x8 x32; do
  speed_click
  wait_bar "$want( |\$)" 60 "speed-$want"
done
# At x32 a game minute passes in under two seconds: wait for a few on the clock.
ran=$(wait_clock_after $((opened + 5)) 120)
e2e_log "the clock reads minute $ran before the menu"
e2e_key Escape
menu_over_view menu-saves
wait_log "Journey saved: [0-9]+ citizens" 60
quit_to_desktop
[ -f "$XDG_DATA_HOME"/*/journey.sav ] || e2e_fail "no journey beside the settings"
cp "$GAME_LOG" "$E2E_TMP/first.log"

# The second start: the journey is offered above "Begin your Journey" and opens where it was left.
scene_start_at_play "$GAME"
menu_scroll_card 2
at="" last="" deadline=$((SECONDS + 90))
until [ -n "$at" ] && [ "$at" = "$last" ]; do
  e2e_before $deadline || e2e_fail "\"Continue your Journey\" never came to rest on the play screen"
  last="$at"
  at=$(menu_wait_button "Continue your Journey" 60)
done
begin=$(menu_wait_button "Begin your Journey" 30)
[ "${at#* }" -lt "${begin#* }" ] || e2e_fail "\"Continue your Journey\" ($at) is not above \"Begin your Journey\" ($begin)"
e2e_click ${at% *} ${at#* }
wait_log "Journey resumed at game time [0-9]+ s, speed x32" 120
resumed_s=$(grep -oE 'Journey resumed at game time [0-9]+ s' "$GAME_LOG" | grep -oE '[0-9]+ s$' | tr -d ' s')
[ "$resumed_s" -gt "$opened_s" ] || e2e_fail "the resumed game time ($resumed_s s) is not later than the first opening ($opened_s s)"
wait_bar "x32( |\$)" 180 resumed-region
grep -q 'Region "dev" opened' "$GAME_LOG" || e2e_fail "the resumed journey did not open region \"dev\""
resumed=$(clock_minutes "$(e2e_screenshot resumed-clock)")
[ -n "$resumed" ] || e2e_fail "the clock is unreadable in the resumed region"
e2e_log "resumed at game time $resumed_s s, the bar at minute $resumed (first opening: $opened, before the menu: $ran)"
e2e_key Escape
menu_over_view menu-leave
quit_to_desktop
e2e_log "ok"
