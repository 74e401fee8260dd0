#!/usr/bin/env bash
# Runs a command on a private Xvfb that picks a free display itself (-displayfd), so
# whole-program tests can run side by side without racing for display numbers.
set -eu
size=${QM_XVFB_SCREEN:-1600x1000x24}
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
# Xvfb writes its display number once it takes clients; a loaded machine can take seconds
# for that. Reading the pipe waits exactly as long (an end of file: Xvfb did not start).
display=
read -r -t 120 display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
