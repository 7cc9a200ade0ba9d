#!/usr/bin/env bash
# The splash shows its call and the health notice; a right click does nothing; a key dismisses it,
# and the menu appears only once the splash's one-second timer has run out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
# The call block pulses, so a screenshot may catch it dim: read fresh ones for a while. The frame
# statistics panel (top-left, on by default) is cut off, as it confuses the page layout analysis.
splash_missing() {
  local text="$1" expected
  for expected in "Press Any Key" "ENTER ROME" "epileptic seizures" "assume no responsibility for" \
                  "health problems that may arise" "This game was made by the Vellorian team"; do
    grep -qF "$expected" <<<"$text" || { echo "$expected"; return 0; }
  done
  grep -qx "to" <<<"$text" || { echo "to (on its own line)"; return 0; }
  return 1
}
deadline=$((SECONDS + 30))
while missing=$(splash_missing "$(e2e_ocr "$(e2e_screenshot splash)" 1280x672+0+48)"); do
  e2e_before $deadline || e2e_fail "the splash does not show \"$missing\""
  sleep 0.5
done
grep -qF "Settings" <<<"$(e2e_ocr "$(e2e_screenshot splash)")" && e2e_fail "the menu shows through the splash"

# The background ramps from black along the top to #1e0000 along the bottom, read on the right edge
# (no text there).
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:; }
shot=$(e2e_screenshot splash-background)
for probe in "0 0 0 0" "360 15 0 0" "719 30 0 0"; do
  read -r y expected <<<"$probe"
  got=$(pixel "$shot" 1279 "$y")
  [ "$got" = "$expected" ] || e2e_fail "the background at row $y is ($got), expected ($expected)"
done

# The secondary button neither dismisses the splash nor opens anything.
xdotool mousemove 640 200 click 3
sleep 2.5
shot=$(e2e_screenshot after-right-click)
menu_navigator_in "$shot" && e2e_fail "a right click dismissed the splash"
e2e_wait_text "ENTER ROME" 20 after-right-click

start=$(date +%s%N)
e2e_key space
early=$(e2e_screenshot after-key)
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
if [ "$elapsed_ms" -lt 800 ]; then
  menu_navigator_in "$early" && e2e_fail "the menu appeared ${elapsed_ms} ms after the key, before the splash's timer"
fi
menu_wait_navigator 60
shown_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$shown_ms" -ge 1000 ] || e2e_fail "the menu was readable ${shown_ms} ms after the key"
menu_wait_gone "ENTER" 30 menu-no-splash
e2e_log "menu readable ${shown_ms} ms after the key"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
e2e_log "ok"
