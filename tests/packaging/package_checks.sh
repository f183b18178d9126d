#!/usr/bin/env bash
# Checks of what is installed and packaged, one per CTest test:
#   package_checks.sh CHECK BUILD_DIR SOURCE_DIR WORK_DIR
# A check whose tool is missing says so and exits 77 (skipped).
set -euo pipefail
check=$1 build=$2 source=$3 work=$4
deb=$(ls "$build"/arblex_*_amd64.deb 2>/dev/null | head -1 || true)

need() {
  command -v "$1" >/dev/null || { echo "SKIPPED: no $1 (Debian package $2; make deps-test installs it)"; exit 77; }
}
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"

case "$check" in
  build-deb)
    need dpkg-shlibdeps dpkg-dev
    [ -f "${ARBLEX_WEB_DIR:-$source/build-web}/arblex.js" ] ||
      { echo "SKIPPED: the page is not built (make web; make deb builds it), and the package needs it"; exit 77; }
    rm -f "$build"/arblex_*_amd64.deb
    (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
    ls "$build"/arblex_*_amd64.deb
    ;;
  contents)
    [ -n "$deb" ] || fail "no package in $build"
    dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/listed"
    expected=(/usr/bin/arblex /usr/bin/arblex-door /usr/bin/arblex-content /usr/bin/arblex-render /usr/bin/arblex-modc
              /usr/bin/arblex-kit
              /usr/lib/systemd/system/arblex-telnet.socket /usr/lib/systemd/system/arblex-telnet@.service
              /usr/lib/systemd/system/arblex-door.service
              /usr/share/arblex/arblex.mus /usr/share/applications/arblex.desktop
              /usr/share/metainfo/org.arblex.arblex.metainfo.xml
              /usr/share/doc/arblex/copyright /usr/share/doc/arblex/changelog.gz
              /usr/share/doc/arblex/README.md)
    for page in arblex arblex-door arblex-content arblex-render arblex-modc arblex-kit; do
      expected+=("/usr/share/man/man1/$page.1.gz")
    done
    for size in 16 32 48 64 128 256; do
      expected+=("/usr/share/icons/hicolor/${size}x$size/apps/arblex.png")
    done
    for f in index.html arblex-page.js arblex-hands.js arblex-text.js arblex.js LICENSES.txt; do expected+=("/usr/share/arblex/web/$f"); done
    for f in "${expected[@]}"; do grep -qx "$f" "$work/listed" || fail "$f is not in the package"; done
    # Nothing of the build's own: no tests, benchmarks, libraries or headers
    # (the systemd units are the one folder under lib/).
    if grep -E '/(include|lib)/|test|bench|\.a$' "$work/listed" | grep -vE '^/usr/lib/(systemd/(system/(arblex[^/]*)?)?)?$'; then
      fail "unexpected files"
    fi
    dpkg-deb --field "$deb" Depends | tee "$work/depends"
    grep -q 'libsdl2-2.0-0' "$work/depends" || fail "no SDL2 in Depends"
    if grep -q 'fonts-pc' "$work/depends"; then fail "the font is a build dependency only"; fi
    ;;
  lintian)
    need lintian lintian
    [ -n "$deb" ] || fail "no package in $build"
    status=0
    lintian --fail-on error "$deb" >"$work/tags" 2>&1 || status=$?
    grep -v 'root privileges' "$work/tags" || true
    [ "$status" -eq 0 ] || fail "lintian reports errors"
    ;;
  unpacked)
    [ -n "$deb" ] || fail "no package in $build"
    dpkg -x "$deb" "$work/root"
    for program in arblex arblex-door arblex-content arblex-render arblex-modc; do
      out=$("$work/root/usr/bin/$program" --version) || fail "$program --version failed"
      echo "$out"
      [[ "$out" =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version printed '$out'"
      "$work/root/usr/bin/$program" --help >"$work/help" || fail "$program --help failed"
      grep -q "^usage: $program" "$work/help" || fail "$program --help printed no usage"
    done
    # The packaged kit, in a fresh root, builds a whole issue: the page is in the package.
    (cd "$work" && "$work/root/usr/bin/arblex-kit" new issue >/dev/null &&
       "$work/root/usr/bin/arblex-kit" build issue -o out) || fail "the packaged arblex-kit cannot build"
    for f in arblex web/index.html web/arblex.js web/arblex-page.js web/arblex-hands.js web/arblex-text.js web/issue-pack.js \
             web/LICENSES.txt pictures/00.png pictures/exit.png music.wav README.txt; do
      [ -f "$work/out/$f" ] || fail "the packaged kit's OUT has no $f"
    done
    # The font's notice goes wherever the glyphs are shown.
    for program in arblex arblex-content; do
      "$work/root/usr/bin/$program" --help | grep -q "Copyright 2015-2016 VileR" || fail "$program --help: no font notice"
    done
    ;;
  desktop)
    need desktop-file-validate desktop-file-utils
    desktop-file-validate "$source/packaging/arblex.desktop"
    grep -qx 'Exec=arblex --window' "$source/packaging/arblex.desktop" || fail "Exec"
    ;;
  metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --pedantic "$build/packaging/org.arblex.arblex.metainfo.xml"
    ;;
  man)
    need man man-db
    [ -d "$build/packaging/man" ] || { echo "SKIPPED: no man pages built (scdoc missing at configure time)"; exit 77; }
    for page in "$build"/packaging/man/*.1; do
      MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings"
      [ ! -s "$work/warnings" ] || { cat "$work/warnings"; fail "$(basename "$page") renders with warnings"; }
      for section in NAME SYNOPSIS OPTIONS "EXIT STATUS"; do
        grep -q "^$section" "$work/page" || fail "$(basename "$page") has no $section"
      done
      echo "$(basename "$page"): $(wc -l <"$work/page") lines, no warnings"
    done
    ;;
  install)
    # make install and make uninstall with spaces in PREFIX and DESTDIR: every
    # file and every folder the install made goes again, a folder that was
    # there before stays, and a file the user changed is kept and named.
    tree=$source/tools/install-tree.sh
    prefix="$work/with space/prefix"
    mkdir -p "$prefix/share/man"
    touch "$prefix/share/man/not ours"
    "$tree" install "$build" "$prefix" "$work/record" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
    [ -x "$prefix/bin/arblex" ] || fail "no $prefix/bin/arblex"
    "$prefix/bin/arblex" --version >/dev/null || fail "the installed arblex does not run"
    echo "my own entry" >>"$prefix/share/applications/arblex.desktop"
    "$tree" uninstall "$work/record" >"$work/uninstall.log" 2>"$work/uninstall.err" || fail "uninstall"
    cat "$work/uninstall.err"
    grep -qx "kept $prefix/share/applications/arblex.desktop: it changed since make install" "$work/uninstall.err" ||
      fail "the changed desktop entry is not named"
    grep -q "my own entry" "$prefix/share/applications/arblex.desktop" || fail "the changed desktop entry is gone"
    left=$(cd "$work/with space" && find . | sort | tr '\n' ' ')
    expected=". ./prefix ./prefix/share ./prefix/share/applications ./prefix/share/applications/arblex.desktop ./prefix/share/man ./prefix/share/man/not ours "
    [ "$left" = "$expected" ] || fail "left after uninstall: $left"
    [ ! -e "$work/record/installed-files.txt" ] || fail "the record stays after uninstall"

    dest="$work/dest dir"
    DESTDIR=$dest "$tree" install "$build" "/usr/with space" "$work/record" >"$work/install.log" ||
      { cat "$work/install.log"; fail "install with DESTDIR"; }
    [ -x "$dest/usr/with space/bin/arblex" ] || fail "no $dest/usr/with space/bin/arblex"
    DESTDIR=$dest "$tree" uninstall "$work/record" >"$work/uninstall.log" || fail "uninstall with DESTDIR"
    [ -z "$(ls -A "$dest")" ] || fail "left in DESTDIR: $(cd "$dest" && find . | tr '\n' ' ')"

    if "$tree" uninstall "$work/record" 2>"$work/again.err"; then fail "a second uninstall succeeded"; fi
    grep -q "nothing installed" "$work/again.err" || fail "a second uninstall says: $(cat "$work/again.err")"
    echo "install and uninstall: nothing left but what was there and what was changed"
    ;;
  *) fail "unknown check $check" ;;
esac
