#!/usr/bin/env bash
# Each sanitizer's report reaches the file its options name, none goes to stderr: a report of
# a passing test, whose stderr CTest drops, is still counted by scripts/sanitize.
#   check-sanitizer-paths.sh PROBE
set -eu
probe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "check-sanitizer-paths: $*" >&2; exit 1; }
# The options scripts/sanitize gives, with the reports in a folder of this check's own.
run() {
  ASAN_OPTIONS="log_path=$dir/asan:detect_leaks=1" UBSAN_OPTIONS="log_path=$dir/ubsan:halt_on_error=1:print_stacktrace=1" \
    "$probe" "$1" 2>"$dir/stderr" || true
}

run overflow
grep -q 'runtime error: signed integer overflow' "$dir"/ubsan.* 2>/dev/null || fail "undefined behaviour not in its report file"
! grep -q 'runtime error' "$dir/stderr" || fail "undefined behaviour reported on stderr"
rm -f "$dir"/ubsan.* "$dir"/asan.*

run leak
grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$dir"/asan.* 2>/dev/null || fail "leak not in its report file"
! grep -q 'LeakSanitizer' "$dir/stderr" || fail "leak reported on stderr"
[ -z "$(ls "$dir"/ubsan.* 2>/dev/null)" ] || fail "leak written to the undefined-behaviour file"
echo "check-sanitizer-paths: both reports in their own files"
