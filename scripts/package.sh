#!/usr/bin/env bash
# Makes the Debian package of the game: builds it in Release (in build/, as scripts/play.sh does) and
# lets CPack lay out the installed files under /usr and compute the library dependencies with
# dpkg-shlibdeps. The package lands in dist/ as vellorian_<version>_<arch>.deb, with its SHA-256.
#   scripts/package.sh [output folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)"
"$root/scripts/install.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target vellorian -j"$(nproc)"
# CPack's own working files stay in the build folder; only the package goes to the output.
(cd "$root/build" && cpack -G DEB -B "$root/build/_cpack")
deb=$(ls -t "$root/build/_cpack"/vellorian_*.deb | head -n1)
mv -f "$deb" "$out/"
deb="$out/$(basename "$deb")"
(cd "$out" && sha256sum "$(basename "$deb")" >"$(basename "$deb").sha256")
echo "$deb"
