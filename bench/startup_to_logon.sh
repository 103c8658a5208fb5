#!/usr/bin/env bash
# Start-up as a clerk waits for it, on the large benchmark shop, every process cold (the file
# cache warm), median of RUNS runs of each (cat and open in turn, timed from spawn to reaping):
#   cat        the shop's files read to /dev/null
#   open       kavendo-open: a whole process that runs Opendata and prints the counts
#   logon      kavendo under Xvfb (xcb), from exec to the logon dialog, the splash wait excluded
# Targets: open within 1.5x of cat at 1M films (2x at 4M); logon within 1.5x of open.
# Then the same start on the small demo shop (the interface's own start, with next to no data to
# read), and the median time from exec at which the program reached each step on its way to the
# logon dialog on the large shop, to show where the time goes.
# Usage: bench/startup_to_logon.sh [SHOP-DIR] [FILMS MEMBERS]
#   (default: build/bench-shop with 1000000 films and 200000 members, made when absent)
set -euo pipefail
cd "$(dirname "$0")/.."
shop=${1:-build/bench-shop}
films=${2:-1000000}
members=${3:-200000}
runs=${RUNS:-7}
bin=${BIN:-build/release}
[ -x $bin/app/kavendo ] && [ -x $bin/tools/kavendo-open ] || scripts/build
if [ ! -f "$shop/film.dat" ]; then
  $bin/tools/kavendo-seed large "$shop" --films "$films" --members "$members" --stock 10000
fi
files=("$shop"/film.dat "$shop"/member.dat "$shop"/mans.dat "$shop"/kv.cfg)

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=int((NR+1)/2); printf "%.1f", (NR%2 ? a[m] : (a[m]+a[m+1])/2)}'; }
# Medians in ms of commands run in turn RUNS times each, each timed from its spawn to its reaping
# on the monotonic clock, so no timer's own start-up lands on either side. Arguments: the runs,
# then each command as one string of words.
interleaved() {
  python3 - "$@" <<'PY'
import os, shlex, statistics, sys, time
runs, commands = int(sys.argv[1]), [shlex.split(c) for c in sys.argv[2:]]
null = os.open(os.devnull, os.O_WRONLY)
actions = os.POSIX_SPAWN_DUP2
times = [[] for _ in commands]
for _ in range(runs):
    for i, argv in enumerate(commands):
        t0 = time.monotonic_ns()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(actions, null, 1)])
        _, status = os.waitpid(pid, 0)
        t1 = time.monotonic_ns()
        if status != 0:
            sys.exit(f"{argv[0]} failed")
        times[i].append((t1 - t0) / 1e6)
print(" ".join(f"{statistics.median(t):.1f}" for t in times))
PY
}

cat "${files[@]}" >/dev/null  # warm the cache
marks=$(mktemp)
demo=$(mktemp -d)
displayfile=$(mktemp)
# Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$marks" "$demo" "$displayfile"' EXIT
for ((i = 0; i < 100; i++)); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=:$(cat "$displayfile")
$bin/tools/kavendo-seed demo "$demo" >/dev/null
logon() {  # exec to the logon dialog on a shop, in ms; the steps go to $marks
  DISPLAY=$display QT_QPA_PLATFORM=xcb KAVENDO_STARTUP_PROBE=$(now) \
    $bin/app/kavendo --data "$1" 2>>"$2" | grep "exec to logon dialog" | awk '{print $5}'
}
read -r catMs openMs < <(interleaved "$runs" "$(printf '%q ' cat "${files[@]}")" \
  "$(printf '%q ' "$bin/tools/kavendo-open" "$shop")")
logonTimes=() demoTimes=()
for ((i = 0; i < runs; i++)); do
  logonTimes+=("$(logon "$shop" "$marks")")
  demoTimes+=("$(logon "$demo" /dev/null)")
done
logonMs=$(printf '%s\n' "${logonTimes[@]}" | median)
demoMs=$(printf '%s\n' "${demoTimes[@]}" | median)
echo "shop: $shop ($(du -sh "$shop" | cut -f1)), median of $runs cold processes each"
echo "cat of the files:         $catMs ms"
echo "kavendo-open (Opendata):  $openMs ms   x cat:  $(awk -v a="$openMs" -v b="$catMs" 'BEGIN {printf "%.2f", a / b}')"
echo "exec to logon dialog:     $logonMs ms   x open: $(awk -v a="$logonMs" -v b="$openMs" 'BEGIN {printf "%.2f", a / b}')"
echo "exec to logon, demo shop: $demoMs ms   (the interface's own start; the large shop adds $(awk -v a="$logonMs" -v b="$demoMs" 'BEGIN {printf "%.1f", a - b}') ms)"
echo "steps on the large shop (median ms from exec):"
python3 - "$marks" <<'PY'
import statistics, sys
steps = {}
for line in open(sys.argv[1]):
    parts = line.split(None, 2)
    if len(parts) == 3 and parts[1] == "ms":
        steps.setdefault(parts[2].strip(), []).append(float(parts[0]))
for step, times in steps.items():
    print(f"  {statistics.median(times):8.1f}  {step}")
PY
