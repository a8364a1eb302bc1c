#!/usr/bin/env bash
# Builds the test suites with sanitizers and runs them, one build folder per configuration.
# TS_SANITIZERS lists the configurations, blank-separated, each a -fsanitize= list
# (default "address,undefined"; e.g. TS_SANITIZERS="address,undefined thread").
# TS_JOBS caps the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="${TS_JOBS:-$(nproc)}"
# Every report stops the program (leaks included).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
for config in ${TS_SANITIZERS:-address,undefined}; do
  dir="build/sanitize-${config//,/-}"
  echo "== sanitizer build: $config ($dir)"
  # The programs and benchmarks are left out: only the test suites need the instrumented build.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS_SANITIZE="$config" \
    -DTS_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900)
done
