#!/usr/bin/env bash
# "1" (here pressed on the splash) opens the play screen with "Begin your Journey" and, with debugging on (the default), the five
# development scenes. "Loading Screen" hides the menu and shows the turning cube; Escape brings the
# menu back with "Continue"; "Quit" then "Quit to Desktop" ends the process with exit code 0.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
# "1" on the splash dismisses it and opens the play screen, open when the menu appears.
e2e_key 1
menu_wait_navigator 60
menu_wait_word "Campaigns" 30 play >/dev/null
# The card scrolls: gather the buttons from the top down to the bottom (the wheel scrolls 80 px a
# step, so every button is whole in at least one position).
labels=""
for _ in $(seq 8); do
  menu_scroll_card 2
  sleep 1.5
  labels+=$'\n'$(menu_buttons "$(e2e_screenshot play-scrolled)" | cut -d' ' -f3-)
done
for expected in "Begin your Journey" "Color Calibration" "Loading Screen" "Terrain Editor" \
                "Close-up Terrain Test" "Texture Test"; do
  grep -qF "$expected" <<<"$labels" || e2e_fail "the play screen has no \"$expected\" button; saw: $(echo "$labels" | sort -u | tr '\n' '|')"
done
grep -qF "Continue" <<<"$labels" && e2e_fail "\"Continue\" offered with no campaign running"

menu_click_button "Loading Screen" 30
menu_wait_no_navigator 30
# The loading scene: a white cube in the middle of the view, turning between two looks.
first=$(e2e_screenshot cube-1)
sleep 2
second=$(e2e_screenshot cube-2)
centre="200x200+540+260"
bright=$(e2e_brightness "$second" "$centre")
awk -v b="$bright" 'BEGIN { exit !(b > 0.1) }' || e2e_fail "no cube in the middle of the view (brightness $bright)"
convert "$first" -crop "$centre" +repage "$E2E_TMP/cube-1.png"
convert "$second" -crop "$centre" +repage "$E2E_TMP/cube-2.png"
diff=$(compare -metric AE -fuzz 10% "$E2E_TMP/cube-1.png" "$E2E_TMP/cube-2.png" null: 2>&1 || true)
[ "${diff%% *}" -gt 100 ] 2>/dev/null || e2e_fail "the cube does not turn (${diff} pixels changed)"

e2e_key Escape
menu_wait_navigator 30
menu_scroll_card -20
menu_wait_button "Continue" 30 >/dev/null
menu_wait_word "On-going" 30 ongoing >/dev/null

e2e_key 3
menu_wait_button "Quit Campaign" 30 >/dev/null
menu_click_button "Quit to Desktop" 30
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
e2e_log "ok"
