# Helpers for the original campaign's end-to-end tests: the campaign bar read by OCR, its clock and
# speed button, flags found by colour, the citizens' labels and the menu over the campaign view.
# Source it after lib.sh, menu_lib.sh and scene_lib.sh.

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
