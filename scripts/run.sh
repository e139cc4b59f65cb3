#!/usr/bin/env bash
# Starts the window; until the window is built, shows the command-line front end at work.
set -euo pipefail
build=${1:-build}
if [ -x "$build/quelvo" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "No display available: run it under a virtual display with 'xvfb-run -a $build/quelvo'." >&2
    exit 1
  fi
  exec "$build/quelvo" "$@"
fi
exec "$build/quelvo-cli" --seed 1 add 0 0 add 3 0 add 0 4 mst stats
