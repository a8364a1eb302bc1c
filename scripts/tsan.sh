#!/usr/bin/env bash
# Builds the widget-layer suites and the pool-thread rendering suite with ThreadSanitizer into
# build-tsan/ (or $TS_TSAN_DIR) and runs them; any report fails the run. The toolkit's libraries
# are not instrumented, so nothing here tells the sanitizer to look away from them as a whole
# (that hides races in our own code too): our threads hand data over only through
# std::mutex/std::condition_variable, and the test programs keep the GUI library's drawing off its
# thread pool (tests/support/main/SanitizerToolkitPool.cpp). scripts/tsan.supp may name
# toolkit-internal frames only.
# Extra arguments go to ctest (e.g. -R CityCanvas).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir="${TS_TSAN_DIR:-build-tsan}"
targets=(test_ui_canvas test_ui_shell test_render_thread test_ui_worldmap test_ui_gendialogs test_png_export test_ui_output)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS_SANITIZE=thread -DTS_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "${TS_JOBS:-$(nproc)}" --target "${targets[@]}"
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1200 -R "^(CityCanvas|Shell|RenderThread|PooledFrame|WorldMapWindow|GenDialogs|PngStream|StreamedExport|Output\.(NotesExport|ClosingAPictureDialog|PrintingACityToPdf))" "$@"
