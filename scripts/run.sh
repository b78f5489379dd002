#!/usr/bin/env bash
# Builds a release build and starts the application on the user's display.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD_DIR="$REPO_ROOT/build-release"
cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVANDRO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target VANDRODesktop -j "$(build_jobs)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): cannot start VANDRODesktop." >&2
    echo "Run it from a desktop session, or under xvfb-run." >&2
    exit 1
fi

exec "$BUILD_DIR/VANDRODesktop" "$@"
