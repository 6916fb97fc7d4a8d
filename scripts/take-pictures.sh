#!/usr/bin/env bash
# Retakes the README's pictures (docs/*.png) from the real program: builds Vantrel, starts it
# in an empty folder on a private X server with the openbox window manager and the installed
# fonts, walks it through the five pages with xdotool (real pointer clicks and typed keys) and
# takes each picture of the window with ImageMagick's import.
# Usage: scripts/take-pictures.sh [output folder, default docs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${VANTREL_PICTURES_ON_X:-}" ]; then
  "$here/scripts/install-deps.sh" --pictures
  "$here/scripts/configure.sh" --program build
  cmake --build "$here/build" -j "$(nproc)" --target Vantrel
  out="$(realpath -m "${1:-$here/docs}")"
  mkdir -p "$out"
  VANTREL_PICTURES_ON_X=1 exec "$here/tests/desktop/with-x-server.sh" --wm -- "$0" "$out"
fi

out="$1"
workdir="$(mktemp -d)"
wizard_pid=""
cleanup() {
  [ -n "$wizard_pid" ] && kill "$wizard_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# The id of the window whose title is exactly $1, once it is mapped (30 s at most).
window_named() {
  local deadline=$((SECONDS + 30)) id
  until id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)" && [ -n "$id" ]; do
    ((SECONDS < deadline)) || { echo "no window \"$1\"" >&2; exit 1; }
    sleep 0.1
  done
  echo "$id"
}

# Waits until the window with id $1 is no longer mapped, then gives $2 the focus again.
back_to() {
  local deadline=$((SECONDS + 30))
  while xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; do
    ((SECONDS < deadline)) || { echo "window $1 stayed" >&2; exit 1; }
    sleep 0.1
  done
  xdotool windowactivate --sync "$2"
}

# Waits until the window's picture stops changing (drawing done), 10 s at most.
settle() {
  local deadline=$((SECONDS + 10)) before="" now
  while ((SECONDS < deadline)); do
    now="$(import -window "$1" png:- 2>/dev/null | md5sum)"
    [ "$now" = "$before" ] && return 0
    before="$now"
    sleep 0.2
  done
}

# A left click at x y of the window's inside, then the pointer moves off the window so that
# no hover effect or hint shows in the pictures.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  xdotool mousemove 5 5
}

# Clicks into a field at x y of the window and types the text.
type_into() {
  click "$1" "$2" "$3"
  xdotool type --delay 15 "$4"
}

picture() {
  settle "$1"
  import -window "$1" "$out/$2.png"
  echo "took $out/$2.png"
}

cd "$workdir"
"$here/build/wizard/Vantrel" >"$workdir/wizard.log" 2>&1 &
wizard_pid=$!
frame="$(window_named "Orvanta Developer Certificate Request Wizard Version v2.1")"
xdotool windowactivate --sync "$frame"

# Places in the frame (660 by 470): each page lies at (10, 10); the points below are the
# middles of the controls of the pages' control tables, in frame pixels.
next=(522 440)

# Step 1: the output file.
type_into "$frame" 480 266 "myrequest"
picture "$frame" step1
click "$frame" "${next[@]}"

# Step 2: no ACS Publisher ID, a new key under a password typed twice.
click "$frame" 400 265                           # "No"
type_into "$frame" 458 365 "mykey"                # private key file
type_into "$frame" 382 388 "Picture-Pass-1"       # its password
type_into "$frame" 588 388 "Picture-Pass-1"       # the password again
picture "$frame" step2
click "$frame" "${next[@]}"

# Step 3: the personal details.
click "$frame" 445 154                           # the country list
xdotool type --delay 15 "GERMANY"
xdotool key Return
type_into "$frame" 445 186 "Berlin"               # city
type_into "$frame" 445 218 "Berlin"               # state
type_into "$frame" 445 250 "Example Apps GmbH"    # company
type_into "$frame" 445 282 "Mobile"               # division
type_into "$frame" 445 314 "Example Apps"         # common name
picture "$frame" step3
click "$frame" "${next[@]}"

# Step 4: one IMEI through the IMEI editor, then the capabilities offered.
click "$frame" 608 149                           # "..."
editor="$(window_named "IMEI Editor")"
type_into "$editor" 162 24 "353209081234567"      # the IMEI
click "$editor" 396 24                            # Add
picture "$editor" imei-editor
click "$editor" 308 341                           # OK
back_to "$editor" "$frame"
click "$frame" 398 243                            # Add the highlighted capabilities
picture "$frame" step4
click "$frame" "${next[@]}"

# Step 5: the summary; Finish with the request shown, the success message answered.
picture "$frame" step5
click "$frame" 174 374                            # "View Certificate Request File"
click "$frame" "${next[@]}"                        # Finish
success="$(window_named "Success!")"
xdotool windowactivate --sync "$success" key Return
back_to "$success" "$frame"
picture "$frame" step5-finished
