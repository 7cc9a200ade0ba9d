#!/bin/sh
# Rebuilds the pictures of this folder from a game build:
#   docs/assets/make-contact-sheet.sh <build dir>
# contact-sheet.jpg: every generated texture (tiles shown 2 x 2 to show their seams);
# menu-backdrop-preview.png: the backdrop's models framed by the menu camera (plain Lambert light,
# not the game's renderer).
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --build "$build" --target assettool assetpreview generated_assets
"$build/bin/assettool" extract-all "$tmp/x"
mkdir -p "$tmp/pkg" "$tmp/t"
( cd "$tmp/pkg" && unzip -q "$build/packages/terrain_1024.vell" )
a="$tmp/x/assets"
thumb() { convert -define jpeg:size=600x600 "$1" -resize 300x300 "$tmp/t/$2.png"; }
tile() { convert "$1" \( +clone \) +append \( +clone \) -append -filter point -resize 300x300 "$tmp/t/$2.png"; }
thumb "$a/world_01b_Albedo-DzqBMgyE.jpg" 01; thumb "$a/world_01b_Normal-CK1PCR1e.png" 02
thumb "$a/world_01b_AO-DJnfNIeK.png" 03; thumb "$a/marble-darkgreen-D46t2rlS.png" 04
thumb "$a/mainmenucliff_Albedo-u4wL1cFc.jpg" 05; thumb "$a/mainmenucliff_Normal-CTBqz8nE.png" 06
thumb "$a/mainmenucliff_AO-BlAMXWOD.png" 07; thumb "$tmp/pkg/DefaultMaterial_Albedo.jpg" 08
thumb "$a/Material.001_Albedo-BFX48ARt.jpg" 09; thumb "$a/Material.001_Normal-CWlgXGLt.png" 10
thumb "$a/Material.001_AO-CHgD3xve.png" 11; thumb "$tmp/pkg/1024x1024_normalmap.png" 12
tile "$a/grass2_128-BkF0SK80.png" 13; tile "$a/grass2_128_normal-r6BEGK6_.png" 14
tile "$a/grass3_128-BQGHsxFl.png" 15; tile "$a/grass3_128_normal-DjXY5JK9.png" 16
t="$tmp/t"
montage -pointsize 13 -fill white -background '#1e1e1e' -geometry 300x300+8+8 -tile 4x \
  -label 'world albedo, JPEG 8192' "$t/01.png" -label 'world normal, PNG 4096' "$t/02.png" \
  -label 'world AO, PNG 4096' "$t/03.png" -label 'dark green marble, palette 1024' "$t/04.png" \
  -label 'cliff albedo, JPEG 8192' "$t/05.png" -label 'cliff normal, PNG 4096' "$t/06.png" \
  -label 'cliff AO, PNG 4096' "$t/07.png" -label 'package: far albedo 1024' "$t/08.png" \
  -label 'cypress albedo, JPEG 512' "$t/09.png" -label 'cypress normal, PNG 512' "$t/10.png" \
  -label 'cypress AO, PNG 512' "$t/11.png" -label 'package: far normal 1024' "$t/12.png" \
  -label 'grass2, palette 128 (2 x 2)' "$t/13.png" -label 'grass2 normal, palette (2 x 2)' "$t/14.png" \
  -label 'grass3, RGB 128 (2 x 2)' "$t/15.png" -label 'grass3 normal (2 x 2)' "$t/16.png" \
  "$tmp/sheet.png"
convert "$tmp/sheet.png" -quality 90 "$here/contact-sheet.jpg"
"$build/bin/assetpreview" "$build/generated/assets" "$here/menu-backdrop-preview.png" 960 540
echo "wrote $here/contact-sheet.jpg and $here/menu-backdrop-preview.png"
