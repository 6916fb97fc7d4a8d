#!/usr/bin/env bash
# Installs the Debian packages that Vantrel needs, and only those that are missing:
#   install-deps.sh              building and running the program (run-wizard.sh);
#   install-deps.sh --tests      also building and running the tests (run-tests.sh);
#   install-deps.sh --pictures   also what scripts/take-pictures.sh needs;
#   install-deps.sh --bench      the tests' packages and what bench/run-benchmarks.sh needs.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libssl-dev
  qt6-base-dev
  # The pages ask for Arial: fontconfig maps it to Liberation Sans, which has its metrics.
  fonts-dejavu-core fonts-liberation
)
# A private X server, a window manager, real input and window titles.
x_server=(xvfb xauth openbox xdotool x11-utils)
tests=(libgtest-dev libgmock-dev clang-tidy openssl util-linux "${x_server[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${tests[@]}") ;;
  --pictures) packages+=("${x_server[@]}" imagemagick) ;;
  # The copy table reads the selections with xclip; peak memory comes from /usr/bin/time.
  --bench) packages+=("${tests[@]}" xclip time) ;;
  *) echo "usage: $0 [--tests | --pictures | --bench]" >&2; exit 2 ;;
esac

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
