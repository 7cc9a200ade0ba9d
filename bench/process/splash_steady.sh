#!/usr/bin/env bash
# CPU share of the whole game process on the splash once the start-up decoding beside it is over,
# under Xvfb at 60 Hz: the game is left on the splash for a while, then its user + system time is
# sampled over a few windows. cpu_share.sh measures the first seconds, decoding included.
#   bench/process/splash_steady.sh build/bin/vellorian [settle seconds, default 25] [samples, default 3] [seconds per sample, default 5]
. "$(dirname "$0")/../../tests/e2e/lib.sh"
GAME="$1"
SETTLE="${2:-25}"
SAMPLES="${3:-3}"
SECONDS_PER_SAMPLE="${4:-5}"

ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }

e2e_start_display 1280x720
e2e_launch "$GAME"
e2e_wait_window "Vellorian Alpha" >/dev/null
sleep "$SETTLE"
hz=$(getconf CLK_TCK)
shares=()
for _ in $(seq "$SAMPLES"); do
  t0=$(ticks); w0=$(date +%s%N)
  sleep "$SECONDS_PER_SAMPLE"
  t1=$(ticks); w1=$(date +%s%N)
  shares+=("$(awk -v t="$((t1 - t0))" -v hz="$hz" -v ns="$((w1 - w0))" 'BEGIN { printf "%.3f", t / hz / (ns / 1e9) }')")
done
echo "steady splash: ${shares[*]} cores"
