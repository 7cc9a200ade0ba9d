#!/usr/bin/env bash
# The menu's 3D backdrop stands behind the navigator within a few seconds of start: the warm wall
# fills the upper screen (where the loading scene is black) and the cliff's dark red rock rises at
# the bottom left, beneath the interface. The deadline allows for a machine busy with other work;
# the log says how long it took.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
GAME="$1"

e2e_start_display 1280x720
started=$SECONDS
menu_start_in_menu

scene_wait scene_backdrop_shown 300 backdrop
e2e_log "backdrop shown $((SECONDS - started)) s after start"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
