#!/usr/bin/env bash
# The menu's sound through SDL's "disk" audio driver, which writes the mixed output to a file:
# silence while the splash is shown, the menu's loops once it is dismissed, and silence again once
# both volume sliders are at 0.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw"
# Loudest 16-bit sample in the output from byte $1 on (or in [$1, $2)).
peak() {
  local from="$1" to="${2:-}" size
  size=$(stat -c %s "$SDL_DISKAUDIOFILE")
  [ -z "$to" ] && to=$size
  # head first: it reads the file itself and ends the pipe in order, where a tail cut short by
  # head died of SIGPIPE once the driver had written more (failing the script under pipefail).
  head -c "$to" "$SDL_DISKAUDIOFILE" | tail -c +$((from + 1)) | od -An -td2 -v |
    awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}
audio_bytes() { stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0; }

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
sleep 2
splash_end=$(audio_bytes)
[ "$splash_end" -gt 0 ] || e2e_fail "the disk audio driver wrote nothing"
[ "$(peak 0 "$splash_end")" -eq 0 ] || e2e_fail "sound played on the splash (peak $(peak 0 "$splash_end"))"

e2e_key space
menu_wait_navigator 60
sleep 3
menu_start=$(audio_bytes)
sleep 2
loud=$(peak "$menu_start")
[ "$loud" -gt 300 ] || e2e_fail "the menu's loops are not heard (peak $loud)"
e2e_log "menu peak $loud"

# Both volumes to 0: the loops go on, silently.
e2e_key 2
menu_wait_word "Audio" 30 settings >/dev/null
# One wheel step brings the second bar inside the card. The music value ("25", the only one on
# screen) moves up with it: wait until it has moved and come to rest, so the bars are pressed where
# they are (a slow frame may show the scroll seconds after the wheel).
read -r _ music_top _ < <(menu_wait_word_rests "25" 30 sliders-before) || e2e_fail "no music volume value"
menu_scroll_card 1
deadline=$((SECONDS + 30))
while e2e_before $deadline; do
  read -r _ top _ < <(menu_wait_word_rests "25" 30 sliders-scrolling) || true
  [ -n "${top:-}" ] && [ "$top" -lt "$music_top" ] && break
  top=""
done
[ -n "${top:-}" ] || e2e_fail "the card did not scroll"
shot=$(e2e_screenshot sliders)
# Each bar ends where its maximum ("100") ends and is centred under its value ("25", "50"): press
# just inside its left end.
for value in 25 50; do
  read -r vl vt vw vh < <(menu_word_boxes "$shot" "$value" | head -n1) || e2e_fail "no slider showing $value"
  read -r ml mt mw mh < <(menu_word_boxes "$shot" "100" | awk -v y="$vt" '$2 > y - 8 && $2 < y + 8' | head -n1) ||
    e2e_fail "no maximum beside the value $value"
  left=$((2 * (vl + vw / 2) - (ml + mw)))
  xdotool mousemove $((left + 3)) $((vt + vh / 2 + 26)) mousedown 1
  sleep 1
  xdotool mouseup 1
  sleep 1
done
menu_wait_setting musicVolume 0 20
menu_wait_setting sfxVolume 0 20
sleep 2
quiet_start=$(audio_bytes)
sleep 2
quiet=$(peak "$quiet_start")
[ "$quiet" -lt 30 ] || e2e_fail "still audible with both volumes at 0 (peak $quiet)"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
e2e_log "ok"
