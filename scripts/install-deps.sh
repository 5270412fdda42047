#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev libpng-dev libfreetype-dev libflac-dev libmpg123-dev
  libx11-dev libxext-dev libxtst-dev fonts-dejavu-core xvfb
  # the italic faces of the font tests
  fonts-dejavu-extra
  # tools no one here wrote, used by tests to cross-check our output
  bzip2 libxml2-utils desktop-file-utils pngcheck python3 sox
  # drive the program from outside under Xvfb (XTEST) and take pictures of its windows
  xdotool x11-apps
  # encodes the MPEG audio fixtures
  lame
  # compared with in the XML and FFT benchmarks only
  libxml2-dev libfftw3-dev
  # compared with in the parallel installation benchmark only
  lbzip2
  # monitors (XRandR) and TLS for https
  libxrandr-dev libssl-dev
  # a real window manager, monitor layouts and window properties for the X11 tests
  openbox x11-xserver-utils x11-utils
  # a real web server for the download tests
  lighttpd
)

# One query for all packages: those installed print their name; unknown ones print nothing.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null |
  awk '$1 == "ii" { print $2 }') || true
missing=()
for package in "${packages[@]}"; do
  case $'\n'"$installed"$'\n' in
    *$'\n'"$package"$'\n'*) ;;
    *) missing+=("$package") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
