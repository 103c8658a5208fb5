#!/bin/sh
# Runs the accessibility check on a private X server and session bus; skipped (77) where Xvfb,
# a session bus or Debian's python3-pyatspi are missing.
probe=$1
check=$2
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v dbus-run-session >/dev/null 2>&1 || exit 77
[ -x /usr/libexec/at-spi-bus-launcher ] || exit 77
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || exit 77

# Xvfb picks a free display itself and writes its number once it accepts connections, so two
# servers started at once never race for one display.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT INT TERM
i=0
while [ ! -s "$displayfile" ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
n=$(cat "$displayfile")

export DISPLAY=:$n
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
# Qt's leak-free exit is not the subject here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dbus-run-session -- /usr/bin/python3 "$check" "$probe"
