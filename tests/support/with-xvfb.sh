#!/usr/bin/env bash
# Runs a command on a private Xvfb that picks a free display itself (-displayfd), so
# whole-program tests can run side by side without racing for display numbers.
set -eu
size=${QM_XVFB_SCREEN:-1600x1000x24}
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 $xvfb 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
