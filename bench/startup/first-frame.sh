#!/usr/bin/env bash
# Start-up time of the demo installer: milliseconds from exec to the wizard's first presented
# frame under an Xvfb server of the script's own, next to xmessage started the same way in the
# same run (turn about), as the median of the runs. Not part of the test command.
#
#   bench/startup/first-frame.sh [BUILD-FOLDER] [RUNS]   (defaults: build, 10)
# The build folder must be configured; ysetup and ypack are built in it when out of date.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}

cmake --build "$build" --target ysetup ypack > /dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/ysetup-first-frame.XXXXXX")
xvfb_pid=""
finish() {
  # Only what this script started, by its process id.
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# The installer as a person downloads it: the stripped program with the demo's payload behind it.
ypack="$build/tools/ypack/ypack"
"$ypack" build --definition "$root/examples/demo/install.xml" --source "$root/examples/demo/files" \
  --out "$work/setup.dat" > /dev/null
strip -o "$work/ysetup" "$build/app/main/ysetup"
"$ypack" sfx --stub "$work/ysetup" --payload "$work/setup.dat" --out "$work/quillmere-setup" > /dev/null
chmod 755 "$work/quillmere-setup"
c++ -O2 -o "$work/probe" "$root/bench/startup/first_frame_probe.cpp" -lX11

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9> "$work/display" \
  > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.05
done
number=$(tr -dc '0-9' < "$work/display")
[ -n "$number" ] || { echo "first-frame.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
for _ in $(seq 200); do
  [ -S "/tmp/.X11-unix/X$number" ] && break
  sleep 0.05
done

mkdir -p "$work/root" "$work/home"
installer=(env -u Y_WINDOW_BACKEND "Y_SYSTEM_ROOT=$work/root" "HOME=$work/home"
           "$work/quillmere-setup")
reference=(env LC_ALL=C xmessage -center "The installer is ready.")
: > "$work/installer.ms"
: > "$work/xmessage.ms"
for _ in $(seq "$runs"); do
  "$work/probe" 30 "${installer[@]}" >> "$work/installer.ms"
  "$work/probe" 30 "${reference[@]}" >> "$work/xmessage.ms"
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-12s %10s %10s %10s   (%s runs, ms from exec to the first presented frame)\n' \
  program median min max "$runs"
for name in installer xmessage; do
  printf '%-12s %10s %10s %10s\n' "$name" "$(median "$work/$name.ms")" \
    "$(sort -n "$work/$name.ms" | head -n 1)" "$(sort -n "$work/$name.ms" | tail -n 1)"
done
printf 'stripped ysetup: %s bytes\n' "$(stat -c %s "$work/ysetup")"
