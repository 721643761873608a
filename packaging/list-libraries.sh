#!/bin/sh
# Prints "<library> <Debian package>" for every shared library the given
# programs load here, for the per-user install to name what a system lacks.
ldd "$@" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' | sort -u | while read -r library path; do
    package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
    package=$(echo "$package" | head -n 1 | cut -d: -f1)
    [ -n "$package" ] && echo "$library $package"
done
exit 0
