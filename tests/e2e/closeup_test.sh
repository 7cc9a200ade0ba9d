#!/usr/bin/env bash
# The close-up terrain test from the play screen: the blended grass fills the view and the tools
# bar shows its mode and tools; a click on the terrain adds an NPC at the point under the pointer
# (near the origin, which the start view centres); holding "w" moves the camera, "q" turns it, "+"
# and the wheel zoom it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
GAME="$1"

scene_start_at_play "$GAME"

is_grass() { scene_share "$1" 'g>r+0.08&&g>b+0.08' "1280x560+0+80" | awk '{ exit !($1 > 0.8) }'; }
scene_open_from_play "Close-up Terrain Test"
scene_wait is_grass 120 closeup-start
# Pixels (of the view's middle) that differ by more than 10 % between two screenshots.
changed() {
  convert "$1" -crop 1000x500+140+110 +repage "$E2E_TMP/a.png"
  convert "$2" -crop 1000x500+140+110 +repage "$E2E_TMP/b.png"
  compare -metric AE -fuzz 10% "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 | cut -d' ' -f1 || true
}
# Copies a screenshot to $1 once two screenshots a second apart agree (the far maps arrive from
# the package a little after the grass; a wheel step redraws the blend).
settled_shot() {
  local out="$1" now deadline=$((SECONDS + 60))
  cp "$(e2e_screenshot settle)" "$out"
  while e2e_before $deadline; do
    sleep 1
    now=$(e2e_screenshot settle)
    [ "$(changed "$out" "$now")" -lt 2000 ] && return 0
    cp "$now" "$out"
  done
  e2e_fail "the view did not come to rest"
}
start="$E2E_TMP/start.png"
settled_shot "$start"
cp "$start" "$E2E_ARTIFACTS/closeup-start.png"
bar=$(e2e_ocr "$start" "1280x60+0+660")
for word in ENTITY ADD NPC; do
  grep -qF "$word" <<<"$bar" || e2e_fail "the tools bar does not show \"$word\": $bar"
done

# A click in the middle of the view lands on the terrain near the origin.
before=$(grep -c 'Placed NPC' "$GAME_LOG" || true)
e2e_click 640 360
deadline=$((SECONDS + 20))
until [ "$(grep -c 'Placed NPC' "$GAME_LOG" || true)" -gt "$before" ]; do
  e2e_before $deadline || e2e_fail "a click on the terrain added no NPC"
  sleep 0.2
done
line=$(grep 'Placed NPC' "$GAME_LOG" | tail -n1)
grep -q 'region "close_up"' <<<"$line" || e2e_fail "the NPC is not in region close_up: $line"
read -r x y z < <(echo "$line" | sed -E 's/.*\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\).*/\1 \2 \3/')
awk -v x="$x" -v z="$z" 'BEGIN { exit !(x * x + z * z < 40 * 40) }' || e2e_fail "the NPC landed far from the view's centre: $line"

# Each move changes the picture; "r" then restores the start view. A screenshot cannot tell that
# (the sun's strength drifts with the game time meanwhile), so the camera's own report in the log
# is read: after every move, the start position and zoom.
hold() { xdotool keydown "$1"; sleep 0.6; xdotool keyup "$1"; }
wheel() { xdotool mousemove 640 360; for _ in $(seq "$2"); do xdotool click "$1"; sleep 0.1; done; }
wait_changed() {  # $1: reference, $2: what moved
  local deadline=$((SECONDS + 30)) shot
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "moved")
    [ "$(changed "$1" "$shot")" -gt 50000 ] && { cp "$shot" "$E2E_ARTIFACTS/closeup-after-$2.png"; return 0; }
    sleep 0.5
  done
  e2e_fail "\"$2\" did not move the camera"
}
for move in "hold w" "hold q" "hold plus" "wheel 4 3"; do
  cp "$(e2e_screenshot before-move)" "$E2E_TMP/rest.png"
  $move
  wait_changed "$E2E_TMP/rest.png" "${move// /-}"
  e2e_key r
  resets=$((${resets:-0} + 1))
  deadline=$((SECONDS + 30))
  until [ "$(grep -c 'Camera reset to' "$GAME_LOG")" -ge "$resets" ]; do
    e2e_before $deadline || e2e_fail "\"r\" after \"$move\" left no camera reset in the log"
    sleep 0.2
  done
  last=$(grep 'Camera reset to' "$GAME_LOG" | tail -n1)
  grep -qF 'Camera reset to (-73, 125, 73), zoom 80' <<<"$last" || e2e_fail "\"r\" after \"$move\": $last"
done

e2e_key Escape
scene_wait scene_menu_shown 60 menu-back
e2e_key 3
menu_click_button "Quit to Desktop" 30
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
e2e_log "ok"
