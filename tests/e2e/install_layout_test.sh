#!/usr/bin/env bash
# `cmake --install` gives the game a folder of its own, P/lib/vellorian, with the program folder bin/
# (the program and its list of installed files, nothing else) and packages/ beside it, and puts only
# a relative link in P/bin; the desktop entry, the icon and the AppStream metadata go under P/share.
# The program started through the link finds its own folder and closes with exit code 0.
. "$(dirname "$0")/lib.sh"
GAME="$1"
BUILD="$(cd "$(dirname "$GAME")/.." && pwd)"
PREFIX="$E2E_TMP/prefix"

cmake --install "$BUILD" --prefix "$PREFIX" >"$E2E_TMP/install.log" 2>&1 || { cat "$E2E_TMP/install.log" >&2; e2e_fail "install failed"; }
program="$PREFIX/lib/vellorian/bin/vellorian"
[ -x "$program" ] || e2e_fail "no executable at lib/vellorian/bin/vellorian"
[ "$(ls -A "$PREFIX/lib/vellorian/bin" | tr '\n' ' ')" = "installed-files.txt vellorian " ] ||
  e2e_fail "the program folder holds more than the program: $(ls -A "$PREFIX/lib/vellorian/bin")"
[ "$(grep -v '^#' "$PREFIX/lib/vellorian/bin/installed-files.txt")" = vellorian ] || e2e_fail "the manifest does not list the program"
[ -L "$PREFIX/bin/vellorian" ] && [ "$(readlink "$PREFIX/bin/vellorian")" = ../lib/vellorian/bin/vellorian ] ||
  e2e_fail "bin/vellorian is not the relative link into the program folder"
[ "$(ls -A "$PREFIX/bin")" = vellorian ] || e2e_fail "bin/ holds more than the launcher: $(ls -A "$PREFIX/bin")"
package="$PREFIX/lib/vellorian/packages/terrain_1024.vell"
[ -f "$package" ] || e2e_fail "no terrain package at lib/vellorian/packages/terrain_1024.vell"
[ "$(head -c 4 "$package" | od -An -tx1 | tr -d ' ')" = "504b0304" ] || e2e_fail "the package is not a ZIP"
cmp -s "$package" "$BUILD/packages/terrain_1024.vell" || e2e_fail "installed package differs from the build's"
for f in share/applications/com.vellorian.vellorian.desktop share/icons/hicolor/scalable/apps/com.vellorian.vellorian.svg \
         share/metainfo/com.vellorian.vellorian.metainfo.xml; do
  [ -f "$PREFIX/$f" ] || e2e_fail "no $f"
done
desktop-file-validate "$PREFIX/share/applications/com.vellorian.vellorian.desktop" || e2e_fail "the desktop entry is refused"
grep -qx "Exec=$PREFIX/bin/vellorian" "$PREFIX/share/applications/com.vellorian.vellorian.desktop" ||
  e2e_fail "the desktop entry does not start the launcher: $(grep ^Exec= "$PREFIX/share/applications/com.vellorian.vellorian.desktop")"
appstreamcli validate --no-net --pedantic "$PREFIX/share/metainfo/com.vellorian.vellorian.metainfo.xml" >/dev/null ||
  e2e_fail "the AppStream metadata is refused"

e2e_start_display 1280x720
e2e_launch "$PREFIX/bin/vellorian"
e2e_wait_window "Vellorian Alpha" >/dev/null
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "installed program exited with $GAME_RC"
e2e_log "ok"
