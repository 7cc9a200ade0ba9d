#!/usr/bin/env bash
# Takes the README's screenshots of the splash, the menu over its backdrop with each screen open and
# the loading campaign, into docs/screenshots. Usage: tests/e2e/menu_screenshots.sh <game> [out-folder]
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
GAME="$1"
OUT="${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}"
mkdir -p "$OUT"
settle() { xdotool mousemove 1279 719; sleep "${1:-4}"; }
keep() { cp "$(e2e_screenshot "$1")" "$OUT/$1.png"; e2e_log "$OUT/$1.png"; }

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
menu_wait_word "ENTER" 60 splash >/dev/null
settle 2
keep splash
e2e_key space
menu_wait_navigator 60
scene_wait scene_backdrop_shown 300 backdrop
settle
keep menu
e2e_key 1
menu_wait_word "Campaigns" 30 >/dev/null
settle
keep menu-play
e2e_key 2
menu_wait_word "Audio" 30 >/dev/null
settle
keep menu-settings
e2e_key 3
menu_wait_button "Quit to Desktop" 30 >/dev/null
settle
keep menu-quit
e2e_key 1
menu_wait_word "Campaigns" 30 >/dev/null
menu_scroll_card 8
sleep 2
menu_click_button "Loading Screen" 30
menu_wait_no_navigator 30
settle
keep loading-campaign
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
