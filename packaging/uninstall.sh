#!/bin/sh
# Removes what install.sh installed: the program folder and the files it
# names, and the autostart entry of this folder's monitor. Never the data
# folder ~/.velmora (the sessions and any records not yet sent), nor the
# settings in ~/.config/velmora-team-monitor.
set -eu

name=velmora-team-monitor
data=${XDG_DATA_HOME:-$HOME/.local/share}
program="$data/$name"
manifest="$program/installed-files"

if [ ! -f "$manifest" ]; then
    echo "Velmora Team Monitor is not installed in $program" >&2
    exit 1
fi
while IFS= read -r file; do
    case "$file" in
    "$HOME"/*) rm -f "$file" ;;
    esac
done <"$manifest"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart/$name.desktop"
if [ -f "$autostart" ] && grep -q "^Exec=\"*$program/" "$autostart"; then
    rm -f "$autostart"
fi
rm -rf "$program"
echo "Velmora Team Monitor is removed; its data in $HOME/.velmora is kept."
config="${XDG_CONFIG_HOME:-$HOME/.config}/$name"
if [ -d "$config" ]; then echo "So are its settings in $config."; fi
