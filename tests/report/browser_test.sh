#!/usr/bin/env bash
# The report page's browser test (report_page_browser_test.mjs). Installs
# playwright-core from the lock into NODE_FOLDER with npm ci when the lock
# changed; it drives Debian's chromium, so no browser is downloaded.
# Usage: browser_test.sh TINTWELL_CLI WORK_FOLDER NODE_FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cli=$1 work=$2 node_folder=$3
if ! cmp -s "$here/package-lock.json" "$node_folder/package-lock.json" ||
  [ ! -f "$node_folder/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$node_folder"
  cp "$here/package.json" "$here/package-lock.json" "$node_folder/"
  (cd "$node_folder" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/report_page_browser_test.mjs" "$cli" "$work" "$node_folder"
