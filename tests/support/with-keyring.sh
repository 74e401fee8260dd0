#!/usr/bin/env bash
# Runs a command on a private D-Bus session with an unlocked gnome-keyring, so tests use
# the real Secret Service without touching the user's own keyring.
set -eu
exec dbus-run-session -- bash -c '
  echo -n "quillmor-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  # Wait until the Secret Service answers on the bus.
  for i in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  exec "$@"' _ "$@"
