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
#
#   install.sh [--service https://ADDRESS] [--ca-file PEM-FILE]
#
# The options write the user's settings file that names the team's service
# (~/.config/velmora-team-monitor/service.conf, replacing one that is there);
# the CA file is copied beside it. Without them the settings stay as they are.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
name=velmora-team-monitor
data=${XDG_DATA_HOME:-$HOME/.local/share}
program="$data/$name"
bin="$HOME/.local/bin"
manifest="$program/installed-files"
config="${XDG_CONFIG_HOME:-$HOME/.config}/$name"

usage() {
    echo "Usage: $0 [--service https://ADDRESS] [--ca-file PEM-FILE]" >&2
    exit 2
}
service=""
ca_file=""
while [ $# -gt 0 ]; do
    case "$1" in
    --service) [ $# -ge 2 ] || usage; service=$2; shift 2 ;;
    --service=*) service=${1#--service=}; shift ;;
    --ca-file) [ $# -ge 2 ] || usage; ca_file=$2; shift 2 ;;
    --ca-file=*) ca_file=${1#--ca-file=}; shift ;;
    *) usage ;;
    esac
done
case "$service" in
"") ;;
*[\"\'[:space:]]*) echo "The service's address has a blank or a quote: $service" >&2; exit 2 ;;
https://?*) ;;
*) echo "The service's address must begin with https://, not: $service" >&2; exit 2 ;;
esac
if [ -n "$ca_file" ] && ! grep -q "BEGIN CERTIFICATE" "$ca_file" 2>/dev/null; then
    echo "$ca_file is no PEM certificate file" >&2
    exit 2
fi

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

if [ -n "$service$ca_file" ]; then
    mkdir -p "$config"
    {
        echo "# Written by install.sh: the service this user's monitor talks to."
        echo "[service]"
        if [ -n "$service" ]; then echo "url=\"$service\""; fi
        if [ -n "$ca_file" ]; then
            cp "$ca_file" "$config/ca.pem"
            echo "ca-file=\"$config/ca.pem\""
        fi
    } >"$config/service.conf.new"
    mv "$config/service.conf.new" "$config/service.conf"
    echo "The service is set in $config/service.conf"
fi

echo "Velmora Team Monitor is installed in $program"
echo "Start it from the application menu or with: $bin/$name"
case ":$PATH:" in
*":$bin:"*) ;;
*) echo "($bin is not on your PATH yet: on Debian it is from your next login; until then use the whole path.)" ;;
esac
echo "Remove it with: $program/uninstall.sh"
