#!/usr/bin/env bash
# One line after a test pass: how many cases ran on the shared real modules,
# or why none did, so a skipped comparison never hides behind "100% passed".
#   tools/shared-mods-summary.sh PRESET FOLDER
set -u
preset=$1 folder=$2
build=build
[ "$preset" = plain ] || build=build-$preset
listed=$(ctest --preset "$preset" -N -R '^Mods/' 2>/dev/null | grep -c 'Test *#')
skipped=$(grep -c '^[0-9]*:Mods/' "$build/Testing/Temporary/LastTestsDisabled.log" 2>/dev/null)
ran=$((listed - ${skipped:-0}))
modules=$(find "$folder" -maxdepth 1 -iname '*.mod' 2>/dev/null | wc -l)
if [ "$ran" -gt 0 ]; then
  echo "$preset: $ran shared-module cases ran on the $modules modules in $folder"
elif [ "$modules" -eq 0 ]; then
  echo "$preset: no shared-module case ran: no modules in $folder (set ARBLEX_SHARED_MODS=FOLDER)"
else
  echo "$preset: no shared-module case ran, though $folder has $modules modules"
fi
