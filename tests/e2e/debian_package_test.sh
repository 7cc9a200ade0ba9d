#!/usr/bin/env bash
# The Debian package as scripts/package.sh makes it (cpack -G DEB over this build): its metadata, its
# layout unpacked into a throw-away root (dpkg-deb -x), the desktop entry and AppStream metadata as
# their validators see them, the launcher in /usr/games started from there, and dpkg's own install
# and removal in another throw-away root (dpkg --root), which leave nothing behind.
# ctest-timeout: 600
. "$(dirname "$0")/lib.sh"
GAME="$1"
BUILD="$(cd "$(dirname "$GAME")/.." && pwd)"
APP=com.vellorian.vellorian
version=$("$GAME" --version | sed -n 's/^Vellorian //p')
[ -n "$version" ] || e2e_fail "the program does not tell its version"

(cd "$BUILD" && cpack -G DEB -B "$E2E_TMP/cpack") >"$E2E_TMP/cpack.log" 2>&1 || { cat "$E2E_TMP/cpack.log" >&2; e2e_fail "cpack failed"; }
deb="$E2E_TMP/cpack/vellorian_${version}_amd64.deb"
[ -f "$deb" ] || e2e_fail "no package named $(basename "$deb"): $(ls "$E2E_TMP/cpack")"

# Metadata: a game, and dependencies computed from what the program links.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vellorian ] || e2e_fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || e2e_fail "package version $(field Version), program $version"
[ "$(field Section)" = games ] || e2e_fail "section $(field Section)"
for lib in libc6 libsdl2-2.0-0 libcurl4 libsodium23 libzip4; do
  grep -q "\b$lib\b" <<<"$(field Depends)" || e2e_fail "Depends lacks $lib: $(field Depends)"
done

# Layout, unpacked as dpkg would.
root="$E2E_TMP/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/lib/vellorian/bin/vellorian"
[ -x "$program" ] || e2e_fail "no program at /usr/lib/vellorian/bin/vellorian"
[ "$(ls -A "$root/usr/lib/vellorian/bin" | tr '\n' ' ')" = "installed-files.txt vellorian " ] ||
  e2e_fail "the program folder holds more than the program: $(ls -A "$root/usr/lib/vellorian/bin")"
[ "$(ls -A "$root/usr/lib")" = vellorian ] || e2e_fail "the package puts files straight into /usr/lib: $(ls -A "$root/usr/lib")"
[ ! -e "$root/usr/bin" ] || e2e_fail "the package puts files into /usr/bin: $(ls -A "$root/usr/bin")"
launcher="$root/usr/games/vellorian"
[ -L "$launcher" ] && [ "$(readlink "$launcher")" = ../lib/vellorian/bin/vellorian ] ||
  e2e_fail "/usr/games/vellorian is not the relative link into the program folder"
package="$root/usr/lib/vellorian/packages/terrain_1024.vell"
[ "$(head -c 4 "$package" | od -An -tx1 | tr -d ' ')" = "504b0304" ] || e2e_fail "no terrain package beside the program folder"
file -b "$program" | grep -q "ELF 64-bit LSB pie executable" || e2e_fail "the program is $(file -b "$program")"

# Desktop entry, icon and AppStream metadata, each naming the others by the application id.
desktop="$root/usr/share/applications/$APP.desktop"
icon="$root/usr/share/icons/hicolor/scalable/apps/$APP.svg"
metainfo="$root/usr/share/metainfo/$APP.metainfo.xml"
desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net --pedantic "$metainfo" >"$E2E_TMP/appstream.log" 2>&1 ||
  { cat "$E2E_TMP/appstream.log" >&2; e2e_fail "appstreamcli refuses the metadata"; }
grep -qx "Icon=$APP" "$desktop" || e2e_fail "the desktop entry names another icon"
grep -qx "Exec=/usr/games/vellorian" "$desktop" || e2e_fail "the desktop entry starts $(grep ^Exec= "$desktop")"
grep -q "<launchable type=\"desktop-id\">$APP.desktop</launchable>" "$metainfo" || e2e_fail "the metadata names another desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || e2e_fail "the metadata does not name version $version"
[ "$(file -b --mime-type "$icon")" = image/svg+xml ] || e2e_fail "the icon is $(file -b --mime-type "$icon")"
cmp -s "$icon" "$BUILD/generated/assets/vellorian.svg" || e2e_fail "the icon is not the game's own logo"

# The launcher, from the unpacked root: the program finds itself through the link.
[ "$("$launcher" --version)" = "Vellorian $version" ] || e2e_fail "the launcher answers $("$launcher" --version)"
e2e_start_display 1280x720
e2e_launch "$launcher"
e2e_wait_window "Vellorian Alpha" >/dev/null
e2e_close_window "Vellorian Alpha"
e2e_wait_exit 15
[ "$GAME_RC" = 0 ] || e2e_fail "the game started by the launcher exited with $GAME_RC"
grep -q "no list of installed files\|Update refused" "$GAME_LOG" && e2e_fail "the update check touched the package's folder"

# dpkg's install and removal in an empty root of its own: the game's files are dpkg's, and removing
# the package leaves nothing (the player's settings live in their home, which dpkg never sees).
droot="$E2E_TMP/dpkg-root"
mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates"
touch "$droot/var/lib/dpkg/status"
dpkg_in_root() { dpkg --root="$droot" --force-depends --force-not-root --log=/dev/null "$@" >>"$E2E_TMP/dpkg.log" 2>&1; }
dpkg_in_root -i "$deb" || { cat "$E2E_TMP/dpkg.log" >&2; e2e_fail "dpkg -i failed"; }
grep -qx /usr/lib/vellorian/bin/vellorian "$droot/var/lib/dpkg/info/vellorian.list" ||
  e2e_fail "dpkg does not list the program as the package's"
dpkg_in_root -r vellorian || { cat "$E2E_TMP/dpkg.log" >&2; e2e_fail "dpkg -r failed"; }
left=$(cd "$droot" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || e2e_fail "removing the package left: $left"
[ ! -e "$droot/usr/lib/vellorian" ] || e2e_fail "removing the package left /usr/lib/vellorian"
e2e_log "ok ($(du -h "$deb" | cut -f1) package, Depends: $(field Depends | tr -d '\n' | cut -c1-80)...)"
