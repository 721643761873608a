#!/bin/sh
# Runs one test with a home, runtime and configuration folder of its own, so
# that tests never see each other's (or the developer's) data folder, lock or
# autostart entry, and with a session bus of its own on which no service is
# ever started on demand. Without one, a program that looks for the session
# bus on a desktop machine (dbus-x11 installed) would launch one on the
# test's X display, and the keyring or the portal activated there would show
# its prompts on that display. The folders and the bus go afterwards, also
# when the test is stopped.
dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-test.XXXXXX") || exit 1
bus=""
finish() {
    [ -n "$bus" ] && kill "$bus" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

mkdir -m 700 "$dir/home" "$dir/runtime" "$dir/xdg"
HOME="$dir/home"
XDG_RUNTIME_DIR="$dir/runtime"
XDG_CONFIG_HOME="$dir/home/.config"
XDG_DATA_HOME="$dir/home/.local/share"
XDG_CACHE_HOME="$dir/home/.cache"
# The system's settings too: an admin's /etc/xdg/velmora-team-monitor on the
# machine would name another service.
XDG_CONFIG_DIRS="$dir/xdg"
export HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_DIRS
# Nor the developer's desktop session: the X server a test starts is its
# whole session, and tests of Wayland sessions set up their own.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS DISPLAY

config="$(dirname "$0")/data/private-session-bus.conf"
dbus-daemon --config-file="$config" --nofork --print-address=1 >"$dir/bus-address" 2>/dev/null &
bus=$!
tries=0
while [ ! -s "$dir/bus-address" ] && [ "$tries" -lt 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus-address")
if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
    echo "run-isolated: dbus-daemon did not start" >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS

"$@"
