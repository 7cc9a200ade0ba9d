#!/usr/bin/env bash
# Quitting never waits for work beside the game: the window is closed while the big models of the
# menu and the world map are still decoding on the workers, and the process must be gone at once.
. "$(dirname "$0")/lib.sh"
GAME="$1"

e2e_start_display 1280x720
# The wrapper notes the moment the game's process ended, in microseconds, from bash's own clock: a
# `date` started after the end would add its own start-up, which on a loaded machine is no small part.
e2e_launch bash -c '"$0"; rc=$?; echo "${EPOCHREALTIME/./}" > "$1"; exit $rc' "$GAME" "$E2E_TMP/ended"
e2e_wait_window "Vellorian Alpha" >/dev/null
# The models start decoding when the game is created, right after the window: close it now, while
# the game thread is still making the game and drawing its first frames.
asked=${EPOCHREALTIME/./}
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after closing the window"
ended=$(cat "$E2E_TMP/ended")
ms=$(( (ended - asked) / 1000 ))
e2e_log "closed while loading: gone ${ms} ms after the close request"
exiting=$(grep -m1 "Exiting with code 0" "$GAME_LOG") || e2e_fail "the game did not take the close request"
# How much of that was the game's own answer (the rest is the system taking the process down).
began=$(date -d "$(cut -d']' -f1 <<<"${exiting#[}")" +%s%6N)
e2e_log "the game began to exit $(( (began - asked) / 1000 )) ms after the close request"
if grep -q "Decoded /assets/world_01b" "$GAME_LOG"; then e2e_log "(the world model had arrived before the close)"
else e2e_log "(the world model was still decoding)"; fi
# The three big models take well over a second together on this kind of machine, and tearing the game
# down used to wait for them; later the close waited for the game thread to finish making the game
# and its first frames (500 to 950 ms after the request at load 8). Now a thread of the game sees
# the close at once: measured at load 8 to 10, the game began to exit 29 to 405 ms after the
# request. That answer is what the game controls, and what is bounded here. The rest, the kernel
# taking the process down, is logged but not bounded: on this machine it took from 30 ms to several
# seconds under load (gone 70 to 6096 ms after the request), whatever the game did.
[ $(( (began - asked) / 1000 )) -le 600 ] ||
  e2e_fail "the game began to exit only $(( (began - asked) / 1000 )) ms after the close request (at most 600)"
e2e_log "ok"
