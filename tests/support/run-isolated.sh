#!/usr/bin/env bash
# Runs one test with a private, empty HOME and runtime folder, so that no test reads or
# writes the developer's own settings, keyring or sockets. Each run gets a folder of its own
# under the one named: two runs of one test side by side (a stress run) would otherwise share
# the keyring and the program's single-instance socket, and the second would wipe the
# first's. A passing run's folder goes; a failing run's stays for a look.
set -eu
base=$1; shift
mkdir -p "$base"
home=$(mktemp -d "$base/XXXX")
mkdir -p "$home/runtime" "$home/config" "$home/data" "$home/cache" "$home/tmp"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
       XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
status=0
"$@" || status=$?
[ "$status" -ne 0 ] || rm -rf "$home"
exit "$status"
