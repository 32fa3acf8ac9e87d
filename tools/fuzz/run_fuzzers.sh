#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs them side by
# side, each for a fixed time or number of inputs, on seeds made in a folder of this run's own (so
# that a run started by hand beside another never touches the other's corpus): the shipped data
# files, the kept corpus of tools/fuzz/corpus/ and a few texts just past the readers' limits. Any
# crash, hang or sanitizer report fails. The game-level targets play from the game folder of the
# normal build. Each target's temporary files go in a folder of its own within the run's folder
# ($TMPDIR while it runs): a target that passed and left anything there fails the run.
#   FUZZ_SECONDS   seconds per target (default 60; all run at once, so the whole run takes about
#                  that long once built)
#   FUZZ_JOBS      how many targets run at a time (default or empty: all), the longest first,
#                  each next one as one ends. On a virtual machine that pages slowly, fewer at a
#                  time cost less processor time: on 8 cores the thirteen took 571 CPU-s all at
#                  once and 395 in three groups of four or five, 25 s longer.
#   FUZZ_TARGETS   the targets to run (default: all)
#   FUZZ_GAME_DIR  the built game folder (default build/game)
#   FUZZ_KEEP=1    keep the corpus each target grew (in $build/fuzz-run-XXXXXX/corpus/TARGET, the
#                  run's folder, named at the end; a failed run keeps its folder too)
#   FUZZ_KEPT_SEEDS  at most this many of each target's kept corpus, evenly spread over it
#                  (default: all). A fuzzer runs all its seeds before it mutates any, and the
#                  game targets take a good part of a second an input: CI takes a share.
#   FUZZ_GAME_SEEDS  at most this many seeds in all (kept and shipped) for each game-level
#                  target, evenly spread over them (default: all). They run near one input a
#                  second under the sanitizers, so that fifty seeds take their whole minute.
#   FUZZ_GAME_SECONDS  seconds per game-level target (default FUZZ_SECONDS). Each game-level
#                  target must run inputs of its own making beyond its seeds, or the run fails:
#                  a run that only replays the seeds proves little.
#   FUZZ_BY_INPUTS=1  each target runs the number of inputs given it below instead of a time,
#                  however busy the machine (as the CI's test command runs them):
#                  the most it ran alone in its time with the CI's seeds (FUZZ_KEPT_SEEDS=50,
#                  FUZZ_GAME_SEEDS=12). No clock bounds such a run, only processor time: a target
#                  that has used FUZZ_CPU_SECONDS of it (default 900, several times what the
#                  slowest needs) is stopped and fails, and so does one whose processor time has
#                  not moved for FUZZ_STALL_SECONDS (default 600; a hang that waits on nothing).
#                  A busy machine makes such a run slower, never failed.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Absolute: the game targets work from the game folder.
build="$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")"
seconds="${FUZZ_SECONDS:-60}"
game="${FUZZ_GAME_DIR:-$PWD/build/game}"
jobs=$(nproc)
((jobs > 8)) && jobs=8
# The longest first (processor time, by inputs under the sanitizers), so that a run of a few at a
# time does not end waiting on one.
all=(picture_files catalogues minigame_level bca_reader story_part map_file profile_game
     tsc_roundtrip board_level sequencer hiscore_file profile_file popup_file)
# The targets that play the game's own loops (tools/fuzz/fuzz_game.h).
game_targets=" board_level map_file popup_file story_part minigame_level catalogues sequencer profile_game "
is_game() { [[ "$game_targets" == *" $1 "* ]]; }
game_seconds="${FUZZ_GAME_SECONDS:-$seconds}"
read -r -a targets <<< "${FUZZ_TARGETS:-${all[*]}}"

# A fuzzer makes its files in the folder tools/fuzz/fuzz_folder.h gives it, under $TMPDIR and
# removed when it ends; one that makes its own in /tmp leaves them there, run after run.
if made_elsewhere="$(grep -nE '"/tmp|mkdtemp|mkstemp|tmpnam|tmpfile' tools/fuzz/*.cpp | grep -v '^tools/fuzz/fuzz_folder.cpp:')"; then
  echo "$made_elsewhere" >&2
  echo "FAILED: a fuzzer makes temporary files of its own (use fuzz_folder::Folder)" >&2
  exit 1
fi

# FUZZ_BUILD_DIR may name a sanitizer build already configured with MIRETHORN_FUZZ (the CI's
# test build): the targets are then built there and nothing is configured.
if [ -z "${FUZZ_BUILD_DIR:-}" ] || ! grep -q '^MIRETHORN_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRETHORN_FUZZ=ON -DMIRETHORN_CONTENT=OFF -DMIRETHORN_TESTS=OFF -DMIRETHORN_GAME_DIR="$game"
fi
# All of them through the goal that builds them side by side; a few named ones in one command.
if [ "${targets[*]}" = "${all[*]}" ]; then
  cmake --build "$build" -j"$jobs" --target fuzzers
else
  cmake --build "$build" -j"$jobs" --target bcapack make_picture_seeds "${targets[@]/#/fuzz_}"
fi

# This run's own folder: its corpus and the fuzzers' logs. Another run, by hand or by the test
# command, has a folder of its own.
run="$(mktemp -d "$build/fuzz-run-XXXXXX")"
corpus="$run/corpus"
artifacts="$build/fuzz-artifacts"
keep_run="${FUZZ_KEEP:-0}"
# Whatever ends the run ends its fuzzers, and a run that passed without FUZZ_KEEP leaves nothing.
pids=()
finish() {
  local status=$?
  ((${#pids[@]} == 0)) || kill "${pids[@]}" 2>/dev/null || true
  if ((status == 0 && keep_run != 1)); then
    rm -rf "$run"
  else
    echo "This run's corpus and logs: $run"
  fi
}
trap finish EXIT
trap 'exit 143' TERM INT
# Every target's corpus folder at once, before the seeds are copied: the command's line while it
# waits counts the targets by them.
mkdir -p "$artifacts" "$corpus" "${all[@]/#/$corpus/}"
for t in "${all[@]}"; do
  [ -d "tools/fuzz/corpus/$t" ] || continue
  kept_seeds="${FUZZ_KEPT_SEEDS:-0}"
  mapfile -t kept < <(find "tools/fuzz/corpus/$t" -type f | sort)
  step=1
  if ((kept_seeds > 0 && ${#kept[@]} > kept_seeds)); then
    step=$(((${#kept[@]} + kept_seeds - 1) / kept_seeds))
  fi
  # One copy for the whole share: a process for each file cost more than the copying.
  share=()
  for ((i = 0; i < ${#kept[@]}; i += step)); do share+=("${kept[$i]}"); done
  ((${#share[@]} == 0)) || cp -t "$corpus/$t/" "${share[@]}"
done
# The shipped data files, each as the reader it feeds sees it.
cp tools/fuzz/seeds/*.tsc content/*/*.tsc "$corpus/tsc_roundtrip/"
printf '' > "$corpus/tsc_roundtrip/empty.tsc"
# Texts just past the limits: one value more than a key holds, one group deeper than allowed.
{ printf 'G{ k='; for ((i = 0; i < 1000; i++)); do printf '%d,' "$i"; done; printf '1 }\n'; } \
  > "$corpus/tsc_roundtrip/many_values.tsc"
{ for ((i = 0; i < 1001; i++)); do printf 'g{'; done; for ((i = 0; i < 1001; i++)); do printf '}'; done; } \
  > "$corpus/tsc_roundtrip/deep_groups.tsc"
# Deep groups and long names, cut to the target's length: each key copying its group's path, or
# the writer copying each group's text at every level above it, cost the square of these.
python3 - "$corpus" <<'SHAPES'
import struct, sys
corpus = sys.argv[1]
shapes = {
    "long_name": "n" * 6000 + "{\n" + "k=1\n" * 500 + "}\n",
    "deep_keys": "a{" * 999 + "\n" + "k=1\n" * 1000 + "}" * 999 + "\n",
    "deep_long_names": ("g" * 120 + "{") * 60 + "\nk=1\n" + "}" * 60 + "\n",
}
def scramble(data):
    return b"".join(struct.pack("<i", b * (k % 10 + 1)) for k, b in enumerate(data))
# A profile is scrambled to four bytes a character: its shapes are a quarter of the length.
small = {
    "long_name": "n" * 1500 + "{\n" + "k=1\n" * 500 + "}\n",
    "deep_keys": "a{" * 999 + "\n" + "k=1\n" * 100 + "}" * 999 + "\n",
    "deep_long_names": ("g" * 60 + "{") * 30 + "\nk=1\n" + "}" * 30 + "\n",
}
for name, text in shapes.items():
    for target in ("tsc_roundtrip", "hiscore_file"):
        with open("%s/%s/%s.tsc" % (corpus, target, name), "w") as f:
            f.write(text)
    profile = 'Profile{\n\tPortalName="Mirethorn"\n}\n' + small[name]
    with open("%s/profile_file/%s.dat" % (corpus, name), "wb") as f:
        f.write(scramble(profile.encode()))
SHAPES
cp content/runes_levels_lp/*.tsc "$corpus/board_level/"
cp content/settings_lp/map.tsc "$corpus/map_file/"
cp content/popups_lp/*.tsc "$corpus/popup_file/"
cp content/story/*.tsc "$corpus/story_part/"
cp content/puzzle_levels_lp/*.tsc content/ring_levels_lp/*.tsc "$corpus/minigame_level/"
cp content/settings_lp/sequencer.tsc "$corpus/sequencer/"
# The catalogue target's first character picks the catalogue ('0' runes, '1' blocks, '2' bosses).
for pick in 0:runes 1:blocks 2:bossRunes; do
  { printf '%s' "${pick%%:*}"; cat "content/settings_lp/${pick#*:}.tsc"; } > "$corpus/catalogues/${pick#*:}.tsc"
done
cp tools/fuzz/seeds/profile_game/*.tsc "$corpus/profile_game/"
# Archive seeds packed by the project's own packer: entries a.tsc and b.tsc.
cp tools/fuzz/seeds/level.tsc "$corpus/a.tsc"
cp tools/fuzz/seeds/options.tsc "$corpus/b.tsc"
"$build/tools/bcapack/bcapack" "$corpus/bca_reader/both.bca" "$corpus/a.tsc" "$corpus/b.tsc"
"$build/tools/bcapack/bcapack" "$corpus/bca_reader/one.bca" "$corpus/b.tsc"
"$build/tools/bcapack/bcapack" "$corpus/bca_reader/none.bca"
# Pictures of every kind the loader reads, written by libpng and libjpeg.
"$build/tools/fuzz/make_picture_seeds" "$corpus/picture_files"
# Profile seeds, scrambled as on disk (byte k times (k mod 10) + 1, 32-bit little-endian), and
# hiscore seeds as plain text.
scramble() {
  python3 -c 'import sys, struct
data = sys.stdin.buffer.read()
sys.stdout.buffer.write(b"".join(struct.pack("<i", b * (k % 10 + 1)) for k, b in enumerate(data)))'
}
printf 'Profile{\n\tPortalName="Mirethorn"\n\tlevel=3.00000000\n\tseen="1:2:3","4:5:6"\n}\n' \
  | scramble > "$corpus/profile_file/player.dat"
printf 'Profile{\n\tPortalName="Mirethorn"\n}\n' > "$corpus/profile_file/plain.dat"
cp tools/fuzz/seeds/hiscores.tsc "$corpus/hiscore_file/"
printf '' > "$corpus/hiscore_file/empty.tsc"
# The game-level targets' share of all their seeds.
game_seeds="${FUZZ_GAME_SEEDS:-0}"
for t in "${all[@]}"; do
  is_game "$t" && ((game_seeds > 0)) || continue
  mapfile -t seeds < <(find "$corpus/$t" -type f | sort)
  ((${#seeds[@]} > game_seeds)) || continue
  step=$(((${#seeds[@]} + game_seeds - 1) / game_seeds))
  dropped=()
  for ((i = 0; i < ${#seeds[@]}; i++)); do ((i % step == 0)) || dropped+=("${seeds[$i]}"); done
  ((${#dropped[@]} == 0)) || rm -f "${dropped[@]}"
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The inputs each target runs with FUZZ_BY_INPUTS (its seeds among them).
inputs_of() {
  case "$1" in
    tsc_roundtrip) echo 31000 ;;
    bca_reader) echo 490000 ;;
    profile_file) echo 12000 ;;
    hiscore_file) echo 5800 ;;
    board_level) echo 175 ;;
    map_file) echo 800 ;;
    popup_file) echo 1950 ;;
    story_part) echo 1320 ;;
    minigame_level) echo 320 ;;
    catalogues) echo 540 ;;
    sequencer) echo 1910 ;;
    profile_game) echo 9500 ;;
    picture_files) echo 2000 ;;
  esac
}
by_inputs="${FUZZ_BY_INPUTS:-0}"
cpu_seconds="${FUZZ_CPU_SECONDS:-900}"
stall_seconds="${FUZZ_STALL_SECONDS:-600}"
max_len() {
  case "$1" in
    bca_reader|picture_files) echo 65536 ;;
    tsc_roundtrip) echo 8192 ;;
    *) echo 16384 ;;
  esac
}
# The fuzzers run side by side, FUZZ_JOBS at a time; each one's output is shown when all are done.
# The game targets settle near 500 MB under the sanitizers; memory past twice that is a finding (a
# leak or a cache without bound), and a dozen of them side by side stay within the machine's memory.
rss_limit_mb=1024
fuzz_jobs="${FUZZ_JOBS:-${#targets[@]}}"
((fuzz_jobs >= 1)) || fuzz_jobs=1
if ((by_inputs)); then
  echo "== ${targets[*]}: each its fixed number of inputs (within ${cpu_seconds} CPU-s), $fuzz_jobs at a time"
else
  echo "== ${targets[*]}: ${seconds}s each (the game-level ones ${game_seconds}s), $fuzz_jobs at a time"
fi
# Starts target number $1 of `targets` in the background; its process is pids[$1].
start_target() {
  local t="${targets[$1]}"
  local time_of_t bounds cpu_limit runs
  time_of_t="$seconds"
  is_game "$t" && time_of_t="$game_seconds"
  # By inputs, no clock: neither the whole run's time nor each input's (libFuzzer's -timeout is
  # the wall clock's); the processor time limit and the stall watch below stand for them.
  bounds=(-max_total_time="$time_of_t" -timeout=120)
  cpu_limit=unlimited
  ((by_inputs)) && bounds=(-runs="$(inputs_of "$t")" -timeout=0) && cpu_limit="$cpu_seconds"
  runs=()
  # The game keeps its screens' pictures, fonts and notices from one input to the next, so that
  # nearly every input of a game-level target ends holding more blocks than it freed. libFuzzer
  # takes that for a possible leak and plays the input again and then looks for leaks, which
  # doubled these targets' work and found nothing. Their leaks are looked for once, when the
  # target has run all its inputs: LeakSanitizer then reports every block that nothing reaches,
  # with where it was made, and the target fails.
  is_game "$t" && runs+=(-detect_leaks=0)
  # No new function's name is printed as it is first reached (libFuzzer's default names two an
  # input): that started llvm-symbolizer in every target, reading all of its line tables, some
  # seconds of processor time each for a log no one reads. Nor is the corpus read again each
  # second for inputs of other processes: no other process writes this target's corpus.
  runs+=(-print_funcs=0 -reload=0)
  # Each target has a temporary folder of its own, in this run's folder: whatever a target that
  # passed leaves in it fails the run, as it would be left in /tmp run after run.
  mkdir -p "$run/tmp/$t"
  (ulimit -t "$cpu_limit" && TMPDIR="$run/tmp/$t" exec "$build/tools/fuzz/fuzz_$t" "${bounds[@]}" "${runs[@]}" \
    -max_len="$(max_len "$t")" -rss_limit_mb="$rss_limit_mb" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$corpus/$t" > "$run/fuzz_$t.log" 2>&1) &
  pids[$1]=$!
}
# The processor time a process has used, in clock ticks (its threads' too), in `ticks`; nothing
# once it has ended.
ticks_of() {
  local stat
  ticks=
  { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 0
  read -r -a stat <<< "${stat##*) }"
  [ "${stat[0]}" = Z ] || ticks=$((stat[11] + stat[12]))
}
# The targets start in their order, FUZZ_JOBS at a time, each next one as another ends. With
# FUZZ_BY_INPUTS, the stall watch: a fuzzer whose processor time stands still that long waits on
# something that never comes. A busy machine gives even a low-priority process some time each
# second, so this holds however loaded the machine is.
next=0 stalled=()
declare -A last_ticks=() still_since=()
while :; do
  running=0
  for k in "${!pids[@]}"; do
    ticks_of "${pids[$k]}"
    [ -n "$ticks" ] || continue
    running=$((running + 1))
    ((by_inputs)) || continue
    if [ "$ticks" != "${last_ticks[$k]:-}" ]; then
      last_ticks[$k]="$ticks" still_since[$k]="$SECONDS"
    elif ((SECONDS - still_since[$k] >= stall_seconds)); then
      stalled[$k]=1
      kill "${pids[$k]}" 2>/dev/null || true
    fi
  done
  while ((running < fuzz_jobs && next < ${#targets[@]})); do
    start_target "$next"
    next=$((next + 1)) running=$((running + 1))
  done
  ((running)) || break
  # A second while a target waits for its turn, so that its place is not left idle for long.
  if ((next < ${#targets[@]})); then sleep 1; else sleep 5; fi
done
status=0
for k in "${!targets[@]}"; do
  t="${targets[$k]}"
  log="$run/fuzz_$t.log"
  ended=0
  wait "${pids[$k]}" || ended=$?
  if ((ended == 0)); then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|cov: ' "$log" | tail -n 3 \
      | sed "s/^/$t: /"
    # The inputs run once the seeds were done ("#N INITED" counts those run by then).
    executed=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
    inited=$(grep -m1 -oE '^#[0-9]+[[:space:]]+INITED' "$log" | grep -oE '[0-9]+' || true)
    made=0
    [ -n "$inited" ] && [ -n "$executed" ] && made=$((executed - inited))
    echo "$t: $made inputs of its own making beyond ${inited:-its unfinished} seeds"
    if ((by_inputs)) && ((${executed:-0} < $(inputs_of "$t"))); then
      echo "FAILED: fuzz_$t ran ${executed:-no} of its $(inputs_of "$t") inputs" >&2
      status=1
    fi
    left="$(find "$run/tmp/$t" -mindepth 1 -maxdepth 1 -printf '%f ' 2>/dev/null)"
    if [ -n "$left" ]; then
      echo "FAILED: fuzz_$t left its temporary files behind ($left in $run/tmp/$t)" >&2
      status=1
    fi
    if is_game "$t" && ((made <= 0)); then
      echo "FAILED: fuzz_$t only replayed its seeds in ${game_seconds}s (give it fewer seeds or more time)" >&2
      status=1
    fi
  else
    tail -n 60 "$log"
    if [ -n "${stalled[$k]:-}" ]; then
      echo "FAILED: fuzz_$t used no processor time for ${stall_seconds}s: a hang (see $log)" >&2
    elif ((by_inputs && (ended == 128 + 24 || ended == 128 + 9))); then
      # The kernel sends SIGXCPU at the limit, and SIGKILL to a process that goes on past it.
      echo "FAILED: fuzz_$t was stopped by SIGXCPU or SIGKILL: its ${cpu_seconds} CPU-s used before all" \
           "its inputs, or memory gone (see $log)" >&2
    else
      echo "FAILED: fuzz_$t (see $artifacts and $log)" >&2
    fi
    if is_game "$t" && grep -q 'ERROR: LeakSanitizer' "$log"; then
      echo "  a leak found at the end names no input: give fuzz_$t the files of $corpus/$t" \
           "with -detect_leaks=1 to find the one that leaks" >&2
    fi
    status=1
  fi
done
# The processor time of the whole run (the fuzzers, and the builds and seeds before them), for
# the test command's account of its stages.
read -r -a self < "/proc/$$/stat"
used=$((self[15] + self[16]))
echo "== the fuzzers' run used $((used / $(getconf CLK_TCK))) CPU-s"
exit "$status"
