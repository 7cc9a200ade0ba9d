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

# The warm wall: orange over the top of the screen, away from the statistics panel.
wall_shown() { scene_share "$1" 'r>0.6&&g>0.3&&g<0.75&&b<0.4&&r>g+0.15' "800x120+400+60" | awk '{ exit !($1 > 0.8) }'; }
# The cliff: dark red rock over the bottom left corner.
cliff_shown() { scene_share "$1" 'r>g+0.02&&r>b+0.02&&r<0.6&&g<0.15' "300x90+20+620" | awk '{ exit !($1 > 0.5) }'; }
backdrop_shown() { wall_shown "$1" && cliff_shown "$1"; }
scene_wait backdrop_shown 300 backdrop
e2e_log "backdrop shown $((SECONDS - started)) s after start"

e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
