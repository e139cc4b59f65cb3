#!/usr/bin/env bash
# Installs the system packages the build needs, when any are missing.
# As root it installs them with apt-get; otherwise it prints the command and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n libgl-dev fonts-dejavu-core
  libx11-dev xvfb xauth
  libcgal-dev libgmp-dev libmpfr-dev
  poppler-utils libglpk-dev
  pybind11-dev python3-dev python3-numpy python3-matplotlib python3-pytest python3-distributed
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing system packages. Run as root:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends "${missing[@]}"
