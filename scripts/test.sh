#!/usr/bin/env bash
# Installs the build and test tools, then builds and runs every test:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build: the unit suites (processor,
#      components, editor).
#   2. ThreadSanitizer build: the concurrency tests (test names containing "Thread", see
#      tests/CMakeLists.txt).
#   3. Debug build (JUCE assertions live): pluginval checks the VST3 at strictness 10, editor
#      included, with a few fixed random seeds; then every test, host tests included, and the
#      benchmarks built but not run. The tests come last so that the output ends with ctest's
#      summary of the whole suite.
# Exits non-zero if any build, any test of any pass or any pluginval run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
jobs=${VELTRANE_JOBS:-$(nproc)}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
failed=()

# Sanitizer builds are optimised a little (-O1) so that the DSP tests stay quick; they keep
# the Debug configuration's definitions, so JUCE's assertions stay live there too.
sanitizer_build() {
    local dir=$1 sanitizers=$2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
        -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_SANITIZE="$sanitizers"
    cmake --build "$dir" -j "$jobs" --target veltrane_unit_tests
}

echo "=== ASan + UBSan: unit suites"
if sanitizer_build build/asan address,undefined; then
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1" \
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "${xvfb[@]}" ctest --test-dir build/asan --output-on-failure -j "$jobs" || failed+=("ASan/UBSan tests")
else
    failed+=("ASan/UBSan build")
fi

echo "=== TSan: concurrency tests"
if sanitizer_build build/tsan thread; then
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
        "${xvfb[@]}" ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R Thread --no-tests=error \
        || failed+=("TSan tests")
else
    failed+=("TSan build")
fi

# pluginval (a prebuilt copy beside the repository, see its README) loads the VST3 as a host does
# and checks it at strictness 10: scanning, the editor, audio at several rates and block sizes,
# state, automation, parameter fuzzing from several threads, buses. Each seed is a fixed set of
# random choices, so a failure can be replayed. A JUCE assertion raised in the plug-in counts as a
# failure too.
pluginval=../shared/tools/pluginval/pluginval
pluginval_seeds=(1 0x2a 20240601)
run_pluginval() {
    local bundle=build/debug/Veltrane_artefacts/Debug/VST3/Veltrane.vst3 logs=build/debug/pluginval
    mkdir -p "$logs"
    local seed home log start status
    for seed in "${pluginval_seeds[@]}"; do
        home=$(mktemp -d)
        log="$logs/seed-$seed.log"
        start=$SECONDS
        status=0
        HOME="$home" "${xvfb[@]}" "$pluginval" --strictness-level 10 --random-seed "$seed" \
            --validate "$bundle" > "$log" 2>&1 || status=$?
        rm -rf "$home"
        if (( status == 0 )) && grep -q "JUCE Assertion failure" "$log"; then
            echo "pluginval seed $seed: the plug-in raised JUCE assertions:"
            grep "JUCE Assertion failure" "$log" | sort | uniq -c
            status=1
        fi
        if (( status != 0 )); then
            echo "pluginval seed $seed: FAILED after $((SECONDS - start)) s (log: $log)"
            tail -n 60 "$log"
            return 1
        fi
        echo "pluginval seed $seed: passed in $((SECONDS - start)) s"
    done
}

echo "=== Debug: pluginval, then every test"
if cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCH=ON \
    && cmake --build build/debug -j "$jobs"; then
    if [[ -x "$pluginval" ]]; then
        run_pluginval || failed+=("pluginval")
    else
        echo "pluginval: skipped ($pluginval not found)"
    fi
    if (( ${#failed[@]} )); then
        echo "Failed before the Debug run: ${failed[*]}"
    fi
    "${xvfb[@]}" ctest --test-dir build/debug --output-on-failure -j "$jobs" || failed+=("Debug tests")
else
    failed+=("Debug build")
    echo "Failed: ${failed[*]}"
fi

(( ${#failed[@]} == 0 ))
