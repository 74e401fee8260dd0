#!/usr/bin/env bash
# Runs a Windows test program under wine, in a private throw-away prefix inside the
# build tree, and hands back its exit code.
#
#   wine-run.sh --root DIR [--timeout SECONDS] [--] PROGRAM.exe [ARGS...]
#   wine-run.sh --root DIR --prepare     create the prefix (once; safe in parallel)
#   wine-run.sh --root DIR --shutdown    end the prefix's wineserver and its processes
#
# QM_WINE_TIMEOUT, when set, is the default for --timeout.
set -u

root=
timeout_s=${QM_WINE_TIMEOUT:-60}
mode=run
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --prepare) mode=prepare; shift ;;
    --shutdown) mode=shutdown; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ -z "$root" ]; then
  echo "wine-run.sh: --root is required" >&2
  exit 2
fi

find_tool() {
  local candidate
  for candidate in "$@"; do
    if command -v "$candidate" >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
  done
  return 1
}
# Debian's wine64 package alone installs only the loader under /usr/lib/wine.
wine=$(find_tool wine wine64 /usr/lib/wine/wine64) || { echo "wine-run.sh: wine not found" >&2; exit 2; }
wineserver=$(find_tool wineserver /usr/lib/wine/wineserver) || {
  echo "wine-run.sh: wineserver not found" >&2
  exit 2
}

mkdir -p "$root"
root=$(cd "$root" && pwd)
export WINEPREFIX="$root/prefix"
export WINESERVER="$wineserver"
export WINEARCH=win64
export WINEDEBUG=-all
# No desktop menu entries, no offer to install .NET or the HTML engine, and no debugger
# (a crash ends the program with its exception code).
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
# Nothing of wine's lands in the user's home or reaches the user's display.
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

# Raised when the prefix's settings change, so that older prefixes are made anew.
prefix_version=2
ready_mark="$WINEPREFIX/.quillmor-ready"
prefix_ready() { [ "$(cat "$ready_mark" 2>/dev/null)" = "$prefix_version" ]; }

prepare_prefix() {
  prefix_ready && return 0
  local log="$root/prefix-setup.log"
  exec 9>"$root/prefix.lock"
  if ! flock -w 300 9; then
    echo "wine-run.sh: timed out waiting for $root/prefix.lock" >&2
    exit 2
  fi
  if ! prefix_ready; then
    [ -d "$WINEPREFIX" ] && timeout -k 5 30 "$wineserver" -k >/dev/null 2>&1 9>&-
    rm -rf "$WINEPREFIX"
    # The null display driver lets hidden windows be created without a display. On a
    # crash wine asks the user first when "Auto" is 0 (a message box nobody answers), so
    # it is 1, with no debugger to start. fd 9 is closed for wine: a lingering wineserver
    # must not keep the lock.
    if ! {
      timeout -k 10 240 "$wine" wineboot -i &&
        timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f &&
        timeout -k 10 60 "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
          /v Auto /t REG_SZ /d 1 /f &&
        { timeout -k 10 60 "$wine" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
          /v Debugger /f || true; } &&
        timeout -k 10 60 "$wineserver" -w
    } >"$log" 2>&1 </dev/null 9>&-; then
      echo "wine-run.sh: could not create the wine prefix:" >&2
      cat "$log" >&2
      exit 2
    fi
    echo "$prefix_version" >"$ready_mark"
  fi
  flock -u 9
  exec 9>&-
}

case "$mode" in
  prepare)
    prepare_prefix
    echo "wine prefix ready: $WINEPREFIX"
    exit 0
    ;;
  shutdown)
    [ -d "$WINEPREFIX" ] && timeout -k 5 30 "$wineserver" -k >/dev/null 2>&1
    exit 0
    ;;
esac

if [ $# -eq 0 ]; then
  echo "wine-run.sh: no program given" >&2
  exit 2
fi
prepare_prefix

# wine's helper processes (wineserver, services, explorer) outlive the program and
# inherit its output: they get files, never CTest's pipes, so CTest does not wait for them.
out=$(mktemp "$root/run.XXXXXX.out")
err=$(mktemp "$root/run.XXXXXX.err")
timeout -k 5 "$timeout_s" "$wine" "$@" >"$out" 2>"$err" </dev/null
rc=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  echo "wine-run.sh: $1 did not end within ${timeout_s}s" >&2
fi
exit "$rc"
