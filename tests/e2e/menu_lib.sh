# Helpers of the menu's end-to-end tests (source after lib.sh): find words on screen with OCR and
# click them, wait for screens, read the stored settings record.

# Prints "x y" (screen pixels) of the centre of the first word matching the extended regular
# expression $2 in screenshot $1 (OCR on a 2x grey copy, sparse-text mode); fails when absent.
# Light text on the menu's warm backdrop is read from a copy whose brightest tones are stretched
# to black on white; on dark screens the plain grey copy reads best.
menu_word_at() {
  local png="$1" pattern="$2" work="$E2E_TMP/words.png" levels
  for levels in "" "-level 65%,90% -negate"; do
    # shellcheck disable=SC2086
    convert "$png" -colorspace Gray -resize 200% $levels "$work"
    tesseract "$work" stdout --psm 11 tsv 2>/dev/null |
      awk -F'\t' -v re="^${pattern}\$" 'NR > 1 && $12 ~ re { printf "%d %d\n", ($7 + $9 / 2) / 2, ($8 + $10 / 2) / 2; found = 1; exit }
                                         END { exit found ? 0 : 1 }' && return 0
  done
  return 1
}

# Waits until a word matching $1 is on screen (default 30 s) and prints its centre "x y".
menu_wait_word() {
  local pattern="$1" timeout="${2:-30}" name="${3:-menu-wait}" shot
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "$name")
    menu_word_at "$shot" "$pattern" && return 0
    sleep 0.5
  done
  e2e_fail "no word matching \"$pattern\" on screen within ${timeout}s (last screenshot: $shot)"
}

# Waits until no word matching $1 is on screen (default 30 s).
menu_wait_gone() {
  local pattern="$1" timeout="${2:-30}" name="${3:-menu-gone}" shot
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "$name")
    menu_word_at "$shot" "$pattern" >/dev/null || return 0
    sleep 0.5
  done
  e2e_fail "\"$pattern\" still on screen after ${timeout}s (last screenshot: $shot)"
}

# Clicks the centre of the first word matching $1, once it is on screen.
menu_click_word() {
  local at
  at=$(menu_wait_word "$1" "${2:-30}" click-target)
  e2e_click ${at% *} ${at#* }
}

# The stored settings record.
menu_settings() { cat "$XDG_DATA_HOME"/*/settingsStore; }
# One field of it: menu_setting musicVolume -> 0.25
menu_setting() { menu_settings | grep -o "\"$1\":[^,}]*" | cut -d: -f2; }

# Waits until the stored field $1 reads $2 (default 20 s).
menu_wait_setting() {
  local field="$1" want="$2" timeout="${3:-20}" got=""
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    got=$(menu_setting "$field" 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  e2e_fail "stored $field is \"$got\", expected \"$want\" within ${timeout}s"
}

# True when the navigator ("Play", "Settings", "Quit" across the top 16 % of the window) is readable
# in screenshot $1. Read on its own: the white card below throws off OCR of the grey buttons. Over
# black the plain grey copy reads best; over the warm backdrop, a copy whose brightest tones are
# stretched to black on white (as menu_word_at does).
menu_navigator_in() {
  local png="$1" crop work="$E2E_TMP/navigator.png" levels
  crop="$(identify -format '%w' "$png")x$(($(identify -format '%h' "$png") * 16 / 100))+0+0"
  for levels in "" "-level 65%,90% -negate"; do
    # shellcheck disable=SC2086
    convert "$png" -crop "$crop" +repage -colorspace Gray -resize 200% $levels "$work"
    grep -qF "Settings" <<<"$(tesseract "$work" stdout 2>/dev/null)" && return 0
  done
  return 1
}

# Waits until the navigator is shown (default 60 s).
menu_wait_navigator() {
  local timeout="${1:-60}" shot deadline=$((SECONDS + ${1:-60}))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot navigator)
    menu_navigator_in "$shot" && return 0
    sleep 0.5
  done
  e2e_fail "the menu's navigator did not appear within ${timeout}s (last screenshot: $shot)"
}

# Waits until the navigator is gone (default 30 s).
menu_wait_no_navigator() {
  local timeout="${1:-30}" shot deadline=$((SECONDS + ${1:-30}))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot no-navigator)
    menu_navigator_in "$shot" || return 0
    sleep 0.5
  done
  e2e_fail "the menu's navigator is still shown after ${timeout}s (last screenshot: $shot)"
}

# Starts the game on the splash and dismisses it; returns once the menu's navigator is shown.
menu_start_in_menu() {
  e2e_launch "$GAME"
  e2e_wait_window "Vellorian Alpha" >/dev/null
  menu_wait_word "ENTER" 120 splash >/dev/null
  e2e_key space
  menu_wait_navigator 60
}

# The menu's content buttons (white text on crimson boxes) are found by colour, then read one by
# one: page-level OCR skips text on large dark boxes. Prints "cx cy label" for each, top to bottom.
menu_buttons() {
  local png="$1" box crop="$E2E_TMP/button.png"
  convert "$png" -fuzz 5% -fill black -opaque white -fuzz 15% -fill white -opaque 'rgb(150,20,45)' \
      -fuzz 0 -fill black +opaque white -define connected-components:verbose=true \
      -define connected-components:area-threshold=4000 -connected-components 8 null: 2>/dev/null |
    awk '$NF == "srgb(255,255,255)" { print $2 }' |
    while read -r box; do
      local w=${box%%x*} rest=${box#*x}
      local h=${rest%%+*} x=${rest#*+}; local y=${x#*+}; x=${x%%+*}
      [ "$w" -gt 150 ] && [ "$h" -gt 30 ] && [ "$h" -lt 120 ] || continue
      convert "$png" -crop "$box" +repage -colorspace Gray -resize 200% "$crop"
      echo "$((x + w / 2)) $((y + h / 2)) $(tesseract "$crop" stdout --psm 7 2>/dev/null | tr -s ' \n' ' ' | sed 's/ $//')"
    done | sort -k2 -n
}

# Waits for the button whose label matches $1 (extended regular expression) and prints "cx cy".
menu_wait_button() {
  local pattern="$1" timeout="${2:-30}" shot line
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot button-wait)
    line=$(menu_buttons "$shot" | grep -E "^[0-9]+ [0-9]+ .{0,3}${pattern}.{0,3}$" | head -n1 || true)
    [ -n "$line" ] && { echo "$line" | cut -d' ' -f1,2; return 0; }
    sleep 0.5
  done
  e2e_fail "no button \"$pattern\" within ${timeout}s; buttons: $(menu_buttons "$shot" | cut -d' ' -f3- | tr '\n' '|')"
}

# Clicks the button whose label matches $1 once it stands still: a screen's card grows and slides in
# when it opens, and a click at where the button was a frame ago can miss it.
menu_click_button() {
  local at last="" deadline=$((SECONDS + ${2:-30}))
  while :; do
    at=$(menu_wait_button "$1" $((deadline > SECONDS ? deadline - SECONDS : 1)))
    [ "$at" = "$last" ] && break
    e2e_before $deadline || break
    last="$at"
    sleep 0.3
  done
  e2e_click ${at% *} ${at#* }
}

# Prints "left top width height" (screen pixels) of every word matching $2 in screenshot $1, top
# to bottom.
menu_word_boxes() {
  local png="$1" pattern="$2" work="$E2E_TMP/words.png"
  convert "$png" -colorspace Gray -resize 200% "$work"
  tesseract "$work" stdout --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v re="^${pattern}\$" 'NR > 1 && $12 ~ re { printf "%d %d %d %d\n", $7 / 2, $8 / 2, $9 / 2, $10 / 2 }' |
    sort -k2 -n
}

# Waits until the last word matching $1 is on screen and stays where it is in two screenshots in a
# row (default 30 s), as after a scroll comes to rest; prints its box "left top width height".
menu_wait_word_rests() {
  local pattern="$1" timeout="${2:-30}" name="${3:-menu-rest}" box="" last=""
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    box=$(menu_word_boxes "$(e2e_screenshot "$name")" "$pattern" | tail -n1)
    if [ -n "$box" ] && [ "$box" = "$last" ]; then echo "$box"; return 0; fi
    last="$box"
    sleep 0.3
  done
  e2e_fail "no word matching \"$pattern\" came to rest within ${timeout}s"
}

# Scrolls the menu card by $1 wheel steps (positive: down) with the pointer over the card.
menu_scroll_card() {
  local steps="$1" button=5
  [ "$steps" -lt 0 ] && { button=4; steps=$((-steps)); }
  xdotool mousemove 640 360
  for _ in $(seq "$steps"); do xdotool click "$button"; sleep 0.05; done
}
