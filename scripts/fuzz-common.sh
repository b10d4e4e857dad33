# What scripts/fuzz-ci and scripts/fuzz-campaign share (sourced, not run).
#
# Two builds of the same targets:
#   build-fuzz/            the `fuzz` preset: coverage instrumentation only,
#                          for throughput; every timed run uses it.
#   build-fuzz-sanitize/   the `fuzz-sanitize` preset: AddressSanitizer and
#                          UndefinedBehaviorSanitizer; the regressions, every
#                          input a run adds to a corpus and every finding run
#                          again under it before they count.
#
# KORVEDIA_FUZZ_TIMEOUT    seconds one input may take before it counts as a hang (default 10)
# KORVEDIA_FUZZ_JOBS       build jobs (default: all processors)
# KORVEDIA_FUZZ_CHECK_JOBS processes for the sanitizer re-runs (default 4)

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
timeout=${KORVEDIA_FUZZ_TIMEOUT:-10}
build_jobs=${KORVEDIA_FUZZ_JOBS:-$(nproc)}
check_jobs=${KORVEDIA_FUZZ_CHECK_JOBS:-4}
build=build-fuzz
check_build=build-fuzz-sanitize

# Longest input per target: a whole EEPROM image; port traffic of 2047
# operations; machine files one byte past the reader's cap
# (kMaxMachineFileBytes, 128 KB), so that the cap itself is tried; key
# scripts and instruction streams of a few kilobytes.
declare -A max_len=(
    [machine_file]=131073
    [key_script]=4096
    [adaptor_ports]=4096
    [eeprom_record]=128
    [adaptor_data_panel]=128
    [x86_processor]=4096
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Configures and builds both presets.
build_fuzz_targets() {
    local preset
    for preset in fuzz fuzz-sanitize; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j"$build_jobs"
    done
}

# The targets named, or every target the coverage build made.
fuzz_targets() {
    if [ $# -gt 0 ]; then
        printf '%s\n' "$@"
        return
    fi
    local program
    for program in "$build"/fuzz/fuzz_*; do
        [ -x "$program" ] && basename "$program" | sed 's/^fuzz_//'
    done
}

# The lines of a libFuzzer log that say what went wrong.
finding_lines() {
    grep -E 'ERROR|SUMMARY|property failed|runtime error|Test unit written|measuring the key waits' \
        "$1" | head -20 || true
}

# check_inputs TARGET LOG ARTIFACT_PREFIX FILE...: runs each input once under
# the sanitizer build, in KORVEDIA_FUZZ_CHECK_JOBS processes; returns 1 when
# any of them fails (the failing input is written with ARTIFACT_PREFIX).
check_inputs() {
    local target=$1 log=$2 prefix=$3
    shift 3
    [ $# -gt 0 ] || return 0
    local program=$check_build/fuzz/fuzz_$target
    local list
    list=$(mktemp)
    printf '%s\0' "$@" >"$list"
    : >"$log"
    local status=0
    # Chunks of 64 inputs, each chunk one process; a process stops at its
    # first failing input.
    xargs -0 -n 64 -P "$check_jobs" \
        "$program" -timeout="$timeout" -rss_limit_mb=4096 -artifact_prefix="$prefix" \
        <"$list" >>"$log" 2>&1 || status=1
    rm -f "$list"
    return $status
}

# confirm_finding TARGET INPUT LOG: runs a finding of the coverage build
# again under the sanitizer build and says whether it is reproduced there.
confirm_finding() {
    local target=$1 input=$2 log=$3
    if "$check_build/fuzz/fuzz_$target" -timeout="$timeout" -rss_limit_mb=4096 \
        "$input" >"$log" 2>&1; then
        echo "fuzz: $target: $input passes under the sanitizers (a finding of the coverage build only: undefined behaviour or a run that is not repeatable)" >&2
    else
        echo "fuzz: $target: $input fails under the sanitizers too:" >&2
        finding_lines "$log" >&2
    fi
}
