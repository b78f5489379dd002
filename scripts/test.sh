#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test through ctest, headless. With --release as the first argument the
# same suite is built and run as a plain release build, where the allocator and
# the timing differ from the sanitizer build's; it has its own folder,
# build-release-test/, so that run.sh keeps its build-release/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

if [ "${1:-}" = "--release" ]; then
    shift
    BUILD_DIR="$REPO_ROOT/build-release-test"
    cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVANDRO_BUILD_TESTS=ON >/dev/null
else
    BUILD_DIR="$REPO_ROOT/build-test"
    cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANDRO_SANITIZE=ON -DVANDRO_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(build_jobs)"

# Qt keeps process-lifetime allocations, so leak reports would only be noise.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(build_jobs)" "$@"
