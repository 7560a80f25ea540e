#!/bin/sh
# Runs a test on a private session bus whose secret service (gnome-keyring) holds an unlocked
# login keyring in a throwaway home: the real key store is tried without the user's keyring.
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c 'printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
