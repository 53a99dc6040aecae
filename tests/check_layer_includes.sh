#!/bin/sh
# The include rules the compiler cannot see: files of the game and the kit include no
# third-party or system header (those sit on every compiler's path), public headers
# (<layer>/include/, platform/) none but glm's, and game files include only
# platform/*.h and their own game/ headers. The ad networks' sources may use libraries
# (that is where a store's ad clients plug in); their public headers may not.
# Usage: check_layer_includes.sh <src directory>. Prints each offending line.
set -u
src="$1"
status=0
for layer in game kit; do
    [ -d "$src/$layer" ] || continue
    # Angle brackets: the standard library only (its headers have no '/' or '.').
    if grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$src/$layer" --include='*.h' --include='*.cpp'; then
        status=1
    fi
done
for public in "$src"/*/include "$src/platform"; do
    [ -d "$public" ] || continue
    if grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$public" | grep -vE '#\s*include\s*<glm/'; then
        status=1
    fi
done
if [ -d "$src/game" ] && grep -rnE '^\s*#\s*include\s*"' "$src/game" --include='*.h' --include='*.cpp' |
    grep -vE '#\s*include\s*"(platform|game)/'; then
    status=1
fi
[ "$status" -eq 0 ] && echo "layer includes are clean"
exit "$status"
