# Helpers for end-to-end tests: a virtual display with a window manager, the real game started in it,
# keys and clicks through xdotool, screenshots and OCR. Source it from a test script:
#   . "$(dirname "$0")/lib.sh"; e2e_start_display; e2e_launch "$GAME"; e2e_wait_window "Vellorian Alpha"
set -euo pipefail

E2E_TMP="$(mktemp -d /tmp/vellorian-e2e.XXXXXX)"
E2E_PIDS=()
GAME_PID=""
GAME_LOG="$E2E_TMP/game.log"
# Each test gets its own per-user data folder, so settings never leak between tests or from the developer.
export XDG_DATA_HOME="$E2E_TMP/data"
# Tesseract's OpenMP threads spin against the game for the two cores: one thread reads a screenshot
# in under a second where several took seven, and far longer on a loaded machine.
export OMP_THREAD_LIMIT=1
# Screenshots are kept here, one folder per test script, for a person to look at after a failure.
# A run takes and reads them in its own folder and copies them here when it ends, so two runs of
# one test at the same time (two checkouts) never read each other's screenshots.
E2E_ARTIFACTS="${E2E_ARTIFACTS:-${TMPDIR:-/tmp}/vellorian-e2e-artifacts/$(basename "$0" .sh)}"
E2E_SHOTS="$E2E_TMP/shots"
mkdir -p "$E2E_ARTIFACTS" "$E2E_SHOTS"

e2e_log() { echo "[e2e $(date +%H:%M:%S)] $*" >&2; }

e2e_cleanup() {
  local rc=$?
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ $rc -ne 0 ] && [ -f "$GAME_LOG" ]; then e2e_log "game log:"; tail -n 40 "$GAME_LOG" >&2; fi
  cp -f "$E2E_SHOTS"/*.png "$E2E_ARTIFACTS"/ 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# A screenshot named in the message is found in $E2E_ARTIFACTS once the run has ended.
e2e_fail() {
  local message="$*"
  e2e_log "FAIL: ${message//$E2E_SHOTS/$E2E_ARTIFACTS}"
  exit 1
}

# Starts Xvfb on a free display (default 1280x720) with openbox, and exports DISPLAY.
# The server's key repeat starts only after 10 s: the game takes repeats as further presses (a menu
# key toggles its screen again), and on a loaded machine xdotool's release of a tapped key can come
# later than the usual 660 ms delay.
e2e_start_display() {
  local size="${1:-1280x720}"
  local fd_file="$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -ardelay 10000 3>"$fd_file" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
  [ -s "$fd_file" ] || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fd_file")"
  openbox --sm-disable >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  # The game asks the window manager for full screen: a window mapped before openbox manages the
  # display stays at its 800x600 (seen on a loaded machine, where openbox took over 5 s to start).
  local deadline=$((SECONDS + 60))
  until wmctrl -m >/dev/null 2>&1; do
    e2e_before $deadline || e2e_fail "openbox did not take the display within 60 s"
    sleep 0.1
  done
  e2e_log "display $DISPLAY ($size)"
}

# Starts the game in the background; its output goes to $GAME_LOG.
e2e_launch() {
  "$@" >"$GAME_LOG" 2>&1 &
  GAME_PID=$!
  e2e_log "started $1 (pid $GAME_PID)"
}

# Prints the id of the window with that exact title once it is mapped (default timeout 30 s).
e2e_wait_window() {
  local title="$1" timeout="${2:-30}" id=""
  for _ in $(seq $((timeout * 10))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window appeared"
    sleep 0.1
  done
  e2e_fail "no window titled \"$title\" after ${timeout}s"
}

# Waits for the game to end and sets GAME_RC to its exit code (fails after the timeout, default 15 s).
# Call it directly, not in $(...): only this shell can wait for the game.
e2e_wait_exit() {
  local timeout="${1:-15}"
  for _ in $(seq $((timeout * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_RC=0
      wait "$GAME_PID" || GAME_RC=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the game did not end within ${timeout}s"
}

# Asks the window manager to close the window politely (as its close button does).
e2e_close_window() { wmctrl -c "$1"; }

# The loop condition of every wait: true until the deadline ($SECONDS value), and once more after it.
# The last look then always starts after the deadline, however long each look takes: on a busy
# machine one OCR pass can outlast a whole timeout, and a wait must not fail on a screenshot taken
# just after the input it waits to see the effect of.
E2E_LAST_LOOK=""
e2e_before() {
  [ "$SECONDS" -lt "$1" ] && return 0
  [ "$E2E_LAST_LOOK" = "$1" ] && return 1
  E2E_LAST_LOOK="$1"
  return 0
}

# Screenshot of the whole screen into this run's <name>.png (kept in $E2E_ARTIFACTS when the run
# ends); prints the path.
e2e_screenshot() {
  local out="$E2E_SHOTS/$1.png"
  import -window root "$out"
  echo "$out"
}

# Text that tesseract reads in a screenshot (optionally a crop WxH+X+Y, upscaled for small print).
e2e_ocr() {
  local png="$1" crop="${2:-}" work="$E2E_TMP/ocr.png"
  if [ -n "$crop" ]; then convert "$png" -crop "$crop" +repage -resize 200% "$work"
  else convert "$png" -resize 150% "$work"; fi
  tesseract "$work" stdout 2>/dev/null
}

# Mean brightness (0..1) of a screenshot or a crop of it.
e2e_brightness() {
  local png="$1" crop="${2:-}"
  if [ -n "$crop" ]; then convert "$png" -crop "$crop" +repage -colorspace Gray -format '%[fx:mean]' info:
  else convert "$png" -colorspace Gray -format '%[fx:mean]' info:; fi
}

# Waits until OCR of fresh screenshots finds the text (case-sensitive); fails after the timeout.
e2e_wait_text() {
  local text="$1" timeout="${2:-20}" name="${3:-wait-text}"
  local deadline=$((SECONDS + timeout)) shot
  while e2e_before $deadline; do
    shot=$(e2e_screenshot "$name")
    grep -qF -- "$text" <<<"$(e2e_ocr "$shot")" && return 0
    sleep 0.5
  done
  e2e_fail "\"$text\" did not appear within ${timeout}s (last screenshot: $shot)"
}

e2e_key() { xdotool key --clearmodifiers "$@"; }
e2e_click() { xdotool mousemove "$1" "$2" click 1; }
