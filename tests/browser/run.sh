#!/bin/sh
# The web console's browser test, as ctest runs it:
#   sh run.sh DDHOST WORK_DIR
# Skipped (exit 77) where node, npm, pdftotext or Debian's Chromium is missing. Installs
# playwright-core from this folder's lock file into WORK_DIR (npm's output in
# WORK_DIR/npm.log), then runs the test with node's test runner.
set -eu
ddhost=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in node:nodejs npm:npm pdftotext:poppler-utils; do
  if ! command -v "${tool%%:*}" > /dev/null 2>&1; then
    echo "skipped: ${tool%%:*} is not installed (apt-get install ${tool#*:})"
    exit 77
  fi
done
if [ ! -x /usr/bin/chromium ]; then
  echo "skipped: /usr/bin/chromium is not installed (apt-get install chromium)"
  exit 77
fi

mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  if ! npm ci --ignore-scripts --no-audit --no-fund --prefix "$work" > "$work/npm.log" 2>&1; then
    echo "npm ci of the browser test's packages failed; see $work/npm.log"
    exit 1
  fi
fi

DDHOST=$ddhost BROWSER_TEST_MODULES=$work/node_modules \
  exec node --test "$here/web_console.test.mjs"
