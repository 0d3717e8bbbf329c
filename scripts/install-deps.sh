#!/usr/bin/env bash
# Installs what building and testing need beyond the C++ toolchain, from Debian's
# packages, and only what is missing. Pass extra package names to add them, or
# `--only PKG...` to install just those (the program alone needs cmake, ninja-build, g++
# and the analysis mode's header-only libraries, libcli11-dev and nlohmann-json3-dev; HDF5
# captures are read with libhdf5-dev where it is installed).
set -euo pipefail

if [ "${1:-}" = "--only" ]; then
  shift
  packages=("$@")
else
  packages=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev clang libclang-rt-14-dev
    googletest libgtest-dev libhdf5-dev libfast-float-dev "$@")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
