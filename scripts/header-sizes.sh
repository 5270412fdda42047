#!/usr/bin/env bash
# Prints how many lines each public header preprocesses to (what every includer pays), largest
# first, and fails when a header that nearly every control will include is over its limit.
#   scripts/header-sizes.sh [folder...]    (default: every library folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cxx=${CXX:-g++}
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(platform core io graphics drawer app ui styles controls lists
                                    setupui presets editors)

lines() { echo "#include \"$1\"" | "$cxx" -std=c++20 -I"$root" -x c++ -E -P - | wc -l; }
export -f lines
export root cxx

existing=()
for f in "${folders[@]}"; do [ -d "$f" ] && existing+=("$f"); done
find "${existing[@]}" -name '*.h' | sort |
  xargs -P "$(nproc)" -I{} bash -c 'printf "%8d  %s\n" "$(lines {})" {}' | sort -rn

status=0
while read -r header limit; do
  n=$(lines "$header")
  if [ "$n" -gt "$limit" ]; then
    echo "over: $header preprocesses to $n lines (limit $limit)" >&2
    status=1
  fi
done <<'LIMITS'
core/YString.h 15000
core/YEvent.h 40000
drawer/YDrawer.h 40000
LIMITS
exit $status
