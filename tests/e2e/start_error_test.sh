#!/usr/bin/env bash
# When no window can be made (here: no display to open it on), the host stops at once with
# "running the application failed" and the error's description, and a non-zero exit status.
. "$(dirname "$0")/lib.sh"
GAME="$1"
unset DISPLAY WAYLAND_DISPLAY
SDL_VIDEODRIVER=x11 e2e_launch "$GAME"
e2e_wait_exit 20
[ "$GAME_RC" != 0 ] || e2e_fail "exit code 0 although no window could be made"
grep -q "running the application failed: " "$GAME_LOG" || e2e_fail "no fatal message: $(cat "$GAME_LOG")"
e2e_log "ok (exit code $GAME_RC)"
