#!/usr/bin/env bash
# make install and make uninstall (DESTDIR from the environment, as cmake takes it):
#   install-tree.sh install BUILD_DIR PREFIX [RECORD_DIR]
#   install-tree.sh uninstall RECORD_DIR
# install records, in RECORD_DIR (BUILD_DIR unless given), each file it wrote
# with its checksum and each folder it had to make; uninstall removes those
# files unless they changed since (an edited desktop entry is the user's now:
# it is kept and named), then the folders it made, deepest first, where they
# are empty. Paths may hold spaces.
set -euo pipefail
action=$1 build=$2
record=${4:-$build}
files="$record/installed-files.txt" folders="$record/installed-folders.txt"
destdir=${DESTDIR:-}

case "$action" in
  install)
    prefix=$3
    # A dry run into a folder of our own says what the real one will write and
    # which folders it will make.
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
    made=()
    while IFS= read -r -d '' dir; do
      dir=${dir#"$stage"}
      [ -n "$dir" ] && [ ! -d "$destdir$dir" ] && made+=("$dir")
    done < <(find "$stage" -type d -print0)
    cmake --install "$build" --prefix "$prefix"
    mkdir -p "$record"
    # Folders made by an earlier install and not yet removed stay recorded.
    { [ -f "$folders" ] && cat "$folders"; [ ${#made[@]} -eq 0 ] || printf '%s\n' "${made[@]}"; } |
      sort -u >"$folders.new"
    mv "$folders.new" "$folders"
    : >"$files.new"
    while IFS= read -r -d '' f; do
      printf '%s  %s\n' "$(sha256sum <"$f" | cut -d' ' -f1)" "${f#"$stage"}" >>"$files.new"
    done < <(find "$stage" ! -type d -print0 | sort -z)
    mv "$files.new" "$files"
    ;;
  uninstall)
    [ -f "$files" ] || { echo "nothing installed from $record/" >&2; exit 1; }
    while IFS= read -r line || [ -n "$line" ]; do
      sum=${line%%  *} f=${line#*  }
      [ -e "$destdir$f" ] || [ -L "$destdir$f" ] || continue
      if [ -f "$destdir$f" ] && [ "$(sha256sum <"$destdir$f" | cut -d' ' -f1)" = "$sum" ]; then
        rm -fv "$destdir$f"
      else
        echo "kept $destdir$f: it changed since make install" >&2
      fi
    done <"$files"
    if [ -f "$folders" ]; then
      sort -r "$folders" | while IFS= read -r dir; do
        if rmdir "$destdir$dir" 2>/dev/null; then echo "removed folder $destdir$dir"; fi
      done
    fi
    rm -f "$files" "$folders"
    ;;
  *) echo "usage: install-tree.sh install BUILD_DIR PREFIX [RECORD_DIR] | uninstall RECORD_DIR" >&2; exit 2 ;;
esac
