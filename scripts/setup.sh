#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any further packages named as arguments, only
# when some are missing. Safe to run again.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins zlib1g-dev libgtest-dev
          poppler-utils fonts-liberation fonts-dejavu-core "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
