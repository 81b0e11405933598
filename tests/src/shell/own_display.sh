#!/bin/sh
# Runs a command on an Xvfb server of its own. Tests that type into fields
# need their window to keep the keyboard focus, which the windows of other
# tests on a shared display would take.
set -eu
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$number"' EXIT
# The server writes its display number once it takes clients.
while [ ! -s "$number" ]; do
  kill -0 $server 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$number") "$@"
