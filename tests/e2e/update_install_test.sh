#!/usr/bin/env bash
# An update installed by the game itself touches the game's folder and nothing else.
#  1. Installed with `cmake --install` into a prefix that already holds another program in P/bin and
#     another library in P/lib, the game is offered a signed 0.2.0 by a local HTTPS server; the player
#     says yes twice; the game restarts as 0.2.0 from its program folder, and the foreign files are
#     intact byte for byte.
#  2. The same offer to a fresh install whose program folder holds a file the game did not put there:
#     the yes is refused and logged, the game runs on, nothing under the prefix changes and nothing is
#     downloaded.
# The installed program is the test build of the game (vellorian_update_probe), which takes its
# update server, key and authority from VELLORIAN_TEST_UPDATE_* (the game itself reads none of them);
# the "new version" is a launcher script that runs the same game as 0.2.0.
# ctest-timeout: 600
. "$(dirname "$0")/lib.sh"
GAME="$1"
BUILD="$(cd "$(dirname "$GAME")/.." && pwd)"
PROBE="$BUILD/bin/vellorian_update_probe"
[ -x "$PROBE" ] || e2e_fail "no $PROBE: build the target vellorian_update_probe"
OFFER_TITLE="A new version of Vellorian is available! "

# The update server: its own authority, a certificate for 127.0.0.1, the routes of the offer.
srv="$E2E_TMP/server"
mkdir -p "$srv"
ssl() { openssl "$@" >>"$srv/openssl.log" 2>&1 || { cat "$srv/openssl.log" >&2; e2e_fail "openssl $1 failed"; }; }
ssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=e2e-ca -keyout "$srv/ca.key" -out "$srv/ca.pem"
ssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout "$srv/server.key" -out "$srv/server.csr"
echo "subjectAltName=IP:127.0.0.1" >"$srv/san.ext"
ssl x509 -req -in "$srv/server.csr" -CA "$srv/ca.pem" -CAkey "$srv/ca.key" -CAcreateserial -days 2 -extfile "$srv/san.ext" -out "$srv/server.pem"
echo '{}' >"$srv/routes.json"
python3 -u "$(dirname "$0")/../support/https_test_server.py" "$srv/server.pem" "$srv/server.key" "$srv/routes.json" >"$srv/port" 2>"$srv/server.log" &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$srv/port" ] && break; sleep 0.1; done
[ -s "$srv/port" ] || e2e_fail "the HTTPS test server did not start: $(cat "$srv/server.log")"
port=$(cat "$srv/port")

# The release 0.2.0: the launcher script, zipped without Unix modes (as a Windows tool would), and
# the game with its mode, signed with a throw-away minisign key whose public half the probe is given.
rel="$E2E_TMP/release"
mkdir -p "$rel/files"
cat >"$rel/files/vellorian" <<'SH'
#!/bin/sh
export VELLORIAN_TEST_VERSION=0.2.0
exec "$(dirname "$(readlink -f "$0")")/game" "$@"
SH
cp "$PROBE" "$rel/files/game"
python3 - "$rel/files" "$rel/vellorian-0.2.0.zip" <<'PY'
import sys, zipfile, os
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
    for name in ("vellorian", "game"):
        info = zipfile.ZipInfo(name, date_time=(2026, 12, 1, 10, 0, 0))
        if name == "vellorian":
            info.create_system = 0  # MS-DOS: no Unix mode bits at all
            info.external_attr = 0
        else:
            info.create_system = 3  # Unix, rwxr-xr-x
            info.external_attr = 0o100755 << 16
        with open(os.path.join(src, name), "rb") as f:
            z.writestr(info, f.read())
PY
minisign -G -W -p "$rel/key.pub" -s "$rel/key.sec" >/dev/null 2>&1 || e2e_fail "minisign could not make a key"
minisign -S -s "$rel/key.sec" -m "$rel/vellorian-0.2.0.zip" -x "$rel/sig" -t "version:0.2.0 file:vellorian-0.2.0.zip" >/dev/null 2>&1 ||
  e2e_fail "minisign could not sign"
python3 - "$srv/routes.json" "$rel" "$port" <<'PY'
import base64, json, sys
routes, rel, port = sys.argv[1], sys.argv[2], sys.argv[3]
sig = base64.b64encode(open(rel + "/sig", "rb").read()).decode()
answer = {"version": "0.2.0", "notes": "Roads and walls.", "pub_date": "2026-12-01T10:00:00Z",
          "platforms": {"linux-x86_64": {"url": f"https://127.0.0.1:{port}/releases/vellorian-0.2.0.zip",
                                         "signature": sig, "with_elevated_task": False}}}
json.dump({"/vellorian/v1/linux/x86_64/0.0.1": {"body": json.dumps(answer)},
           "/vellorian/v1/linux/x86_64/0.2.0": {"status": 204},
           "/releases/vellorian-0.2.0.zip": {"file": rel + "/vellorian-0.2.0.zip"}}, open(routes + ".next", "w"))
PY
mv "$srv/routes.json.next" "$srv/routes.json"
export VELLORIAN_TEST_UPDATE_HOST="127.0.0.1:$port" VELLORIAN_TEST_UPDATE_CA="$srv/ca.pem"
VELLORIAN_TEST_UPDATE_KEY=$(base64 -w0 "$rel/key.pub")
export VELLORIAN_TEST_UPDATE_KEY
unset VELLORIAN_TEST_VERSION

# A prefix shared with other programs, the game installed into it, the probe as its program.
install_game() {
  local prefix="$1"
  mkdir -p "$prefix/bin" "$prefix/lib"
  printf '#!/bin/sh\necho another tool\n' >"$prefix/bin/other-tool"
  chmod 755 "$prefix/bin/other-tool"
  head -c 65536 /dev/urandom >"$prefix/lib/libforeign.so.1"
  cmake --install "$BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 || { cat "$E2E_TMP/install.log" >&2; e2e_fail "install failed"; }
  cp "$PROBE" "$prefix/lib/vellorian/bin/vellorian"
}
# Every file under the prefix with its checksum (links by their target).
tree_sums() { (cd "$1" && find . -type f -exec sha256sum {} + | sort -k2; find . -type l -printf '%p -> %l\n' | sort); }
# The id of a window with that exact title, waiting up to the timeout (whoever owns it). SDL's
# message boxes name their window in UTF-8 only, which xdotool's search does not read: xwininfo does.
wait_title() {
  local title="$1" timeout="$2" deadline=$((SECONDS + $2)) id
  while e2e_before $deadline; do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\": (" | awk '{print $1}' | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  e2e_fail "no window titled \"$title\" after ${timeout}s"
}
# Answers an SDL question box with its default button (Return is "Yes"), again while the box stays
# (a key pressed before the window manager gave it the focus goes elsewhere).
answer_yes() {
  local id deadline=$((SECONDS + 30))
  id=$(wait_title "$1" "$2")
  while xwininfo -id "$id" >/dev/null 2>&1; do
    e2e_before $deadline || e2e_fail "the box \"$1\" did not take the answer"
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key Return
    for _ in $(seq 10); do xwininfo -id "$id" >/dev/null 2>&1 || return 0; sleep 0.2; done
  done
}
# The restarted game inherits the old one's output, so both write to $GAME_LOG (the log file in the
# data folder is buffered and each start begins it anew).
wait_log() {
  local text="$1" timeout="$2" deadline=$((SECONDS + $2))
  while e2e_before $deadline; do grep -qF -- "$text" "$GAME_LOG" 2>/dev/null && return 0; sleep 0.2; done
  e2e_fail "the log never said \"$text\""
}
package_downloads() { grep -c "^/releases/vellorian-0.2.0.zip " "$srv/routes.json.log" 2>/dev/null || true; }

e2e_start_display 1280x720

# 1. The update is accepted and installed.
P="$E2E_TMP/prefix"
install_game "$P"
(cd "$P" && sha256sum bin/other-tool lib/libforeign.so.1) >"$E2E_TMP/foreign.sums"
e2e_launch "$P/bin/vellorian"
e2e_wait_window "Vellorian Alpha" 60 >/dev/null
answer_yes "$OFFER_TITLE" 60
answer_yes "Ready to Restart" 120
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "the old game exited with $GAME_RC on the restart"
wait_log "Vellorian 0.2.0 started from $P/lib/vellorian/bin" 60
new_window=$(wait_title "Vellorian Alpha" 60)
new_pid=$(xdotool getwindowpid "$new_window")
E2E_PIDS+=("$new_pid")
[ "$(readlink -f "/proc/$new_pid/exe")" = "$P/lib/vellorian/bin/game" ] || e2e_fail "the restarted game runs $(readlink -f "/proc/$new_pid/exe")"
wait_log "Removed $P/lib/vellorian/bin.previous" 30
(cd "$P" && sha256sum -c --quiet "$E2E_TMP/foreign.sums") || e2e_fail "a foreign file changed"
[ "$(ls -A "$P/bin" | tr '\n' ' ')" = "other-tool vellorian " ] || e2e_fail "P/bin now holds $(ls -A "$P/bin")"
[ "$(ls -A "$P/lib" | tr '\n' ' ')" = "libforeign.so.1 vellorian " ] || e2e_fail "P/lib now holds $(ls -A "$P/lib")"
[ "$(ls -A "$P/lib/vellorian" | tr '\n' ' ')" = "bin packages " ] || e2e_fail "the game's folder holds $(ls -A "$P/lib/vellorian")"
[ "$("$P/bin/vellorian" --version)" = "Vellorian 0.2.0" ] || e2e_fail "the launcher runs $("$P/bin/vellorian" --version)"
cmp -s "$P/lib/vellorian/packages/terrain_1024.vell" "$BUILD/packages/terrain_1024.vell" || e2e_fail "the packages changed"
e2e_close_window "Vellorian Alpha"
for _ in $(seq 150); do kill -0 "$new_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$new_pid" 2>/dev/null && e2e_fail "the restarted game did not close"
downloads=$(package_downloads)
e2e_log "part 1 ok: restarted as 0.2.0, foreign files intact"

# 2. A file the game did not install sits in its program folder: the update is refused.
P2="$E2E_TMP/prefix2"
install_game "$P2"
echo "the player's notes" >"$P2/lib/vellorian/bin/notes.txt"
before=$(tree_sums "$P2")
e2e_launch "$P2/bin/vellorian"
e2e_wait_window "Vellorian Alpha" 60 >/dev/null
answer_yes "$OFFER_TITLE" 60
wait_log "Update refused: the program folder $P2/lib/vellorian/bin holds files the game did not install: notes.txt" 60
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended after the refusal"
xwininfo -root -tree | grep -qF '"Ready to Restart": (' && e2e_fail "a restart was offered"
[ "$(tree_sums "$P2")" = "$before" ] || e2e_fail "the prefix changed: $(diff <(echo "$before") <(tree_sums "$P2"))"
[ "$(package_downloads)" = "$downloads" ] || e2e_fail "the package was downloaded although the folder was refused"
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "the game exited with $GAME_RC after the refusal"
e2e_log "ok"
