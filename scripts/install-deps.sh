#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantrel need,
# and only those that are missing. With --pictures also what scripts/take-pictures.sh needs.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libssl-dev openssl
  qt6-base-dev
  libgtest-dev libgmock-dev
  clang-tidy
  # The pages ask for Arial: fontconfig maps it to Liberation Sans, which has its metrics.
  fonts-dejavu-core fonts-liberation
  util-linux
  # The desktop tests: a private X server, a window manager, real input and window titles.
  xvfb xauth openbox xdotool x11-utils
)
if [ "${1:-}" = "--pictures" ]; then
  packages+=(imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
