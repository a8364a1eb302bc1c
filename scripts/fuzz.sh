#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, address + undefined sanitizers) into build/fuzz and runs
# each for the given number of seconds, all at once, one process per target.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      (default: 60 seconds, every target)
#
# At the end each target's executions per second are printed: per second of the run, and per
# second of processor time the target had (the targets share the machine's cores).
#
# A crash, hang, sanitizer report or broken invariant fails the run; the input is left in
# build/fuzz/artifacts/<target>/. Once the reader is fixed, keep it in
# tests/fixtures/fuzz-regressions/<target>/, where the test suite replays it.
# New inputs that reach new code accumulate in build/fuzz/corpus/<target>/ between local runs.
# TS_FUZZ_BUILD_DIR changes the build folder; TS_JOBS caps the build's parallelism.
set -euo pipefail
LC_NUMERIC=C # the times below are written and read with a decimal point
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(properties style_tables base64 base64_streams generator_data map_file map_paint name_data world_design custom_image svg_backfill order_parser base64_blocks tzk_file)
fi
bash scripts/fuzz-setup.sh
dir="${TS_FUZZ_BUILD_DIR:-build/fuzz}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTS_SANITIZE=address,undefined -DTS_BUILD_FUZZ=ON -DTS_BUILD_UI=OFF -DTS_BUILD_TESTS=OFF \
  -DTS_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "${TS_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}"
mkdir -p "$dir/logs"

# Runs one fuzz program; records its start and end and the processor time it used.
run_target() {
  local t="$1"
  shift
  local start="$EPOCHREALTIME" status=0
  "$@" >"$dir/logs/$t.log" 2>&1 || status=$?
  local end="$EPOCHREALTIME"
  # `times` run by this shell itself (a pipe or $(...) would run it in a new one without
  # children): its second line is the user and system time of the children, e.g. 0m1.250s.
  times >"$dir/logs/$t.times"
  echo "$start $end $(tail -1 "$dir/logs/$t.times")" >"$dir/logs/$t.time"
  rm -f "$dir/logs/$t.times"
  return "$status"
}

declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
  rm -f "$dir/logs/$t.time"
  regressions="tests/fixtures/fuzz-regressions/$t"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$dir/artifacts/$t/")
  seeds=("fuzz/corpus/$t")
  # Input sizes: the cost of one input grows with its size, and a few large inputs in the
  # corpus would take most of the run. Every limit a reader checks is reached by the values
  # an input holds, not by its bulk; larger seeds are cut to the size.
  case "$t" in
    # Map files carry settings blobs: inputs up to 64 KB. The map painter starts from the map
    # reader's dictionary and seeds.
    map_file) args+=(-max_len=65536) ;;
    map_paint) args+=(-max_len=65536 -dict=fuzz/map_file.dict); seeds+=("fuzz/corpus/map_file") ;;
    # Generator data: every kind of element and attribute fits in a few KB.
    generator_data) args+=(-max_len=16384) ;;
  esac
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  # The first folder collects new inputs; the seeds and the regression cases are read too.
  [ -d "$regressions" ] && seeds+=("$regressions")
  run_target "$t" "$dir/fuzz/fuzz_$t" "${args[@]}" "$dir/corpus/$t" "${seeds[@]}" &
  pids[$t]=$!
done

# "RUNS SECONDS RATE CPU_RATE" of a finished target ("?" where the log or the times lack).
speed() {
  local t="$1" runs
  runs=$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || true)
  awk -v runs="${runs:-?}" '
    function secs(text,  m) { m = index(text, "m"); return substr(text, 1, m - 1) * 60 + substr(text, m + 1, length(text) - m - 1) }
    { wall = $2 - $1; cpu = secs($3) + secs($4) }
    END {
      if (runs == "?" || NR == 0) { print runs, "?", "?", "?"; exit }
      printf "%d %.1f %.0f %s\n", runs, wall, runs / wall, (cpu > 0 ? sprintf("%.0f", runs / cpu) : "?")
    }' "$dir/logs/$t.time" 2>/dev/null || echo "${runs:-?} ? ? ?"
}

failed=()
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    read -r runs wall rate cpurate < <(speed "$t")
    cov=$(grep -ao 'cov: [0-9]*' "$dir/logs/$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $t: $runs runs in ${wall}s, coverage $cov, nothing found"
  else
    failed+=("$t")
    echo "fuzz $t: FAILED (log: $dir/logs/$t.log, input: $dir/artifacts/$t/)"
    grep -v '^#[0-9]' "$dir/logs/$t.log" | tail -60
  fi
done

echo "executions per second (of the run; of the processor time each target had):"
for t in "${targets[@]}"; do
  read -r runs wall rate cpurate < <(speed "$t")
  printf '  %-16s %8s/s %8s/s\n' "$t" "$rate" "$cpurate"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "every fuzz target ran clean: ${targets[*]}"
