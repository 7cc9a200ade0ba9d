# Helpers of the scene tests (source after lib.sh and menu_lib.sh): open a campaign from the play
# screen and recognise a scene by the colours on screen.

# Share (0..1) of the pixels of screenshot $1 (or of crop $3) for which the ImageMagick fx
# expression $2 (over r, g, b in 0..1) holds; read on a 1/8 copy, which keeps the shares.
scene_share() {
  local png="$1" expr="$2" crop="${3:-}"
  if [ -n "$crop" ]; then
    convert "$png" -crop "$crop" +repage -scale 12.5% -fx "($expr)?1:0" -format '%[fx:mean]' info:
  else
    convert "$png" -scale 12.5% -fx "($expr)?1:0" -format '%[fx:mean]' info:
  fi
}

# With the play screen open: scrolls its card from the top until the button labelled $1 shows,
# clicks it and waits for the menu to hide.
scene_open_from_play() {
  local label="$1" line="" shot
  menu_scroll_card -20
  for _ in $(seq 10); do
    sleep 1
    shot=$(e2e_screenshot play-card)
    line=$(menu_buttons "$shot" | grep -E "^[0-9]+ [0-9]+ .{0,3}${label}.{0,3}$" | head -n1 || true)
    [ -n "$line" ] && break
    menu_scroll_card 2
  done
  [ -n "$line" ] || e2e_fail "no \"$label\" button in the play screen"
  set -- $line
  e2e_click "$1" "$2"
  scene_wait scene_menu_hidden 60 menu-hidden
}

# The menu's white card covers the middle of the screen; no scene is that white there. (The
# navigator's light words do not read over a bright scene, so they cannot tell.)
scene_menu_shown() { scene_share "$1" 'r>0.97&&g>0.97&&b>0.97' "700x400+290+150" | awk '{ exit !($1 > 0.3) }'; }
scene_menu_hidden() { ! scene_menu_shown "$1"; }

# The menu's backdrop in place of the loading scene: the warm wall, orange over the top of the screen
# (away from the statistics panel), and the cliff's dark red rock over the bottom left corner.
scene_backdrop_wall() { scene_share "$1" 'r>0.6&&g>0.3&&g<0.75&&b<0.4&&r>g+0.15' "800x120+400+60" | awk '{ exit !($1 > 0.8) }'; }
scene_backdrop_cliff() { scene_share "$1" 'r>g+0.02&&r>b+0.02&&r<0.6&&g<0.15' "300x90+20+620" | awk '{ exit !($1 > 0.5) }'; }
scene_backdrop_shown() { scene_backdrop_wall "$1" && scene_backdrop_cliff "$1"; }

# Waits until the predicate $1 (a function of a screenshot path) holds for a fresh screenshot.
scene_wait() {
  local check="$1" timeout="${2:-60}" name="${3:-scene}" shot
  local deadline=$((SECONDS + timeout))
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "$name")
    "$check" "$shot" && return 0
    sleep 1
  done
  e2e_fail "the scene \"$name\" did not show within ${timeout}s (last screenshot: $shot)"
}

# Starts the game on a 1280x720 display and takes it from the splash to the play screen.
scene_start_at_play() {
  e2e_start_display 1280x720
  e2e_launch "$1"
  e2e_wait_window "Vellorian Alpha" >/dev/null
  menu_wait_word "ENTER" 120 splash >/dev/null
  e2e_key 1
  menu_wait_navigator 60
  menu_wait_word "Campaigns" 30 play >/dev/null
}
