#!/usr/bin/env bash
# Sets up a Debian machine for Mirethorn, builds everything, then plays or tests.
#   ./setup.sh play   install what is missing, build the game and its content, start the game
#   ./setup.sh test   install what is missing, build everything, run every test (also under ASan/UBSan)
# Both share the build folder: a test run after a play run builds only what playing did not need,
# and a play run after a test run builds nothing.
# The script also runs, in a process of its own, its own work beside the tests (its internal
# commands, never a user's: --beside LOG COMMAND..., --sanitizer-build).
set -euo pipefail
cd "$(dirname "$0")"
self="$PWD/$(basename "$0")"
what="${1:-play}"

jobs=$(nproc)
# The builds' compilers and generators take their memory in huge pages where the kernel gives
# them on request (glibc's malloc tunable; a glibc or kernel without it ignores it): a compile
# then takes a third of the page faults and, on a virtual machine where each fault costs much,
# about a fifth less processor time. Only the builds: the tests see the memory a player's game has.
build_env=(env "GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1")
# Configures the build folder FOLDER with the options after it. Ninja for a new build folder: it
# compiles a target's sources while the libraries it links are still being made, where Make
# waits for them. A folder made before keeps its generator.
configure() {
  local folder=$1 generator=()
  shift
  [ -f "$folder/CMakeCache.txt" ] || generator=(-GNinja)
  cmake "${generator[@]}" -S . -B "$folder" "$@"
}
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, over the game folder
# that the first build generates; -O1 runs them faster than -O0 and the reports stay exact.
# clang builds them, so that the fuzzers (libFuzzer) link against the same game library. The
# two builds never run side by side: each compiler slows the other more than the idle
# processors they fill are worth. On more than four processors the sanitizer build runs
# beside the normal tests instead, at a lower priority, in the processors they leave (below);
# on fewer, before them.
sanitizer_build() {
  configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_BUILD_TYPE=Debug -DMIRETHORN_SANITIZE=ON \
            -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DMIRETHORN_FUZZ=ON \
            -DMIRETHORN_CONTENT=OFF -DMIRETHORN_GAME_DIR="$PWD/build/game" &&
    "${build_env[@]}" cmake --build build-asan -j"$jobs" --target all_checks
}
# Gives the scheduling group of the process PID (its session's: autogroup) the nice value NICE.
# The kernel schedules each session's processes as one group, and a nice value orders processes
# only within their group: a group's own nice, in /proc/PID/autogroup, orders it among the others
# (a kernel without autogroups has no such file, and the nice of the processes counts). The
# kernel allows one change of a group's nice a tenth of a second at most: tried again a while.
group_nice() {
  local pid=$1 nice=$2 tries
  for ((tries = 0; tries < 10; tries++)); do
    { echo "$nice" > "/proc/$pid/autogroup"; } 2>/dev/null && return 0
    [ -e "/proc/$pid/autogroup" ] || return 0
    sleep 0.2
  done
  [ "$pid" != self ] || pid=$BASHPID
  echo "setup.sh: gave up giving the scheduling group of process $pid the nice value $nice" \
       "(its /proc/$pid/autogroup refused ten tries); it runs on at the priority it had" >&2
}
# Work beside the tests, in the session of its own that start_beside (below) made: at the lower
# priority, its output in LOG (where start_beside sent it), its status in LOG.status once done.
# A word of the priority's failure goes to the command's own standard error (descriptor 3).
run_beside() {
  local log=$1 status=0
  shift
  group_nice self 10 2>&3 || true
  exec 3>&-
  nice -n 10 "$@" || status=$?
  echo "$status" > "$log.status"
}
case "$what" in
  --beside)
    shift
    run_beside "$@"
    exit 0
    ;;
  --sanitizer-build)
    sanitizer_build
    exit
    ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config git clang libclang-rt-dev lld
  libsdl2-dev libpng-dev libjpeg-dev libvorbis-dev libogg-dev libfreetype-dev zlib1g-dev
  libcairo2-dev libgtest-dev googletest libx11-dev libxext-dev libxrandr-dev
  fonts-dejavu-core fonts-junicode espeak-ng
  fonts-blankenburg fonts-gotico-antiqua fonts-cardo
  # A virtual X server and Mesa's OpenGL (drawn on the CPU where there is no graphics card), for
  # the game in a window as a player's desktop opens it: its test and the bench's accelerated run.
  xvfb libgl1-mesa-dri libglx-mesa0
  # A window manager and clicks sent through X, for the window's clicks and pointer test.
  openbox xdotool
  # Validators of the installed menu entry and metadata, and the install test's runner.
  python3 desktop-file-utils appstream
)
# One look at the package database for all of them (a package it does not know is missing).
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

# CTest's places for the tests: the normal tests get three a processor, four on more than four
# processors (most of the longer tests wait, on their X servers, games or children: with two, on 8
# processors the last of them started half way through the stage with half the processors idle, and
# on 2 the stage waited on its slowest for minutes with a processor idle). On more than four
# processors, where many processes faulting in their memory at once slow each other
# (tests/costs/README.md): the sanitizer tests get three places for every four processors, the short
# tests of each stage run in a lane of their own (tests/CMakeLists.txt) beside the longer ones, half
# as many at a time as there are processors; the sanitizer build runs beside the normal tests, and
# the fuzzers beside the sanitizer tests, half as many at a time as there are processors, each at a
# lower priority in the processors the tests leave. On fewer, the sanitizer tests get two places a
# processor, and the fuzzers run beside both test stages, all at once, at a lower priority.
slots=$((3 * jobs))
if ((jobs > 4)); then
  # Four places a processor for the normal tests there: the tests bounded by their processes'
  # time take two places each (tests/CMakeLists.txt), and with three a processor the stage kept
  # under three processors busy while it waited on them.
  slots=$((4 * jobs))
  sanitizer_slots=$((jobs * 3 / 4))
  short_lane=$((jobs / 2)) fuzzer_jobs=$((jobs / 2))
else
  sanitizer_slots=$((2 * jobs))
  short_lane=0 fuzzer_jobs=
fi
# Each stage's line tells what the one before it took: its wall time and the processor time of
# everything it ran (this shell's reaped children, from /proc: user and system, in clock ticks).
ticks_per_second=$(getconf CLK_TCK)
children_ticks() { local s; read -r -a s < /proc/$$/stat; echo $((s[15] + s[16])); }
stage_started=0 stage_name="the packages"
stage_ticks=$(children_ticks)
# The stages still to come: a command that stops on a failure names the stage that failed and
# those that did not run.
case "$what" in
  play) stages_to_come=("build" "the game") ;;
  test)
    if ((jobs > 4)); then
      stages_to_come=("build" "tests" "sanitizer build" "sanitizer tests" "fuzzers")
    else
      stages_to_come=("build" "sanitizer build" "tests" "sanitizer tests" "fuzzers")
    fi
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
esac
stage() {
  local ticks
  ticks=$(children_ticks)
  printf '== %s took %d s, %d.%02d CPU-s\n' "$stage_name" $((SECONDS - stage_started)) \
    $(((ticks - stage_ticks) / ticks_per_second)) $(((ticks - stage_ticks) % ticks_per_second * 100 / ticks_per_second))
  stage_started=$SECONDS stage_ticks=$ticks stage_name=$1
  ((${#stages_to_come[@]} == 0)) || stages_to_come=("${stages_to_come[@]:1}")
  echo "== $1 ($SECONDS s since start)"
}
# What ends this script: the work it started beside the tests (the fuzzers, and on more than
# four processors the sanitizer build) ends with it, and so does the line a half minute of the
# wait on the fuzzers; a failure says where the command stopped and what it left undone.
# Each work beside the tests runs in a session of its own, which holds a lock for as long as any
# of its processes that keep the descriptor runs (its first shell to the end): the command learns
# from the lock, never from a process number, that the work is still running. A number is given
# again once its process has ended and about 32,000 more have started, which a test stage does
# within minutes: a `wait` on the fuzzers' number, which had passed to the half-minute line's
# process, waited on that for ever.
declare -A beside_pid=() beside_log=()
watcher_pid=
beside_running() { [ -n "${beside_log[$1]:-}" ] && ! flock -n "${beside_log[$1]}.lock" true; }
on_exit() {
  local status=$?
  local stopped="" name
  [ -z "$watcher_pid" ] || kill "$watcher_pid" 2>/dev/null || true
  for name in "${!beside_pid[@]}"; do
    # A session's number stays its own while one of its processes lives.
    ! beside_running "$name" || kill -- "-${beside_pid[$name]}" 2>/dev/null || true
    [ "$name" != fuzzers ] || stopped=" (stopped unfinished)"
  done
  if ((status != 0)); then
    local undone="" s
    for s in "${stages_to_come[@]}"; do
      [ "$s" = fuzzers ] && s+="$stopped"
      undone+="${undone:+, }$s"
    done
    echo "== $stage_name failed (status $status) after $SECONDS s; not run: ${undone:-nothing}" >&2
  fi
}
trap on_exit EXIT

stage "build"
# Line tables are all the debug information a backtrace needs, and they keep objects and links small.
# The same configuration for both commands (the tests stay on in it), so that neither rebuilds
# what the other built. clang compiles it: it builds everything for near a third less processor
# time than gcc, and makes the same game folder, pictures and play. CMake reads CC and CXX only
# when it makes a folder: one made before keeps its compiler (remove it to build it anew).
CC=clang CXX=clang++ configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

case "$what" in
  play)
    # Only what playing needs: the game, its content generators and the content.
    "${build_env[@]}" cmake --build build -j"$jobs" --target play
    cd build/game && exec ./mirethorn
    ;;
  test)
    "${build_env[@]}" cmake --build build -j"$jobs"
    # The fuzzers: each runs a fixed number of inputs, whatever else the machine does, as many as
    # it ran alone in its minute or two. No clock bounds them, only processor time: a loaded
    # machine makes them slower, never failed. A share of each kept corpus, so that every fuzzer
    # is soon past its seeds; the game-level targets, near a second an input, take a dozen seeds
    # in all, so that they play inputs of their own making and not only the seeds.
    # (FUZZ_JOBS empty: all at once.)
    fuzzers=(env FUZZ_JOBS="$fuzzer_jobs" FUZZ_BY_INPUTS=1 FUZZ_KEPT_SEEDS=50 FUZZ_GAME_SEEDS=12
             FUZZ_BUILD_DIR=build-asan tools/fuzz/run_fuzzers.sh)
    # The short tests' lane: a resource of so many places, which each short test holds while it
    # runs (ctest ignores the lane without this file).
    lane_of() {
      mkdir -p "$1"
      printf '{"version": {"major": 1, "minor": 0}, "local": [{"short": [{"id": "0", "slots": %d}]}]}\n' \
        "$2" > "$1/short-tests-lane.json"
      echo "$PWD/$1/short-tests-lane.json"
    }
    lane=() sanitizer_lane=()
    if ((short_lane > 0)); then
      lane=(--resource-spec-file "$(lane_of build "$short_lane")")
      sanitizer_lane=(--resource-spec-file "$(lane_of build-asan "$short_lane")")
    fi
    # Work beside the tests (the fuzzers; the sanitizer build on more than four processors): its
    # output goes to a log, shown when it is done; its processor time counts in the stage during
    # which it ends. It runs in a session of its own, so that whatever ends this script ends all
    # of it (on_exit), and that session's scheduling group itself is given the lower priority
    # (group_nice): given only their own nice, the fuzzers took as much of two processors as all
    # the tests together. Once the tests are done, their group gets its normal share back: at
    # the lower priority beside another's work, they had taken a tenth of the processors for
    # minutes while the command waited on nothing else.
    # Starts the work named, the command after LOG, beside the tests: its output goes to LOG, its
    # status to LOG.status once it is done, and its session holds LOG.lock, taken before it starts.
    start_beside() {
      local name=$1 log=$2 lock_fd
      shift 2
      mkdir -p "$(dirname "$log")"
      rm -f "$log.status"
      exec {lock_fd}> "$log.lock"
      flock "$lock_fd"
      setsid -w "$BASH" "$self" --beside "$log" "$@" 3>&2 > "$log" 2>&1 &
      beside_pid[$name]=$! beside_log[$name]=$log
      exec {lock_fd}>&-
    }
    # Waits, at its normal priority, until the work named is done; its status in `beside_status`.
    finish_beside() {
      local name=$1 log=${beside_log[$1]}
      ! beside_running "$name" || group_nice "${beside_pid[$name]}" 0
      flock "$log.lock" true
      unset "beside_pid[$name]"
      beside_status=$(cat "$log.status" 2>/dev/null || echo "no status")
    }
    # Each test stage shows a line a test done, with the tests done of all and the time so far
    # (no estimate of the time left: on a busy machine none held), and a failed test's output;
    # its last lines count and name the tests that did not run (skipped: never counted passed,
    # and with CI set they fail the stage); ctest's whole output goes to the log its last line
    # names.
    progress() {
      python3 tests/costs/progress.py --log "$1/ctest.log" -- ctest --test-dir "$@" --no-tests=error \
        --output-on-failure
    }
    # While the command waits on the fuzzers, a line a half minute: how long they have run, how
    # many are done, and the inputs each running one has run (from their run's folder).
    watch_fuzzers() {
      python3 tests/costs/progress.py --fuzzers build-asan --since "$1" &
      watcher_pid=$!
    }
    stop_watching() {
      kill "$watcher_pid" 2>/dev/null || true
      wait "$watcher_pid" 2>/dev/null || true
      watcher_pid=
    }
    start_fuzzers() {
      printf -v fuzzers_started '%(%s)T' -1
      start_beside fuzzers build-asan/fuzzers.log "${fuzzers[@]}"
    }
    if ((jobs > 4)); then
      # The sanitizer build beside the normal tests, which keep about half the processors busy
      # while they wait on their games (tests/costs/README.md); the fuzzers beside the sanitizer
      # tests.
      stage "tests, the sanitizer build beside them"
      start_beside "sanitizer build" build/sanitizer-build.log "$BASH" "$self" --sanitizer-build
      progress build -j"$slots" "${lane[@]}"
      stage "sanitizer build, the rest of it"
      finish_beside "sanitizer build"
      if [ "$beside_status" != 0 ]; then
        tail -n 40 build/sanitizer-build.log
        echo "The sanitizer build failed (status $beside_status; its whole output: build/sanitizer-build.log)" >&2
        exit 1
      fi
      stage "sanitizer tests, the fuzzers beside them"
      start_fuzzers
    else
      stage "sanitizer build"
      sanitizer_build
      stage "tests, the fuzzers beside them"
      start_fuzzers
      progress build -j"$slots" "${lane[@]}"
      stage "sanitizer tests"
    fi
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      progress build-asan -j"$sanitizer_slots" "${sanitizer_lane[@]}"
    stage "fuzzers"
    watch_fuzzers "$fuzzers_started"
    finish_beside fuzzers
    stop_watching
    cat build-asan/fuzzers.log
    if [ "$beside_status" != 0 ]; then
      echo "The fuzzers failed (their logs: the run's folder named above)" >&2
      exit 1
    fi
    stage "done"
    ;;
esac
