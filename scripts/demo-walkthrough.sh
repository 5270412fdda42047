#!/usr/bin/env bash
# Walks the demo installer's wizard through from outside, as a person would, accepting every
# default: waits for the window by its title, and for each page takes its picture, clicks what
# the page needs (XTEST through xdotool) and waits until the window shows the next page.
#
#   scripts/demo-walkthrough.sh TITLE PICTURES-FOLDER INSTALLER-PID [SECONDS]
# DISPLAY names the X server. Exits non-zero when the window or a page has not come SECONDS
# (300) after the start, or the installer ends early; the installer itself is left to the caller.
# Every wait ends as soon as what it waits for is there: a slow machine only takes longer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
title=$1
pictures=$2
pid=$3
deadline=$((SECONDS + ${4:-300}))
mkdir -p "$pictures"
# The system's interpreter: a version manager's launcher first on the path costs seconds a start.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d "${TMPDIR:-/tmp}/ysetup-walk.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "demo-walkthrough: $*" >&2
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
early() { [ "$SECONDS" -lt "$deadline" ]; }

window=""
while early; do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  alive || fail "the installer ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled \"$title\" in time"

dump() { xwd -silent -id "$window" > "$work/now.xwd" 2>/dev/null && md5sum < "$work/now.xwd" | cut -c1-32; }

# Waits until the window's image differs from the last picture and holds still for a moment.
last=""
settle() {
  local now previous="" still=0
  while early; do
    alive || return 1
    now=$(dump || true)
    if [ -n "$now" ] && [ "$now" != "$last" ] && [ "$now" = "$previous" ]; then
      still=$((still + 1))
      [ "$still" -ge 2 ] && { last=$now; return 0; }
    else
      still=0
    fi
    previous=$now
    sleep 0.05
  done
  return 1
}

shot=0
picture() {
  shot=$((shot + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$pictures" "$shot" "$1")
  "$python" "$here/xwd2png.py" "$work/now.xwd" "$file" > /dev/null || fail "page $1 is blank"
  echo "  page $shot ($1): $file"
}
# Clicks, at places of the wizard's fixed layout: the button row along the bottom with Next in
# the middle third (the success page's one Exit button spans it all), the licence's agreement
# box at the left just above it. Keys would depend on where the focus went when Next was
# disabled, which differs with timing.
# The pointer rests a moment before the press, so that a hover change is not taken for the page
# that the press brings.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
}
next() { click $((WIDTH / 2)) $((HEIGHT - 22)); }

settle || fail "the first page did not show"
eval "$(xdotool getwindowgeometry --shell "$window")"
picture introduction
next
settle || fail "the licence page did not show"
picture licence
click 19 $((HEIGHT - 57))
settle || fail "the agreement box did not change"
next
settle || fail "the configuration page did not show"
picture configuration
next
settle || fail "the components page did not show"
picture components
next
settle || fail "the directories page did not show"
picture directories
next
# Processing runs by itself and ends on the success page: the window holds still there.
settle || fail "the installation did not start"
still=0
previous=$last
while early; do
  alive || fail "the installer ended during the installation"
  now=$(dump || true)
  if [ "$now" = "$previous" ]; then still=$((still + 1)); else still=0; fi
  previous=$now
  [ "$still" -ge 10 ] && break
  sleep 0.1
done
[ "$still" -ge 10 ] || fail "the installation did not come to an end"
picture success
next
while early; do
  alive || exit 0
  sleep 0.1
done
fail "the installer did not end after its last page"
