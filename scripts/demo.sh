#!/usr/bin/env bash
# The demo: builds the demo product's installer (examples/demo) and runs it for real in a
# sandbox, a temporary folder standing for the machine (root/) and the user's home (home/).
# With a display that answers, you click through the wizard yourself. Without one, an Xvfb
# server of its own is started and the wizard is walked through from outside, accepting every
# default, with a picture of each page.
#
#   scripts/demo.sh [--keep] [--walkthrough]
#     --keep         keep the sandbox (it is removed at the end otherwise)
#     --walkthrough  walk through from outside on your display too
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep=0
walk=0
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --walkthrough) walk=1 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"

build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target ysetup ypack

# The installer: payload, its digest, and the program with the payload behind it.
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/pictures"
ypack="$build/tools/ypack/ypack"
"$ypack" build --definition "$root/examples/demo/install.xml" --source "$root/examples/demo/files" \
  --out "$demo/setup.dat"
"$ypack" md5 "$demo/setup.dat"
installer="$demo/quillmere-setup"
# The program goes out without its debugging information, a tenth of its size.
objcopy --strip-debug "$build/app/main/ysetup" "$demo/ysetup"
"$ypack" sfx --stub "$demo/ysetup" --payload "$demo/setup.dat" --out "$installer"

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/ysetup-demo.XXXXXX")
mkdir -p "$sandbox/root" "$sandbox/home"
xvfb_pid=""
installer_pid=""
walk_pid=""
finish() {
  # Only what this script started, by its process id.
  [ -n "$walk_pid" ] && kill "$walk_pid" 2>/dev/null || true
  [ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "$keep" = 0 ]; then rm -rf "$sandbox"; fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

display_answers() {
  [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry > /dev/null 2>&1
}

if ! display_answers; then
  # Xvfb picks a free display itself and reports its number on the descriptor.
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9> "$sandbox/display" \
    > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    grep -q . "$sandbox/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  number=$(tr -dc '0-9' < "$sandbox/display")
  if [ -z "$number" ]; then
    echo "demo.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$number"
  for _ in $(seq 200); do
    [ -S "/tmp/.X11-unix/X$number" ] && break
    sleep 0.05
  done
  walk=1
  echo "No display answered: started Xvfb on $DISPLAY; walking through the wizard from outside."
fi

# The installer sees the sandbox as the machine and the home folder.
run_env=(env -u XDG_DATA_HOME -u XDG_DESKTOP_DIR -u XDG_DOCUMENTS_DIR -u Y_WINDOW_BACKEND
         "Y_SYSTEM_ROOT=$sandbox/root" "HOME=$sandbox/home")
status=0
if [ "$walk" = 1 ]; then
  "${run_env[@]}" "$installer" &
  installer_pid=$!
  # In the background: a signal to this script is handled at once, not after the walkthrough.
  # The pictures go beside the installer, outside the sandbox that is removed at the end.
  "$root/scripts/demo-walkthrough.sh" "Quillmere Notes installer" "$demo/pictures" \
    "$installer_pid" &
  walk_pid=$!
  wait "$walk_pid" || status=$?
  walk_pid=""
  wait "$installer_pid" || status=$?
  installer_pid=""
else
  echo "Click through the wizard in the window that opens."
  "${run_env[@]}" "$installer" || status=$?
fi
if [ "$status" != 0 ]; then
  echo "demo.sh: the installer ended with status $status" >&2
  exit "$status"
fi

main="$sandbox/root/opt/Quillmere Notes"
echo
if [ "$keep" = 1 ]; then
  echo "Quillmere Notes was installed into the sandbox $sandbox:"
else
  echo "Quillmere Notes was installed into the sandbox $sandbox (removed at the end):"
fi
echo "  the product:        $main"
find "$main" "$sandbox/root/var/lib/Quillmere Notes" -type f 2>/dev/null | sed "s|^|                      |"
echo "  its menu entries:   $sandbox/root/usr/share/applications/Quillmere Notes"
find "$sandbox/root/usr/share/applications" -type f 2>/dev/null | sed "s|^|                      |"
echo "  the registry entry: $sandbox/root/var/lib/ysetup/registry (uninstall entry \"QuillmereNotes\")"
find "$sandbox/root/var/lib/ysetup/registry" -type f -path '*QuillmereNotes*' 2>/dev/null \
  | sed "s|^|                      |"
if ls "$demo"/pictures/*.png > /dev/null 2>&1; then
  echo "  pictures of the pages: $demo/pictures"
fi
echo
if [ "$keep" = 1 ]; then
  echo "The sandbox stays. The installed copy uninstalls the product (with a display):"
  echo "  Y_SYSTEM_ROOT='$sandbox/root' HOME='$sandbox/home' '$main/setup.exe'"
else
  echo "The sandbox is removed now; the installer stays in $demo."
  echo "Run scripts/demo.sh --keep to keep the sandbox and try the uninstaller."
fi
