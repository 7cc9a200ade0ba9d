#!/usr/bin/env bash
# The update check runs beside the game and never holds it up. The update server is reached through
# a proxy that accepts the connection and then says nothing, so the check hangs in its request
# until its 30 s deadline. Meanwhile the window and the menu come up as usual, and both ways out end
# the process at once with exit code 0: closing the window (while the check surely runs) and
# "Quit to Desktop".
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
GAME="$1"

# A proxy that records each CONNECT line and never answers (libcurl takes https_proxy from the
# environment, as every client on this system does).
PROXY_LOG="$E2E_TMP/proxy.log"
python3 -u - "$PROXY_LOG" >"$E2E_TMP/proxy.port" <<'PY' &
import socket, sys, threading, time
log = sys.argv[1]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
held = []
def hold(conn):
    first = conn.recv(4096).split(b"\r\n", 1)[0].decode(errors="replace")
    with open(log, "a") as f:
        f.write(first + "\n")
    held.append(conn)  # never answered, never closed
while True:
    conn, _ = server.accept()
    threading.Thread(target=hold, args=(conn,), daemon=True).start()
PY
E2E_PIDS+=($!)
for _ in $(seq 50); do [ -s "$E2E_TMP/proxy.port" ] && break; sleep 0.1; done
[ -s "$E2E_TMP/proxy.port" ] || e2e_fail "the proxy did not start"
export https_proxy="http://127.0.0.1:$(cat "$E2E_TMP/proxy.port")" HTTPS_PROXY="" no_proxy="" NO_PROXY=""

# The game logs "Exiting with code" as its loop ends. The check's give-up line after it would mean
# the game waited for the check; no give-up line at all means it ended in the middle of the check.
# (On a very busy machine the game may take longer than the check's 30 s deadline to handle the
# quit; then the give-up line comes first, which is no fault.)
exit_order() {
  local exiting gaveup
  exiting=$(grep -n "Exiting with code 0" "$GAME_LOG" | head -n1 | cut -d: -f1)
  gaveup=$(grep -n "Could not fetch a valid release JSON" "$GAME_LOG" | head -n1 | cut -d: -f1)
  [ -n "$exiting" ] || e2e_fail "the game did not log its exit"
  if [ -z "$gaveup" ]; then echo "mid-check"
  elif [ "$gaveup" -lt "$exiting" ]; then echo "after the check gave up"
  else e2e_fail "$1 waited for the update check to give up"; fi
}
wait_for_check() {
  for _ in $(seq 100); do
    grep -q "^CONNECT updates.vellorian.dev:443 " "$PROXY_LOG" 2>/dev/null && return 0
    sleep 0.1
  done
  e2e_fail "the update check never asked for its server: $(cat "$PROXY_LOG" 2>/dev/null)"
}

e2e_start_display 1280x720

# 1. Closing the window while the check waits.
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
wait_for_check
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 40
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after closing the window"
closed=$(exit_order "closing the window")

# 2. The menu comes up beside the check, and "Quit to Desktop" ends the game at once.
: >"$PROXY_LOG"
start=$SECONDS
menu_start_in_menu
wait_for_check
e2e_log "menu shown $((SECONDS - start)) s after start"
e2e_key 3
menu_click_button "Quit to Desktop" 30
e2e_wait_exit 40
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
quit=$(exit_order "Quit to Desktop")
e2e_log "ok (window closed $closed; quit $quit)"
