#!/usr/bin/env bash
# One play-through as a player makes it: the menu, the settings (opened, a slider moved, closed),
# the original campaign from "Begin your Journey", its red flag on the world map into region "dev",
# "World" back to the map, then "Main", "Quit" and "Quit to Desktop" with exit code 0. The test
# command also runs it against the AddressSanitizer + UBSan build of the game: any report of theirs
# (a leak found at exit included) fails it through the exit code and is printed from the game's log.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"
# The sanitized game is several times slower on the software renderer: wait longer, never act sooner.
SLOW="${E2E_SLOW:-1}"
t() { echo $(($1 * SLOW)); }

sanitizer_report() {
  grep -E -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: " "$GAME_LOG" | head -n 80 >&2 || true
}

# Prints "x y" of the centre of the largest saturated red patch (the region flag) in screenshot $1.
flag_at() {
  convert "$1" -fx 'r > 0.3 && g < 0.6 * r && b < 0.6 * r ? 1 : 0' -define connected-components:verbose=true \
      -define connected-components:area-threshold=30 -connected-components 8 null: 2>/dev/null |
    awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" { split($3, c, ","); print $4, int(c[1]), int(c[2]) }' |
    sort -n -r | head -n1 | cut -d' ' -f2,3 | grep .
}

# One NPC instead of the default four: the region still has a citizen to simulate, draw and label,
# and the sanitized game keeps a frame rate that lets the play-through end in minutes.
mkdir -p "$XDG_DATA_HOME/com.vellorian.vellorian"
echo '{"state":{"debugUnits":1},"version":0}' >"$XDG_DATA_HOME/com.vellorian.vellorian/settingsStore"

# Prints "cx cy" of the button labelled $1 once two screenshots in a row show it at the same place
# (the card has stopped scrolling). White text on the crimson buttons is read by menu_buttons only:
# page-level OCR skips it.
button_at_rest() {
  local pattern="$1" deadline=$((SECONDS + $2)) buttons at="" last=""
  while e2e_before $deadline; do
    buttons=$(menu_buttons "$(e2e_screenshot button-rest)")
    at=$(grep -E "^[0-9]+ [0-9]+ .{0,3}${pattern}.{0,3}$" <<<"$buttons" | head -n1 | cut -d' ' -f1,2 || true)
    if [ -n "$at" ] && [ "$at" = "$last" ]; then echo "$at"; return 0; fi
    last="$at"
    sleep 0.3
  done
  e2e_fail "the button \"$1\" did not come to rest within $2 s; buttons: $(cut -d' ' -f3- <<<"$buttons" | tr '\n' '|')"
}

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" "$(t 30)" >/dev/null
menu_wait_word "ENTER" "$(t 120)" splash >/dev/null
e2e_key space
menu_wait_navigator "$(t 60)"

# Settings: open, move the music slider by a key-free click on its bar, close.
e2e_key 2
menu_wait_word "Audio" "$(t 30)" settings >/dev/null
shot=$(e2e_screenshot settings)
read -r ml mt mw mh < <(menu_word_boxes "$shot" "100" | head -n1) || e2e_fail "no slider maximum on screen"
e2e_click $((ml + mw - 30)) $((mt + mh / 2 + 26))
deadline=$((SECONDS + $(t 20)))
until [ "$(menu_setting musicVolume 2>/dev/null)" != "0.25" ] && [ -n "$(menu_setting musicVolume 2>/dev/null)" ]; do
  e2e_before $deadline || e2e_fail "the music slider did not store a new volume"
  sleep 0.3
done
e2e_key 2
menu_wait_gone "Audio" "$(t 30)" settings-closed

# The original campaign: its world map shows the campaign bar with "Main" and the red flag of "dev".
e2e_key 1
menu_wait_word "Campaigns" "$(t 30)" play >/dev/null
# The campaign's button sits just under the card's fold: bring it whole into view.
menu_scroll_card 3
# Click only once the card has stopped scrolling: a click on a moving card can miss the button.
at=$(button_at_rest "Begin your Journey" "$(t 30)")
e2e_click ${at% *} ${at#* }
menu_wait_no_navigator "$(t 60)"
menu_wait_word "Main" "$(t 120)" world-map >/dev/null
deadline=$((SECONDS + $(t 120)))
until at=$(flag_at "$(e2e_screenshot world-flag)"); do
  e2e_before $deadline || e2e_fail "no red region flag on the world map"
  sleep 1
done
e2e_log "red flag at $at"
e2e_click ${at% *} ${at#* }
# In the region the bar offers "World" instead of "Main".
menu_wait_word "World" "$(t 120)" region >/dev/null
menu_click_word "World" "$(t 30)"
menu_wait_word "Main" "$(t 120)" world-again >/dev/null

# Back to the menu and out through it.
menu_click_word "Main" "$(t 30)"
menu_wait_navigator "$(t 60)"
e2e_key 3
menu_click_button "Quit to Desktop" "$(t 30)"
e2e_wait_exit "$(t 60)"
[ "$GAME_RC" = 0 ] || { sanitizer_report; e2e_fail "exit code $GAME_RC after Quit to Desktop"; }
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$GAME_LOG"; then
  sanitizer_report; e2e_fail "a sanitizer reported a fault"
fi
e2e_log "ok"
