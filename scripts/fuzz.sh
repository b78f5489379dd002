#!/usr/bin/env bash
# Builds the fuzz targets (clang++, libFuzzer, ASan+UBSan) into build-fuzz/ and
# runs each of them for the given number of seconds (default 60), at most
# three at a time and at the lowest priority. Seeds come from the tests'
# fixtures and the regression cases; every input that crashes, hangs or runs
# out of memory is left in build-fuzz/findings/<target>/, to be added to
# tests/transfer/data/fuzz-regressions/<target>/.
#   ./scripts/fuzz.sh [seconds per target] [target ...]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages clang

SECONDS_PER_TARGET="${1:-60}"
shift || true
BUILD_DIR="$REPO_ROOT/build-fuzz"
PARALLEL="${FUZZ_PARALLEL:-3}"
# FUZZ_RUNS stops a target after that many executions, whichever comes first.
RUNS="${FUZZ_RUNS:--1}"
# FUZZ_OPTIONS adds libFuzzer options, e.g. "-fork=1 -ignore_timeouts=1" for
# long runs on a busy machine, where a starved input may pass two seconds.
read -r -a EXTRA_OPTIONS <<<"${FUZZ_OPTIONS:-}"

CXX=clang++ cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANDRO_FUZZ=ON -DVANDRO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(build_jobs)"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for binary in "$BUILD_DIR"/fuzz/fuzz_*; do
        [ -f "$binary" ] && [ -x "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
    done
fi

# Seeds of each target: the fixtures the tests read, and the regressions.
seed_dirs() {
    local target="$1"
    local regressions="$REPO_ROOT/tests/transfer/data/fuzz-regressions/$target"
    [ -d "$REPO_ROOT/fuzz/seeds/$target" ] && echo "$REPO_ROOT/fuzz/seeds/$target"
    [ -d "$regressions" ] && echo "$regressions"
    case "$target" in
        svgDocument) echo "$REPO_ROOT/tests/transfer/data/svg" ;;
        presetLibrary) echo "$REPO_ROOT/app/data" ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run_target() {
    local target="$1"
    local corpus="$BUILD_DIR/corpus/$target"
    local findings="$BUILD_DIR/findings/$target"
    mkdir -p "$corpus" "$findings"
    local seeds
    mapfile -t seeds < <(seed_dirs "$target")
    local status=0
    nice -n 19 "$BUILD_DIR/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
        -max_total_time="$SECONDS_PER_TARGET" -runs="$RUNS" -timeout=2 -rss_limit_mb=2048 \
        -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$findings/" "${EXTRA_OPTIONS[@]}" \
        >"$BUILD_DIR/findings/$target.log" 2>&1 || status=$?
    local executions
    # The final statistics, or in fork mode the last progress line.
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD_DIR/findings/$target.log" \
        | grep -o '[0-9]*$' | tail -1 || true)
    if [ -z "$executions" ]; then
        executions=$(grep -o '^#[0-9]*' "$BUILD_DIR/findings/$target.log" | tail -1 | tr -d '#' || true)
    fi
    if [ "$status" -eq 0 ]; then
        echo "$target: clean, $executions executions"
    else
        echo "$target: FAILED (exit $status), see $BUILD_DIR/findings/$target.log and $findings/"
    fi
    return "$status"
}

status=0
pids=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
        sleep 1
    done
    run_target "$target" &
    pids+=("$!")
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
