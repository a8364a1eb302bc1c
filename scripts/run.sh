#!/usr/bin/env bash
# Builds everything and starts the city tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec "${TS_BUILD_DIR:-build}/src/apps/townsketcher/townsketcher" "$@"
