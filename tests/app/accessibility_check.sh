#!/bin/sh
# Runs the accessibility check on a private X server and session bus; skipped (77) where Xvfb,
# a session bus or Debian's python3-pyatspi are missing.
probe=$1
check=$2
command -v Xvfb >/dev/null 2>&1 || exit 77
command -v dbus-run-session >/dev/null 2>&1 || exit 77
[ -x /usr/libexec/at-spi-bus-launcher ] || exit 77
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || exit 77

n=90
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT INT TERM
i=0
while [ ! -e /tmp/.X11-unix/X$n ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done

export DISPLAY=:$n
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
# Qt's leak-free exit is not the subject here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dbus-run-session -- /usr/bin/python3 "$check" "$probe"
