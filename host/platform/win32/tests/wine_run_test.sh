#!/usr/bin/env bash
# The wine runner: exit codes and output come through, a crash ends with a failing code
# instead of a debugger, a hanging program is stopped, and a process that a program
# leaves behind does not hold the caller up.
#   wine_run_test.sh WINE_RUN ROOT RUNNER_PROBE
set -u
run=$1 root=$2 probe=$3
passed=0 failed=0

check() { # name, condition result (0 = ok), detail
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $1: $3"
  fi
}

# Windows programs end their lines with CR LF.
has_line() { tr -d '\r' <"$2" | grep -qxF "$1"; }

tmp=$(mktemp -d "$root/runner-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

"$run" --root "$root" -- "$probe" exit 3 >"$tmp/out" 2>"$tmp/err"
rc=$?
check "exit code passed on" $([ "$rc" -eq 3 ]; echo $?) "rc=$rc"
check "stdout printed" $(has_line 'to stdout' "$tmp/out"; echo $?) "$(cat "$tmp/out")"
check "stderr printed" $(has_line 'to stderr' "$tmp/err"; echo $?) "$(cat "$tmp/err")"

"$run" --root "$root" -- "$probe" exit 0 >/dev/null 2>&1
rc=$?
check "success passed on" $([ "$rc" -eq 0 ]; echo $?) "rc=$rc"

start=$SECONDS
"$run" --root "$root" --timeout 20 -- "$probe" crash >"$tmp/out" 2>"$tmp/err"
rc=$?
# 0xC0000005 (access violation), cut to the 8 bits a Unix exit status holds.
check "crash ends with a failing code" $([ "$rc" -eq 5 ]; echo $?) "rc=$rc $(cat "$tmp/err")"
check "crash does not wait for a debugger" $([ $((SECONDS - start)) -lt 15 ]; echo $?) "$((SECONDS - start))s"
check "output before a crash printed" $(has_line 'crashing' "$tmp/out"; echo $?) "$(cat "$tmp/out")"

start=$SECONDS
"$run" --root "$root" --timeout 3 -- "$probe" hang >"$tmp/out" 2>"$tmp/err"
rc=$?
check "hanging program stopped" $([ "$rc" -eq 124 ]; echo $?) "rc=$rc"
check "hanging program stopped in time" $([ $((SECONDS - start)) -lt 12 ]; echo $?) "$((SECONDS - start))s"
check "time-out reported" $(grep -q 'did not end within 3s' "$tmp/err"; echo $?) "$(cat "$tmp/err")"

# Read through a pipe, as CTest reads a test's output: the left-behind process must not
# keep the pipe open.
start=$SECONDS
out=$("$run" --root "$root" -- "$probe" linger 2>&1)
rc=$?
out=${out//$'\r'/}
check "lingering child: exit code" $([ "$rc" -eq 0 ]; echo $?) "rc=$rc $out"
check "lingering child: output" $([ "$out" = "left a child behind" ]; echo $?) "$out"
check "lingering child does not hold the pipe" $([ $((SECONDS - start)) -lt 10 ]; echo $?) "$((SECONDS - start))s"

mkdir "$tmp/home"
HOME="$tmp/home" "$run" --root "$root" -- "$probe" exit 0 >/dev/null 2>&1
check "nothing written to the user's home" $([ -z "$(ls -A "$tmp/home")" ]; echo $?) "$(ls -A "$tmp/home")"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
