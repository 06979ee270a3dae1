#!/usr/bin/env bash
# Builds the web page (build-web/, kept between runs) and runs its end-to-end tests in headless
# Chromium. Exits 77 (skipped) only when Emscripten, Chromium or Node.js is missing after setup.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
for tool in emcc chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "web_e2e skipped: $tool is not installed (scripts/setup installs it from Debian's packages)"
    exit 77
  fi
done
./quindrel web build >/dev/null
cd tests/web
# The pinned playwright-core from the lock file; no browser download (Debian's Chromium serves).
npm ls playwright-core >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error
exec node e2e.mjs
