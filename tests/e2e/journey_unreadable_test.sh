#!/usr/bin/env bash
# A saved journey that cannot be read never stops the game: with a journey cut short in the
# player's folder, the game starts, logs why it could not read it, keeps the file aside under a new
# name (whole), and the play screen offers "Begin your Journey" but no "Continue your Journey".
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/menu_lib.sh"
. "$(dirname "$0")/scene_lib.sh"
GAME="$1"

folder="$XDG_DATA_HOME/com.vellorian.vellorian"
mkdir -p "$folder"
# The journey's header (magic, format 1, no flags) promising a 1000-byte body, then only 10 bytes.
printf 'VLRJRNY\x00\x01\x00\x00\x00\x00\x00\x00\x00\xe8\x03\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00' \
  > "$folder/journey.sav"
head -c 32 /dev/zero >> "$folder/journey.sav"
printf 'cut short.' >> "$folder/journey.sav"
cp "$folder/journey.sav" "$E2E_TMP/original.sav"

scene_start_at_play "$GAME"
grep -q "The saved journey could not be read: the file is truncated" "$GAME_LOG" ||
  e2e_fail "the game did not say why the journey could not be read"
[ ! -e "$folder/journey.sav" ] || e2e_fail "the unreadable journey is still in place"
aside=$(ls "$folder"/journey.sav.unreadable-* 2>/dev/null | head -n1)
[ -n "$aside" ] || e2e_fail "the unreadable journey was not kept aside"
cmp -s "$aside" "$E2E_TMP/original.sav" || e2e_fail "the journey kept aside is not the file as it was"
menu_scroll_card 2
menu_wait_button "Begin your Journey" 60 >/dev/null
menu_buttons "$(e2e_screenshot play)" | grep -q "Continue your Journey" &&
  e2e_fail "\"Continue your Journey\" is offered for an unreadable journey"
e2e_key 3
menu_click_button "Quit to Desktop" 60
e2e_wait_exit 30
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after Quit to Desktop"
e2e_log "ok"
