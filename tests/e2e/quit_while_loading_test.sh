#!/usr/bin/env bash
# Quitting never waits for work beside the game: the window is closed while the big models of the
# menu and the world map are still decoding on the workers, and the process must be gone at once.
. "$(dirname "$0")/lib.sh"
GAME="$1"

e2e_start_display 1280x720
# The wrapper notes the moment the game's process ended, to the nanosecond.
e2e_launch bash -c '"$0"; rc=$?; date +%s%N > "$1"; exit $rc' "$GAME" "$E2E_TMP/ended"
e2e_wait_window "Vellorian Alpha" >/dev/null
# The models start decoding when the game is created, right after the window: close it now.
asked=$(date +%s%N)
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after closing the window"
ended=$(cat "$E2E_TMP/ended")
ms=$(( (ended - asked) / 1000000 ))
e2e_log "closed while loading: gone ${ms} ms after the close request"
grep -q "Exiting with code 0" "$GAME_LOG" || e2e_fail "the game did not take the close request"
if grep -q "Decoded /assets/world_01b" "$GAME_LOG"; then e2e_log "(the world model had arrived before the close)"
else e2e_log "(the world model was still decoding)"; fi
# The three big models take well over a second together on this kind of machine, and tearing the game
# down used to wait for them. The figure is some tens of milliseconds on an idle machine; the bound
# leaves room for a loaded one's scheduling of wmctrl, the window manager and the game.
[ "$ms" -le 1000 ] || e2e_fail "the game took ${ms} ms to end (at most 1000)"
e2e_log "ok"
