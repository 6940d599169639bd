#!/usr/bin/env bash
# The browser build's tests, run by CTest:
#   tests/web/run.sh --install   installs Playwright (npm ci, package-lock.json)
#   tests/web/run.sh SUITE       runs tests/web/SUITE.test.mjs against dist/web
# Playwright drives Debian's chromium (never a downloaded browser). Without
# dist/web (scripts/web) or chromium the suites are skipped (status 77),
# unless PX719_REQUIRE_WEB_BUILD is set (CI sets it), which makes that a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$here"
missing=""
[ -f "$root/dist/web/px719.wasm" ] || missing="dist/web (run scripts/web)"
command -v chromium >/dev/null || missing="chromium (run scripts/setup)"
if [ -n "$missing" ]; then
  if [ -n "${PX719_REQUIRE_WEB_BUILD:-}" ]; then
    echo "tests/web: $missing is missing" >&2
    exit 1
  fi
  echo "tests/web: skipped, $missing is missing"
  exit 77
fi
if [ "${1:-}" = "--install" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  exit 0
fi
exec node --test --test-reporter=tap "$here/$1.test.mjs"
