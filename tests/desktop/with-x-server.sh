#!/usr/bin/env bash
# Runs a command on a private X server: starts Xvfb on a free display (and, with --wm,
# the openbox window manager), exports DISPLAY, runs the command and stops what it
# started. Usage: with-x-server.sh [--wm] [--screen WxHxD] -- command [args...]
set -euo pipefail

with_wm=0
screen="1280x1024x24"
while (($#)); do
  case "$1" in
    --wm) with_wm=1; shift ;;
    --screen) screen="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: $0 [--wm] [--screen WxHxD] -- command [args...]" >&2; exit 2; }

workdir="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the given descriptor.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-

deadline=$((SECONDS + 30))
until [ -s "$workdir/display" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null || ((SECONDS > deadline)); then
    echo "Xvfb did not start:" >&2; cat "$workdir/xvfb.log" >&2; exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$workdir/display")"

if ((with_wm)); then
  openbox --sm-disable >"$workdir/wm.log" 2>&1 &
  wm_pid=$!
  # openbox announces itself on the root window once it manages the screen.
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$wm_pid" 2>/dev/null || ((SECONDS > deadline)); then
      echo "openbox did not start:" >&2; cat "$workdir/wm.log" >&2; exit 1
    fi
    sleep 0.05
  done
fi

unset QT_QPA_PLATFORM
# No session bus belongs to the private display: without this, libdbus would try to start one
# for it (X11 autolaunch) and leave the attempt's memory behind.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
"$@"
