#!/usr/bin/env bash
# Installs the program into a temporary prefix and uses it as a desktop would: the entry
# validates, the quillmor: scheme resolves to it, and started from another folder it
# reaches its first frame with the application icon on its window.
set -euo pipefail
build=$1
work=$(mktemp -d)
prefix="$work/prefix"
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
trap 'echo "install_e2e: failed at line $LINENO" >&2' ERR

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/Tovrane.Quillmor.desktop"
desktop-file-validate "$entry"
grep -qx 'MimeType=x-scheme-handler/quillmor;' "$entry"
grep -qx "Exec=$prefix/bin/quillmor %u" "$entry"

# A private XDG setup that knows only this prefix.
update-desktop-database "$prefix/share/applications"
export XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
handler=$(xdg-mime query default x-scheme-handler/quillmor)
[ "$handler" = "Tovrane.Quillmor.desktop" ] || { echo "scheme handler: '$handler'"; exit 1; }

cd /
QT_QPA_PLATFORM=xcb "$prefix/bin/quillmor" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q '\[host\] first frame' "$work/log" && break
  kill -0 $pid 2>/dev/null || { cat "$work/log"; exit 1; }
  sleep 0.05
done
grep -q '\[host\] first frame' "$work/log" || { echo "no first frame"; cat "$work/log"; exit 1; }

# The window's icon as the X server holds it: every size of the shipped image.
# The window is mapped right after the first frame.
icon=
for _ in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null || true); do
    icon=$(xprop -id "$w" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u || true)
    [ -n "$icon" ] && break
  done
  [ -n "$icon" ] && break
  sleep 0.05
done
echo "$icon"
for size in 16 32 48 128; do
  grep -q "Icon ($size x $size)" <<<"$icon" || { echo "no $size px icon on the window"; exit 1; }
done
echo "installed program ok"
