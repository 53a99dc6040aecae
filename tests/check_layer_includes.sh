#!/bin/sh
# The include rules the compiler cannot see: game files include no third-party or
# system header but glm's (those sit on every compiler's path) and nothing but
# platform/*.h and their own game/ headers; public headers (<layer>/include/,
# platform/) none but glm's either. The kit's, the ad networks' and the tweens' sources link no
# library of their own, so they include none but glm's as well (a layer that comes to
# link one, a store's ad client say, names it here).
# Usage: check_layer_includes.sh <src directory>. Prints each offending line.
set -u
src="$1"
status=0
# Angle brackets: the standard library (its headers have no '/' or '.') and glm.
if [ -d "$src/game" ] && grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$src/game" --include='*.h' --include='*.cpp' |
    grep -vE '#\s*include\s*<glm/'; then
    status=1
fi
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
for layer in kit adnet tween; do
    [ -d "$src/$layer" ] || continue
    if grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$src/$layer" --include='*.h' --include='*.cpp' |
        grep -vE '#\s*include\s*<glm/'; then
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "layer includes are clean"
exit "$status"
