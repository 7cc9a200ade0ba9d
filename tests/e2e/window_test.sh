#!/usr/bin/env bash
# The game opens one borderless full-screen window titled "Vellorian Alpha"; closing it ends the
# process with exit code 0, and the first start writes the default settings record.
. "$(dirname "$0")/lib.sh"
GAME="$1"

e2e_start_display 1280x720
e2e_launch "$GAME"
win=$(e2e_wait_window "Vellorian Alpha")
sleep 1
geometry=$(xdotool getwindowgeometry "$win")
grep -q "Geometry: 1280x720" <<<"$geometry" || e2e_fail "window is not full-screen: $geometry"
grep -q "Position: 0,0" <<<"$geometry" || e2e_fail "window is not at the origin: $geometry"
[ "$(xdotool getwindowname "$win")" = "Vellorian Alpha" ] || e2e_fail "wrong title"
e2e_screenshot window >/dev/null

settings=$(cat "$XDG_DATA_HOME"/*/settingsStore)
expected='{"state":{"debug":true,"debugUnits":4,"renderResolution":1,"smaa":true,"musicVolume":0.25,"sfxVolume":0.5,"language":"en"},"version":0}'
[ "$settings" = "$expected" ] || e2e_fail "first start wrote: $settings"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after closing the window"
e2e_log "ok"
