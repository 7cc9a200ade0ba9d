#!/usr/bin/env bash
# Installs what is missing, builds what the tests run (Release) and runs every test through CTest:
# unit, rendering (off-screen on Mesa's software OpenGL) and end-to-end (the real game under Xvfb).
# Then the unit tests and one play-through of the game built with AddressSanitizer +
# UndefinedBehaviorSanitizer, and the tests that start threads built with ThreadSanitizer. Each
# stage prints its time. The benchmarks and developer tools are not built here (scripts/bench.sh and
# scripts/soak.sh build their own).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
started=$SECONDS
stage_began=$SECONDS
# Prints the time of the stage that ends and the name of the next.
stage() {
  [ "$SECONDS" = "$started" ] || echo "-- $(( SECONDS - stage_began )) s"
  stage_began=$SECONDS
  echo "== $*"
}

stage "Installing what is missing"
"$root/scripts/install.sh"

# Every build of this command is compiled once per run and never edited in (developers build in
# build/, see scripts/play.sh), so all are made for build time: unity sources (CMake joins each
# target's files in batches of 16, so the headers are read once per batch), which halves the compile
# work, and for the sanitizer builds line tables only (-g1: the sanitizers' reports still name each
# function, file and line) and -Og (a third less compile time than -O1 on the heavy files).
unity_flags=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
release="$root/build-test"

stage "Release build"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release "${unity_flags[@]}"
cmake --build "$release" -j"$jobs" --target test_programs

stage "Every test of the Release build"
(cd "$release" && ctest --output-on-failure -j"$jobs" --timeout 600)

stage "Sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) of the unit tests and the game"
# Everything a test runs but the rendering tests (label gl: they are not built in a sanitizer build).
# The game's assets come from the Release build above: their generator and packer are never
# sanitized, so making them again here would give the same bytes minutes later.
sanitizer_build_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" "${unity_flags[@]}")
cmake -S "$root" -B "$root/build-sanitize" -G Ninja "${sanitizer_build_flags[@]}" \
  -DVELLORIAN_SANITIZE=ON -DVELLORIAN_BUILD_GAME=ON -DVELLORIAN_ASSETS_FROM="$release"
cmake --build "$root/build-sanitize" -j"$jobs" --target test_programs

stage "Unit tests under the sanitizers"
(cd "$root/build-sanitize" && \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$jobs" --timeout 600 -LE "gl|e2e")

stage "The game under the sanitizers: one play-through"
# The sanitizers' settings, the leak check at the game's fast exit included, are the test's own.
(cd "$root/build-sanitize" && ctest --output-on-failure -L e2e)

stage "Tests that start threads, under ThreadSanitizer"
# Only their executables (and what they link) are built here, with the flags above.
cmake -S "$root" -B "$root/build-tsan" -G Ninja "${sanitizer_build_flags[@]}" \
  -DVELLORIAN_SANITIZE_THREAD=ON -DVELLORIAN_BUILD_GAME=OFF
cmake --build "$root/build-tsan" -j"$jobs" --target threaded_tests
(cd "$root/build-tsan" && \
  TSAN_OPTIONS="suppressions=$root/tests/tsan_system.supp" \
  ctest --output-on-failure -j"$jobs" --timeout 600 -L threads)

stage "All tests passed"
echo "Test command took $(( SECONDS - started )) s"
