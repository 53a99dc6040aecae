#!/bin/sh
# Makes the Debian package, unpacks it into a temporary root and runs the unpacked
# program from another folder: it must find its installed assets and play 120 frames.
# Also checks that the package carries the desktop entry, the icons and the metadata,
# and prints its installed size. usage: check_package.sh (from anywhere)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"

package=$("$root/scripts/package" | tail -n 1) || { echo "scripts/package failed"; exit 1; }
dpkg-deb -x "$package" "$work/root" || { echo "cannot unpack $package"; exit 1; }
for file in usr/bin/fps usr/share/fps/assets/build.json usr/share/applications/fps.desktop \
            usr/share/metainfo/fps.metainfo.xml usr/share/icons/hicolor/16x16/apps/fps.png \
            usr/share/icons/hicolor/256x256/apps/fps.png; do
    [ -s "$work/root/$file" ] || { echo "the package has no $file"; exit 1; }
done
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && "$work/root/usr/bin/fps" --headless --frames 120 2>&1)
status=$?
if [ $status -ne 0 ] || ! echo "$out" | grep -q "ran 120 frames"; then
    echo "the unpacked program failed (exit $status):"
    echo "$out"
    exit 1
fi
echo "package $(basename "$package"): installed size $(dpkg-deb -f "$package" Installed-Size) KiB"
exit 0
