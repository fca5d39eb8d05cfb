#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing, through sudo when not root.  Usage: setup.sh [extra...]
# The end-to-end run adds chromium (`setup.sh chromium`, from make test): the
# figures' test renders the SVGs in it, and skips when it is missing.
set -eu
packages=(g++ cmake ninja-build make pkg-config libncurses-dev libgtest-dev
          ncurses-bin ncurses-base python3 python3-pytest python3-pexpect python3-pyte
          clang libclang-rt-14-dev
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-astropy python3-pandas
          meson python3-mesonpy python3-pip python3-venv
          xvfb xterm kitty libgl1-mesa-dri imagemagick xdotool fonts-dejavu-core
          libxml2-utils jq groff-base bsdextrautils tmux libeigen3-dev
          librsvg2-bin
          "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
