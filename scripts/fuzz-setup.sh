#!/usr/bin/env bash
# Installs what the fuzz programs need beyond the normal build (clang with its sanitizer and
# libFuzzer runtimes, and the symboliser for readable reports), only when some are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang libclang-rt-14-dev llvm-14
