#!/usr/bin/env bash
# Every development button of the play screen opens the scene it names, told apart by what the
# screen shows: "Color Calibration" its blue, green and red boxes; "Texture Test" hex-tiled grass
# under the sky; "Terrain Editor" the world terrain filling the view; "Loading Screen" the white
# cube. Escape returns to the menu between them; "Quit to Desktop" then ends with exit code 0.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
GAME="$1"

scene_start_at_play "$GAME"

# Shares (0..1) of the screen: bright pure blue, grass green, sky grey-blue, near white.
is_demo()    { scene_share "$1" 'b>0.55&&r<0.15&&g<0.15' | awk '{ exit !($1 > 0.02) }'; }
is_texture() { scene_share "$1" 'g>r+0.08&&g>b+0.08' | awk '{ exit !($1 > 0.2) }' &&
               scene_share "$1" 'b>0.8&&g>0.8&&r>0.78&&b>r' | awk '{ exit !($1 > 0.1) }'; }
# The world terrain from close by: olive ground (red and green alike, little blue) everywhere.
is_editor()  { scene_share "$1" 'r>0.12&&g>0.12&&abs(r-g)<0.08&&b<g*0.7' | awk '{ exit !($1 > 0.5) }' &&
               scene_share "$1" 'b>0.8&&g>0.8&&r>0.78&&b>r' | awk '{ exit !($1 < 0.02) }'; }
# The white cube in the middle, on black where the menu's white card would be.
is_loading() { scene_share "$1" 'r>0.6&&g>0.6&&b>0.6' "200x200+540+260" | awk '{ exit !($1 > 0.15) }' &&
               scene_share "$1" 'r<0.3&&g<0.3&&b<0.3' "100x100+300+300" | awk '{ exit !($1 > 0.9) }'; }

for entry in "Color Calibration:is_demo:demo" "Texture Test:is_texture:texture" \
             "Terrain Editor:is_editor:terrain-editor" "Loading Screen:is_loading:loading"; do
  IFS=: read -r label check name <<<"$entry"
  scene_open_from_play "$label"
  scene_wait "$check" 120 "$name"
  cp "$(e2e_screenshot "$name")" "$E2E_ARTIFACTS/scene-$name.png"
  e2e_key Escape
  scene_wait scene_menu_shown 60 menu-back
done

e2e_key 3
menu_click_button "Quit to Desktop" 30
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
e2e_log "ok"
