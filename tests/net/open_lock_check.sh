#!/bin/sh
# kavendo-open writes (a replay, a day's rollover), so it must refuse a data directory whose lock
# another program holds, and open it once the lock is let go.
set -u
seed=$1
open=$2
command -v flock >/dev/null 2>&1 || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
"$seed" demo "$dir/shop" >/dev/null 2>&1 || { echo "seeding failed"; exit 1; }

# This shell holds the lock as a running counter would.
exec 9>"$dir/shop/kavendo.lck"
flock -n 9 || { echo "could not take the lock"; exit 1; }
out=$("$open" "$dir/shop" 9>&- 2>&1) && { echo "opened a shop in use: $out"; exit 1; }
case $out in
  *"Another copy of the program is using"*) ;;
  *) echo "unexpected refusal: $out"; exit 1 ;;
esac
exec 9>&-
"$open" "$dir/shop" >/dev/null || { echo "did not open the shop once the lock was let go"; exit 1; }
echo ok
