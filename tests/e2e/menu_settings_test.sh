#!/usr/bin/env bash
# ctest-timeout: 900
# "2" twice opens and closes the settings. Moving the music slider stores the new volume (once the
# slider rests), and the value is there after a restart. Typing 9000 into the debug-units field
# stores 9000; leaving the field stores 8192.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

e2e_start_display 1280x720
menu_start_in_menu
menu_wait_setting musicVolume 0.25
e2e_key 2
menu_wait_word "Audio" 30 settings >/dev/null
e2e_key 2
menu_wait_gone "Audio" 30 settings-closed
e2e_key 2
menu_wait_word "Audio" 30 settings-again >/dev/null

# The music slider: its value ("25") is centred over the bar, the maximum ("100") ends where the bar
# ends, and the bar lies just under that row.
shot=$(e2e_screenshot settings-slider)
read -r vl vt vw vh < <(menu_word_boxes "$shot" "25" | head -n1) || e2e_fail "no music volume value on screen"
read -r ml mt mw mh < <(menu_word_boxes "$shot" "100" | head -n1) || e2e_fail "no slider maximum on screen"
centre_x=$((vl + vw / 2)); right=$((ml + mw)); left=$((2 * centre_x - right))
bar_y=$((vt + vh / 2 + 26))
# The grab's centre runs from half a grab (10 px) inside each end: aim at 60 %.
target_x=$((left + 10 + (right - left - 20) * 60 / 100))
# The grab follows the press at once; release once the screen shows it there.
xdotool mousemove "$target_x" "$bar_y" mousedown 1
menu_wait_word "60" 20 slider-held >/dev/null
xdotool mouseup 1
menu_wait_setting musicVolume 0.6 20
menu_wait_word "60" 20 slider-moved >/dev/null

# The debug-units field, at the bottom of the card.
menu_scroll_card 20
read -r xl xt xw xh < <(menu_wait_word_rests "8192" 30 debug-units)
# Click into the field, select what it holds and type over it, as a quick player would: no pause
# between them, so the keys may queue up behind the click and still must land in order.
xdotool mousemove $((xl - 80)) $((xt + xh / 2)) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 150 9000
menu_wait_setting debugUnits 9000 20
menu_wait_word "9000.?" 20 typed >/dev/null
# Leaving the field clamps it to its maximum, in the store and in the field.
xdotool mousemove 100 400 click 1
menu_wait_setting debugUnits 8192 20
deadline=$((SECONDS + 20))
until [ "$(menu_word_boxes "$(e2e_screenshot clamped)" "8192" | wc -l)" -ge 2 ]; do
  e2e_before $deadline || e2e_fail "the field does not show 8192 after leaving it"
  sleep 0.5
done
[ "$(menu_setting language)" = '"en"' ] || e2e_fail "the record lost a field: $(menu_settings)"

# After a restart the stored volume is shown again.
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
menu_start_in_menu
e2e_key 2
menu_wait_word "Audio" 30 settings-restarted >/dev/null
menu_wait_word "60" 20 restarted-value >/dev/null
[ "$(menu_setting musicVolume)" = 0.6 ] || e2e_fail "musicVolume after restart: $(menu_setting musicVolume)"
[ "$(menu_setting debugUnits)" = 8192 ] || e2e_fail "debugUnits after restart: $(menu_setting debugUnits)"
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
e2e_log "ok"
