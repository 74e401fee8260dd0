#!/usr/bin/env bash
# Runs a command on a private D-Bus session with an unlocked gnome-keyring, so tests use
# the real Secret Service without touching the user's own keyring. With QM_KEYRING_DIR set
# (the demo), the keyring daemon keeps its files and sockets in that folder, so that it
# neither meets the user's own daemon nor opens the user's keyrings, and the keyring outlives
# the run; the command itself keeps the caller's folders.
set -eu
exec dbus-run-session -- bash -c '
  keyring_env=()
  if [ -n "${QM_KEYRING_DIR:-}" ]; then
    mkdir -p "$QM_KEYRING_DIR/data" "$QM_KEYRING_DIR/run"
    chmod 700 "$QM_KEYRING_DIR" "$QM_KEYRING_DIR/run"
    keyring_env=(XDG_DATA_HOME="$QM_KEYRING_DIR/data" XDG_RUNTIME_DIR="$QM_KEYRING_DIR/run")
  fi
  echo -n "quillmor-test" | env "${keyring_env[@]}" gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  # Wait until the Secret Service answers on the bus (seconds on a loaded machine).
  answers() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
  }
  for i in $(seq 1 600); do
    answers && break
    sleep 0.1
  done
  answers || { echo "with-keyring.sh: the Secret Service did not start" >&2; exit 1; }
  exec "$@"' _ "$@"
