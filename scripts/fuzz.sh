#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 600), one after the other, starting from its seed
# corpus. New inputs that widen coverage go to build-fuzz/corpus/<target>/; a crash leaves its input in
# build-fuzz/findings/<target>/ and stops the script. A fixed finding's input joins tests/fuzz/corpus/<target>/.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
"$root/scripts/install.sh"
"$root/scripts/install.sh" "$root/scripts/packages-fuzz.txt"

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVELLORIAN_FUZZ=ON -DVELLORIAN_BUILD_GAME=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^vellorian_fuzz_target(\([a-z_]*\).*/\1/p' "$root/tests/fuzz/CMakeLists.txt")
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "== $t for ${seconds}s"
  "$build/tests/fuzz/${t}_fuzz" -artifact_prefix="$findings/" -max_total_time="$seconds" -rss_limit_mb=4096 \
     -timeout=20 -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus/$t" 2>&1 | tail -n 25
done
