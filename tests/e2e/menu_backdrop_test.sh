#!/usr/bin/env bash
# Behind the menu the backdrop replaces the loading cube once the cliff and its maps have loaded:
# the warm wall fills the top of the view and the cliff rises at the bottom left.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

# Mean "r g b" (0..255) of a crop.
mean_rgb() {
  convert "$1" -crop "$2" +repage -scale 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# The wall: a warm tone well above black (the loading scene's background), red over blue.
is_wall() { read -r r g b <<<"$1"; [ "$r" -gt 120 ] && [ "$r" -gt $((b + 40)) ] && [ "$g" -gt "$b" ]; }

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
e2e_key space
menu_wait_word "Settings" 60 menu >/dev/null

# Big maps decode on a loaded machine for a while; the backdrop must come without any input.
deadline=$((SECONDS + 120))
while :; do
  shot=$(e2e_screenshot backdrop)
  wall=$(mean_rgb "$shot" 400x200+440+200)
  is_wall "$wall" && break
  [ $SECONDS -lt $deadline ] || e2e_fail "no warm wall behind the menu (centre reads $wall; last screenshot: $shot)"
  sleep 1
done
e2e_log "wall $wall after $SECONDS s"
# The cliff at the bottom left is darker and less red than the wall beside it.
cliff=$(mean_rgb "$shot" 160x80+20+630)
read -r wr _ _ <<<"$wall"
read -r cr _ _ <<<"$cliff"
[ "$cr" -lt $((wr - 25)) ] || e2e_fail "no cliff at the bottom left (reads $cliff against the wall's $wall)"
# The menu is still there over the backdrop.
menu_word_at "$shot" "Settings" >/dev/null || e2e_fail "the menu is not drawn over the backdrop"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
[ "$GAME_RC" -eq 0 ] || e2e_fail "exit code $GAME_RC"
