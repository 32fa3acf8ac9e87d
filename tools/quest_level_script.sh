#!/usr/bin/env bash
# Writes an input script that plays the game from a new profile into quest level N: the name
# entry, the tutorial, every level before it won, up to the first frames of level N in play. The
# play-through's player plays it once (some seconds a level) and notes its input; the screenshot
# runner replays the script to the same frame, since the seed and the clock are the same.
#   tools/quest_level_script.sh N FILE [BUILD [SHOTS]]
# BUILD is the build folder (default build); SHOTS, a folder for the player's own picture of the
# level in play (quest-level-N.png), as the replay's shot should show it.
# then, from a fresh home:
#   HOME=$(mktemp -d) build/tools/screenshot/screenshot --script FILE OUT_DIR
# plays it and leaves OUT_DIR/quest-level-N.png, the level in play; edit the script's last lines
# (its shot and its stop) to go on from there by hand.
set -euo pipefail
if (($# < 2)) || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 N FILE [BUILD [SHOTS]]" >&2
  exit 2
fi
build="${3:-$(dirname "$0")/../build}"
if [ ! -x "$build/tests/playthrough" ]; then
  echo "$0: no play-through in $build (build it: cmake --build $build --target playthrough)" >&2
  exit 1
fi
# The play-through's own log goes to a file: it is long, and only its verdict matters here.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
shots=()
[ -z "${4:-}" ] || shots=(--shots "$(realpath -m "$4")")
if ! "$build/tests/playthrough" --script-into "$1" "$2" "${shots[@]}" > "$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "$0: the play-through did not reach quest level $1" >&2
  exit 1
fi
# The play-through notes the frame at which each quest level opened and the file it plays: the
# script's shot comes some seconds later, after the player's first moves, and a shot of the level
# as it opens belongs a little after that frame.
opened="$(sed -nE "s/^\[playthrough\] quest level $1 \(([^)]*)\) from frame ([0-9]+)$/\2 \1/p" "$log" | head -n 1)"
read -r opened_at file <<< "$opened"
shot_at="$(awk '$2 == "shot" { f = $1 } END { print f }' "$2")"
echo "$2: $(grep -c . "$2") lines into quest level $1${file:+ ($file)}${opened_at:+, opened at frame $opened_at}, its shot at frame $shot_at"
