#!/usr/bin/env bash
# From process start to the logon dialog on the large benchmark shop, beside Opendata alone in
# the same run (the program's KAVENDO_STARTUP_PROBE). Target: at most 1.5x.
# Usage: bench/startup_to_logon.sh [SHOP-DIR]   (default: build/bench-shop, made when absent)
set -euo pipefail
cd "$(dirname "$0")/.."
shop=${1:-build/bench-shop}
bin=build/release
[ -x $bin/app/kavendo ] || scripts/build
if [ ! -f "$shop/film.dat" ]; then
  $bin/tools/kavendo-seed large "$shop" --films 1000000 --members 200000 --stock 10000
fi
for run in 1 2 3; do
  echo "run $run:"
  KAVENDO_STARTUP_PROBE=1 QT_QPA_PLATFORM=offscreen $bin/app/kavendo --data "$shop"
done
