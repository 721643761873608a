#!/bin/sh
# Installs Velmora Team Monitor for the user who runs it, without root:
#   the program folder   ~/.local/share/velmora-team-monitor/ (TALV, TALV-update)
#   the launcher         ~/.local/bin/velmora-team-monitor
#   the menu entry       ~/.local/share/applications/velmora-team-monitor.desktop
#   the icons, metainfo  ~/.local/share/icons/hicolor/..., ~/.local/share/metainfo/
# The user owns the program folder, so the monitor updates itself there.
# The programs use the system's Qt and KDE libraries: when one is missing,
# nothing is installed and the Debian packages to install are named.
# uninstall.sh (also kept in the program folder) removes what this installed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
name=velmora-team-monitor
data=${XDG_DATA_HOME:-$HOME/.local/share}
program="$data/$name"
bin="$HOME/.local/bin"
manifest="$program/installed-files"

missing=$(ldd "$here/opt/$name/TALV" "$here/opt/$name/TALV-update" 2>/dev/null |
    awk '/=> not found/ { print $1 }' | sort -u)
if [ -n "$missing" ]; then
    echo "Velmora Team Monitor needs libraries this system does not have:" >&2
    packages=""
    for library in $missing; do
        package=$(awk -v library="$library" '$1 == library { print $2 }' "$here/libraries")
        echo "  $library${package:+ (Debian package $package)}" >&2
        packages="$packages${package:+ $package}"
    done
    [ -n "$packages" ] && echo "Install them with:  sudo apt-get install$packages" >&2
    echo "Nothing was installed." >&2
    exit 1
fi

mkdir -p "$program" "$bin" "$data/applications" "$data/metainfo"
cp -a "$here/opt/$name/." "$program/"
cp "$here/uninstall.sh" "$program/uninstall.sh"
: >"$manifest"
keep() { echo "$1" >>"$manifest"; }

ln -sfn "$program/TALV" "$bin/$name"
keep "$bin/$name"
# The menu entry starts the program of this folder, whatever the PATH says.
sed "s|^Exec=.*|Exec=\"$program/TALV\"|" "$here/usr/share/applications/$name.desktop" \
    >"$data/applications/$name.desktop"
keep "$data/applications/$name.desktop"
cp "$here/usr/share/metainfo/"*.xml "$data/metainfo/"
for file in "$here/usr/share/metainfo/"*.xml; do keep "$data/metainfo/$(basename "$file")"; done
for icon in "$here"/usr/share/icons/hicolor/*/apps/$name.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$data/icons/hicolor/$size/apps"
    cp "$icon" "$data/icons/hicolor/$size/apps/"
    keep "$data/icons/hicolor/$size/apps/$name.png"
done

echo "Velmora Team Monitor is installed in $program"
echo "Start it from the application menu or with: $bin/$name"
case ":$PATH:" in
*":$bin:"*) ;;
*) echo "($bin is not on your PATH yet: on Debian it is from your next login; until then use the whole path.)" ;;
esac
echo "Remove it with: $program/uninstall.sh"
