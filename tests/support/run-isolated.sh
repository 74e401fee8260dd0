#!/usr/bin/env bash
# Runs one test with a private, empty HOME and runtime folder, so that no test reads or
# writes the developer's own settings, keyring or sockets.
set -eu
home=$1; shift
rm -rf "$home"
mkdir -p "$home/runtime" "$home/config" "$home/data" "$home/cache" "$home/tmp"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
       XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
exec "$@"
