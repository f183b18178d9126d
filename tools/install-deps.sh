#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, skipping those already
# present; uses sudo when not root.
#   tools/install-deps.sh run    build and run the programs (make run, make install)
#   tools/install-deps.sh test   also the tests, benchmarks, fuzzing and the package checks
#   tools/install-deps.sh page   what runs, and emscripten for the page that
#                                make install and make deb always build
#   tools/install-deps.sh web    also the page (WebAssembly) and its browser tests
# Each list adds to the one before it; every package is named once.
set -euo pipefail

# The compiler and CMake; SDL2 for the window and the sound; ncurses' terminfo
# for the terminal; libpng and zlib for pictures and the console font reader;
# the VGA font (fonts-pc) and FreeType to draw it into a table at build time;
# libtelnet parses the door's telnet callers; libsixel draws the picture in
# sixel terminals.
run=(build-essential cmake pkg-config libsdl2-dev libncurses-dev libpng-dev zlib1g-dev
     fonts-pc libfreetype-dev libtelnet-dev libsixel-dev)
# GoogleTest and Google Benchmark; libvterm plays the terminal in the pty tests;
# clang with its runtime for the fuzz build; clang-format for the style check;
# OpenSSL's digests and xmp for the music goldens; console-data for the font
# fallback's test; scdoc writes the man pages; dpkg-dev, lintian,
# desktop-file-utils, appstream and man-db build and check the Debian package,
# the desktop entry, the metainfo and the man pages; numpy does the spectra of
# bench/music_stems.py, which measures the song from its stems; telnet and
# OpenSSH's client and server call the door as callers do; xterm under Xvfb,
# with ImageMagick's import, is the real sixel terminal of the picture test,
# which xdotool types into; xprop (x11-utils) reads the window's title there.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang
      libclang-rt-14-dev clang-format-14 libssl-dev xmp console-data scdoc dpkg-dev
      lintian desktop-file-utils appstream man-db python3-numpy inetutils-telnet
      openssh-client openssh-server xterm xvfb imagemagick xdotool x11-utils)
# Debian's emscripten builds the page; Chromium, driven from node by the
# locked puppeteer-core, runs its tests; python3 serves it (make serve).
web=(emscripten chromium nodejs npm python3)

purpose=${1:-web}
case "$purpose" in
  run) packages=("${run[@]}") ;;
  page) packages=("${run[@]}" emscripten) ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  web) packages=("${run[@]}" "${test[@]}" "${web[@]}") ;;
  *) echo "usage: $0 run|page|test|web" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  # npm comes with some builds of nodejs; either way the command is what counts.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Reading needs none of the packages' recommendations (about 90 MB of them).
options=()
[ "$purpose" = run ] && options+=(--no-install-recommends)
echo "install-deps ($purpose): installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >&2
