#!/usr/bin/env bash
# Builds the benchmarks (release) and runs each of them.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages libbenchmark-dev librsvg2-bin openclipart-svg

BUILD_DIR="$REPO_ROOT/build-bench"
cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DVANDRO_BUILD_TESTS=ON -DVANDRO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(build_jobs)"

export QT_QPA_PLATFORM=offscreen
status=0
for bench in "$BUILD_DIR"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" || status=1
done
exit $status
