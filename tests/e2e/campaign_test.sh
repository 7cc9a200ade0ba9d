#!/usr/bin/env bash
# ctest-timeout: 900
# The original campaign as a player meets it, with debugging on (the default): "Begin your Journey"
# shows the world map with its red flag and the clock at "Nona hora" 14:00; the red flag opens
# region "dev" with its buildings and citizens (their debug labels); the speed button climbs the
# ladder; ten seconds in the menu at x768 do not move the clock by hours; "World" returns to the
# map; "Quit Campaign" and "Begin your Journey" again give one set of entities; the green flag
# (panned into view) opens "dev2" with its one dwelling and no workshop.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
. "$(dirname "$0")/campaign_lib.sh"
GAME="$1"

scene_start_at_play "$GAME"
begin_journey
shot=$(e2e_screenshot world-map)
grep -qF "Nona hora" <<<"$(bar_text "$shot")" || e2e_fail "no \"Nona hora\" in the bar: $(bar_text "$shot")"
grep -qE "14 ?: ?0[0-9]" <<<"$(bar_text "$shot")" || e2e_fail "the clock is not at 14:0x: $(bar_text "$shot")"
red=$(wait_colour '#e00000' 240)
e2e_log "red flag at $red"

# The red flag opens region "dev": its bar, its buildings and its citizens' labels.
e2e_click ${red% *} ${red#* }
# The region bar is known by its speed button (its "World" lies on the brightest marble).
wait_bar " x[0-9|lI]+( |\$)" 180 region
grep -q 'Region "dev" opened: 2 dwellings, 3 workshops, 1 resources' "$GAME_LOG" || e2e_fail "region dev opened without its sites"
# The citizens' debug labels (debugging is on by default): name, HP and SAT over each.
wait_labels 90

# Nine clicks climb to x768.
for want in x2 x4 x8 x32 x64 x128 x256 x512 x768; do
  speed_click
  wait_bar "$want( |\$)" 60 "speed-$want"
done
# Ten seconds in the menu at x768 would be two game hours; only the frames shown may count. The
# time the campaign is on screen around the visit (the screenshots, the menu opening and closing)
# does count, and on a loaded machine it is long: the bound is the wall time between the two
# readings less the 10 s in the menu, at 12.8 game minutes a second, plus half of the 128 minutes
# a leaking menu would add.
t_before=$(date +%s)
before=$(clock_minutes "$(e2e_screenshot before-menu)")
e2e_key Escape
menu_over_view menu-at-x768
sleep 10  # the visit itself
e2e_key Escape
view_without_menu back-at-x768
shot=$(e2e_screenshot after-menu)
t_after=$(date +%s)
after=$(clock_minutes "$shot")
[ -n "$before" ] && [ -n "$after" ] || e2e_fail "clock unreadable around the menu ($before, $after)"
elapsed=$(( (after - before + 1440) % 1440 ))
bound=$(( (t_after - t_before + 1 - 10) * 768 / 60 + 64 ))
e2e_log "clock $before -> $after min across 10 s in the menu ($((t_after - t_before)) s between readings, bound $bound)"
[ "$bound" -lt 1400 ] || e2e_fail "too slow to judge: $((t_after - t_before)) s between the clock readings"
[ "$elapsed" -le "$bound" ] || e2e_fail "the clock moved $elapsed game minutes across a 10 s menu visit at x768 (at most $bound)"
# The tenth click goes back to x1; "World" returns to the map.
speed_click
wait_bar "x[1|lI!]( |\$)" 60 speed-x1
# "World" is the bar's last button: packed at the right end, 1rem padding, 1rem text.
e2e_click 1241 28
wait_bar "Main" 120 back-to-world

# Quit Campaign, then Begin your Journey again: one set of entities.
e2e_key Escape
menu_over_view menu-to-quit
e2e_key 3
menu_click_button "Quit Campaign" 60
menu_wait_word "Campaigns" 60 play-again >/dev/null
begin_journey
[ "$(grep -c 'Campaign "original" started' "$GAME_LOG")" = 2 ] || e2e_fail "the campaign did not start twice"
second=$(grep 'Campaign "original" started' "$GAME_LOG" | tail -n1)
grep -qE ': [0-9]+ NPCs, 4 sites, 3 workshops' <<<"$second" || e2e_fail "a second start holds more than one set: $second"

# The green flag lies south of the view: a right drag pans it in, then it opens "dev2".
xdotool mousemove 640 650 mousedown 3 mousemove 640 500 mousemove 640 250 mouseup 3
# The pan shows over the frames after the drag, a few a second on a busy machine: should a click
# land where the flag stood a frame before, the flag is found and clicked again (three tries).
for try in 1 2 3; do
  green=$(wait_colour '#008000' 120)
  e2e_click ${green% *} ${green#* }
  deadline=$((SECONDS + 90))
  until grep -q 'Region "dev2" opened' "$GAME_LOG"; do e2e_before $deadline || break; sleep 0.5; done
  grep -q 'Region "dev2" opened' "$GAME_LOG" && break
  e2e_log "the click at $green did not open dev2 (try $try)"
done
wait_bar " x[0-9|lI]+( |\$)" 180 region-dev2
grep -q 'Region "dev2" opened: 1 dwellings, 0 workshops, 0 resources' "$GAME_LOG" || e2e_fail "dev2 opened with other sites"

e2e_key Escape
menu_over_view menu-to-leave
e2e_key 3
menu_click_button "Quit to Desktop" 60
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
e2e_log "ok"
