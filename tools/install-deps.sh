#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# skipping those already present. Uses sudo when not root.
set -euo pipefail
packages=(build-essential cmake pkg-config clang libclang-rt-14-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev libvterm-dev libsdl2-dev clang-format-14
          libssl-dev xmp
          libfreetype-dev fonts-pc libpng-dev zlib1g-dev console-data
          emscripten chromium nodejs python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs and is a package of its own in Debian.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
