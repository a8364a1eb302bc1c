#!/usr/bin/env bash
# Builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
dir="${TS_BUILD_DIR:-build}"
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# ctest runs every test in a process of its own. Each test program is run once more as a whole,
# all its tests in one process, so that a test that passes only on its own (one that leans on a
# fresh process, or leaves something behind for the next test) is caught too. The programs run
# side by side; a failing one's output is shown.
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
programs=()
for program in tests/test_*; do
  if [[ -f "$program" && -x "$program" ]]; then
    programs+=("$program")
  fi
done
failed="$(printf '%s\n' "${programs[@]}" | xargs -P "$(nproc)" -I{} sh -c '
  log="$2/$(basename "$1").log"
  if ! QT_QPA_PLATFORM=offscreen timeout 1800 "$1" >"$log" 2>&1; then
    echo "$1"
  fi' sh {} "$logs")"
if [[ -n "$failed" ]]; then
  for program in $failed; do
    echo "---- $program failed when run whole:"
    tail -n 60 "$logs/$(basename "$program").log"
  done
  echo "Test programs that fail when run whole:" $failed
  exit 1
fi
echo "Every test program passes when run whole (${#programs[@]} programs)."
