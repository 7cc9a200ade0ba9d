#!/usr/bin/env bash
# The game at full load for a long run: the original campaign with 8192 NPCs at x768, region "dev"
# open and drawn, restarted every minute, the world map and the menu shown now and then (see
# tools/soak). Writes soak.csv (one row a second), soak.log and soak.png (memory, frame times and
# living NPCs over the run) into the output folder and prints the figures.
#   scripts/soak.sh [seconds, default 3600] [output folder, default build/soak]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-3600}"
out="${2:-$root/build/soak}"
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "usage: $0 [seconds] [output folder]" >&2; exit 2; }
"$root/scripts/install.sh"
# What only the soak needs (the plot), installed here rather than for every build.
soak_packages=(gnuplot-nox)
for p in "${soak_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$p" ||
    { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$p"; }
done

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target soakdriver
mkdir -p "$out"
work="$(mktemp -d /tmp/vellorian-soak.XXXXXX)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# A settings record of its own, so the soak never touches the player's.
export XDG_DATA_HOME="$work/data"

echo "Soaking for ${seconds}s; rows in $out/soak.csv"
rc=0
"$root/build/bin/soakdriver" "$seconds" "$out/soak.csv" 8192 >"$out/soak.log" 2>&1 || rc=$?

# The figures: memory growth after the first five minutes (or the first fifth of a shorter run),
# the longest frame gap after loading, and the restarts.
settle=$(( seconds >= 1500 ? 300 : seconds / 5 ))
window=$(( seconds >= 1500 ? 300 : seconds / 5 ))
awk -F, -v settle="$settle" -v window="$window" -v end="$seconds" -v cores="$(nproc)" '
  NR == 1 { next }
  ($1 >= 10 && $6 > gap) { gap = $6; gapAt = $1 }
  ($1 >= 10 && $6 > 100) { stalls++ }
  $1 >= settle && base == "" { base = $2 }
  $2 > peak { peak = $2 }
  # Like against like: the memory swings by hundreds of MB as the world map opens and closes, so
  # growth compares the highest sample of the window after settling with that of the last window of the run.
  ($1 >= settle && $1 < settle + window && $2 > early) { early = $2 }
  ($1 >= end - window && $2 > late) { late = $2 }
  { last = $2; npcs = $7 > npcs ? $7 : npcs; rows++; load += $10 }
  END {
    printf "rows %d, resident memory %.1f MB at %ds, %.1f MB at the end (%+.1f %%), peak %.1f MB\n",
           rows, base, settle, last, (base > 0 ? 100 * (last - base) / base : 0), peak
    printf "highest resident memory in %d s after settling: %.1f MB, in the last %d s: %.1f MB (growth %+.1f %%)\n",
           window, early, window, late, (early > 0 ? 100 * (late - early) / early : 0)
    printf "longest frame gap after loading: %.1f ms (at %ds); most living NPCs in a sample: %d\n", gap, gapAt, npcs
    printf "samples (of one second) after loading with a frame gap over 100 ms: %d\n", stalls
    printf "mean load average (1 min) over the run: %.1f on %d cores\n", (rows ? load / rows : 0), cores
  }' "$out/soak.csv" | tee "$out/soak-summary.txt"
{
  echo "restarts: $(grep -c "soak restart" "$out/soak.log" || true), of which not exactly one set of entities: $(grep -c "not exactly one set" "$out/soak.log" || true)"
  grep -h "soak restart\|soak ended" "$out/soak.log" | sed 's/^\[[^]]*\] \[[^]]*\] //' | tail -n 3
} | tee -a "$out/soak-summary.txt"

gnuplot <<PLOT
set datafile separator ","
set terminal pngcairo size 1200,1100 font ",10"
set output "$out/soak.png"
set multiplot layout 4,1 title "Soak: original campaign, 8192 NPCs at x768, region dev"
set key top left
set xlabel "seconds"
set ylabel "MB"
plot "$out/soak.csv" using 1:2 skip 1 with lines title "resident memory"
set ylabel "ms"
set logscale y
plot "$out/soak.csv" using 1:(\$4 > 0 ? \$4 : 1/0) skip 1 with lines title "mean frame", \
     "" using 1:(\$6 > 0 ? \$6 : 1/0) skip 1 with lines title "longest gap between frames"
unset logscale y
set ylabel "NPCs"
plot "$out/soak.csv" using 1:7 skip 1 with lines title "living NPCs"
set ylabel "load"
plot "$out/soak.csv" using 1:10 skip 1 with lines title "machine load average (1 min, $(nproc) cores)"
unset multiplot
PLOT
echo "Plot: $out/soak.png"
[ "$rc" = 0 ] || { echo "soakdriver ended with code $rc (see $out/soak.log)" >&2; exit "$rc"; }
