#!/usr/bin/env bash
# `cmake --install` lays out bin/ with the program and packages/ with the terrain package beside it;
# the installed program starts from there and closes with exit code 0.
. "$(dirname "$0")/lib.sh"
GAME="$1"
BUILD="$(cd "$(dirname "$GAME")/.." && pwd)"
PREFIX="$E2E_TMP/prefix"

cmake --install "$BUILD" --prefix "$PREFIX" >"$E2E_TMP/install.log" 2>&1 || { cat "$E2E_TMP/install.log" >&2; e2e_fail "install failed"; }
[ -x "$PREFIX/bin/vellorian" ] || e2e_fail "no executable at bin/vellorian"
package="$PREFIX/packages/terrain_1024.vell"
[ -f "$package" ] || e2e_fail "no terrain package at packages/terrain_1024.vell"
[ "$(head -c 4 "$package" | od -An -tx1 | tr -d ' ')" = "504b0304" ] || e2e_fail "the package is not a ZIP"
cmp -s "$package" "$BUILD/packages/terrain_1024.vell" || e2e_fail "installed package differs from the build's"

e2e_start_display 1280x720
e2e_launch "$PREFIX/bin/vellorian"
e2e_wait_window "Vellorian Alpha" >/dev/null
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "installed program exited with $GAME_RC"
e2e_log "ok"
