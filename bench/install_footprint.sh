#!/usr/bin/env bash
# shellcheck disable=SC2154 # run, test and web are assigned by the eval below
# install_footprint.sh [CHROOT]: what tools/install-deps.sh's lists install on
# a minimal Debian 12 with make and git: apt-get's own count, download and disk
# figures, for the run list (as make run installs it, without recommends) and
# for everything make test needs. Makes the chroot with debootstrap when it is
# not there yet. Needs root and Debian's archive, so make bench does not run it.
set -euo pipefail
root=${1:-/tmp/arblex-install-footprint}
here=$(dirname "$0")
[ "$(id -u)" -eq 0 ] || { echo "install footprint: needs root (debootstrap, chroot)" >&2; exit 1; }
[ -x "$root/usr/bin/apt-get" ] ||
  debootstrap --variant=minbase --include=make,git bookworm "$root" http://deb.debian.org/debian >/dev/null
# The lists themselves (run, test, web), read from the script that installs them.
eval "$(sed -n '/^run=(/,/^web=(.*)$/p' "$here/../tools/install-deps.sh")"
chroot "$root" apt-get update -qq
summary() {
  chroot "$root" apt-get install --assume-no "$@" 2>/dev/null |
    sed -n 's/.* \([0-9]*\) newly installed.*/\1 packages/p; s/^Need to get \(.*\) of archives./\1 to download/p;
            s/^After this operation, \(.*\) of additional disk space.*/\1 on disk/p' | paste -sd ',' | sed 's/,/, /g'
}
echo "install footprint (Debian 12 minbase with make and git):"
echo "  run list: $(summary --no-install-recommends "${run[@]}")"
echo "  everything make test needs: $(summary "${run[@]}" "${test[@]}" "${web[@]}")"
