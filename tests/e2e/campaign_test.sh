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
GAME="$1"

# The right end of the top bar, read on its own: grey 3x, white text kept black on white (the
# marble's veins fall below the threshold).
bar_image() { convert "$1" -crop 420x56+860+0 +repage -resize 300% -colorspace Gray -threshold 45% -negate "$2"; }
bar_text() {
  bar_image "$1" "$E2E_TMP/bar.png"
  tesseract "$E2E_TMP/bar.png" stdout --psm 7 2>/dev/null
}
# Screen centre "x y" of the bar's first word matching $2 in screenshot $1.
bar_word_at() {
  bar_image "$1" "$E2E_TMP/bar.png"
  tesseract "$E2E_TMP/bar.png" stdout --psm 7 tsv 2>/dev/null |
    awk -F'\t' -v re="^${2}\$" 'NR > 1 && $12 ~ re { printf "%d %d\n", 860 + ($7 + $9 / 2) / 3, ($8 + $10 / 2) / 3; found = 1; exit }
                                  END { exit found ? 0 : 1 }'
}
wait_bar() {
  local pattern="$1" timeout="${2:-90}" name="${3:-bar}" shot deadline=$((SECONDS + ${2:-90}))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "$name")
    grep -qE -- "$pattern" <<<"$(bar_text "$shot")" && return 0
    sleep 0.5
  done
  e2e_fail "the bar never read /$pattern/ within ${timeout}s (last: $(bar_text "$shot" | tr '\n' ' '))"
}
# Game minutes of the day shown by the clock ("14:05" -> 845).
clock_minutes() {
  bar_text "$1" | grep -oE '[0-9]{1,2} ?: ?[0-9]{2}' | head -n1 | tr -d ' ' | awk -F: '{ print $1 * 60 + $2 }'
}
# Centre "x y" of the pixels of colour $2 (within 12 %) in screenshot $1 below the bar; fails when none.
colour_at() {
  local mask="$E2E_TMP/mask.png" count box
  convert "$1" -crop 1280x660+0+60 +repage -alpha off -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace Gray "$mask" 2>/dev/null || return 1
  # An empty mask has no bounding box of its own (ImageMagick gives the whole image): count first.
  count=$(convert "$mask" -format '%[fx:int(mean * w * h)]' info:)
  [ "$count" -gt 40 ] || return 1
  box=$(convert "$mask" -format '%@' info:)
  echo "$box" | awk -F'[x+]' '{ printf "%d %d\n", $3 + $1 / 2, 60 + $4 + $2 / 2 }'
}
# Whether centres "x y" $1 and $2 lie within 4 px of each other (the sun moves with the clock, so a
# flag's lit edge, and with it the centre, may shift by a pixel between two screenshots).
near() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
  dx = p[1] - q[1]; dy = p[2] - q[2]; exit !(dx * dx <= 16 && dy * dy <= 16) }'; }
# Waits for colour $1 on screen at rest: about the same centre in two screenshots in a row (a pan
# sent at once is shown over the frames that follow, a few a second on a busy machine). Prints "x y".
wait_colour() {
  local colour="$1" timeout="${2:-60}" shot at="" last="" deadline=$((SECONDS + ${2:-60}))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "colour")
    if at=$(colour_at "$shot" "$colour"); then
      near "$at" "$last" && { echo "$at"; return 0; }
      last="$at"
    fi
    sleep 0.5
  done
  e2e_fail "no $colour on screen at rest within ${timeout}s (last screenshot: $shot)"
}
# The labels' white lines on the grass, read from a thresholded copy of the view. A needs line
# centred on a citizen near the left edge can lose its first word ("hunger") off screen, so any of
# the needs will do.
wait_labels() {
  local timeout="$1" shot deadline=$((SECONDS + $1))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot region-labels)
    convert "$shot" -crop 1280x660+0+60 +repage -colorspace Gray -threshold 80% -negate -resize 150% "$E2E_TMP/labels.png"
    # Any of a label's words: the citizens stand at random and a label may reach past the view's edge.
    grep -qiE "hunger|thirst|fatigue|wealth|SAT" <<<"$(tesseract "$E2E_TMP/labels.png" stdout 2>/dev/null)" && return 0
    sleep 0.5
  done
  e2e_fail "no citizen label within ${timeout}s (last screenshot: $shot)"
}
# The speed button keeps its place at the bar's right end (its label only grows leftwards a few
# pixels): found once by its text, then clicked where it was found, so an OCR slip on a later label
# (a "1" read as "l" or "|" beside the clock) cannot lose it.
SPEED_AT=""
speed_click() {
  if [ -z "$SPEED_AT" ]; then
    local deadline=$((SECONDS + 60))
    until SPEED_AT=$(bar_word_at "$(e2e_screenshot speed)" 'x[0-9|lI]+'); do
      e2e_before $deadline || e2e_fail "no speed button"
      sleep 0.5
    done
    e2e_log "speed button at $SPEED_AT"
  fi
  e2e_click ${SPEED_AT% *} ${SPEED_AT#* }
}
begin_journey() {
  # The card shows the button's top edge only: scroll it into view, and click it once it stands
  # still (a slow frame may show the scroll late).
  local at="" last="" deadline=$((SECONDS + 60))
  menu_scroll_card 2
  until [ -n "$at" ] && [ "$at" = "$last" ]; do
    e2e_before $deadline || e2e_fail "\"Begin your Journey\" never came to rest"
    last="$at"
    at=$(menu_wait_button "Begin your Journey" 60)
  done
  e2e_click ${at% *} ${at#* }
  wait_bar "Main" 180 world
}
# The menu over a campaign view is known by its white card (the navigator's light words do not read
# over every view).
menu_over_view() { scene_wait scene_menu_shown 90 "$1"; }
view_without_menu() { scene_wait scene_menu_hidden 90 "$1"; }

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
