#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, address + undefined sanitizers) into build/fuzz and runs
# each for the given number of seconds, all at once, one process per target.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      (default: 60 seconds, every target)
#
# A crash, hang, sanitizer report or broken invariant fails the run; the input is left in
# build/fuzz/artifacts/<target>/. Once the reader is fixed, keep it in
# tests/fixtures/fuzz-regressions/<target>/, where the test suite replays it.
# New inputs that reach new code accumulate in build/fuzz/corpus/<target>/ between local runs.
# TS_FUZZ_BUILD_DIR changes the build folder; TS_JOBS caps the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(properties style_tables base64 base64_streams generator_data map_file map_paint name_data world_design custom_image tzk_file)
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
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
  regressions="tests/fixtures/fuzz-regressions/$t"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$dir/artifacts/$t/")
  seeds=("fuzz/corpus/$t")
  case "$t" in
    # Map files carry large settings blobs: inputs up to 1 MB, and the map painter starts from
    # the map reader's dictionary and seeds.
    map_file) args+=(-max_len=1048576) ;;
    map_paint) args+=(-max_len=1048576 -dict=fuzz/map_file.dict); seeds+=("fuzz/corpus/map_file") ;;
    # Generator data lists run to thousands of rows: inputs up to 512 KB.
    generator_data) args+=(-max_len=524288) ;;
  esac
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  # The first folder collects new inputs; the seeds and the regression cases are read too.
  "$dir/fuzz/fuzz_$t" "${args[@]}" "$dir/corpus/$t" "${seeds[@]}" "$regressions" \
    >"$dir/logs/$t.log" 2>&1 &
  pids[$t]=$!
done
failed=()
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
    cov=$(grep -ao 'cov: [0-9]*' "$dir/logs/$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $t: $runs runs in ${seconds}s, coverage $cov, nothing found"
  else
    failed+=("$t")
    echo "fuzz $t: FAILED (log: $dir/logs/$t.log, input: $dir/artifacts/$t/)"
    grep -v '^#[0-9]' "$dir/logs/$t.log" | tail -60
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "every fuzz target ran clean: ${targets[*]}"
