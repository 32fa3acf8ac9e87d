#!/usr/bin/env bash
# The ready script into a quest level: tools/quest_level_script.sh writes it, and the screenshot
# runner, playing it from a fresh home, reaches the same frame of the level in play as the
# player that wrote it: the two pictures of it are the same, byte for byte.
#   quest_level_script_test.sh SOURCE_DIR BUILD_DIR LEVEL
set -euo pipefail
source_dir="$1" build="$2" level="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
# The script, and the player's own picture of the level at the frame the script's shot names.
"$source_dir/tools/quest_level_script.sh" "$level" "$work/into.script" "$build" "$work/played"
shot="quest-level-$level.png"
# Drawn one frame in 60 as the player's run is (the shot in full): the script's thousands of
# frames cost a second or two.
HOME="$work/home" "$build/tools/screenshot/screenshot" --script "$work/into.script" "$work/replayed" --sparse 60 \
  > "$work/replayed.log" 2>&1 || { tail -n 20 "$work/replayed.log"; exit 1; }
[ -f "$work/replayed/$shot" ] || { echo "the replay took no picture"; tail -n 20 "$work/replayed.log"; exit 1; }
if ! cmp "$work/played/$shot" "$work/replayed/$shot"; then
  echo "the replay did not reach the frame the player reached (pictures kept in $work.kept)"
  cp -r "$work" "$work.kept"
  exit 1
fi
echo "quest level $level reached: $(grep -c . "$work/into.script") script lines"
