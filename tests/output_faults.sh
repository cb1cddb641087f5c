#!/usr/bin/env bash
# Standard output that fails: a full device, a closed descriptor, and (with
# "inject") an I/O error at the Nth write. Each time the run must end with
# status 1, the diagnostic on standard error, and on standard output only whole
# lines of what a sound run writes. --help and --version to a full device end
# with status 1 and a write error on standard error. The input is a regular
# file (which the program reads ahead of the estimates) or, with "pipe" as the
# third argument, a pipe (read in turn).
set -u
binary=$1
mode=${2:-devices}
input_kind=${3:-file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Many data sets, so that the output goes out in many writes.
for i in $(seq 1 3000); do
  printf 'SITE %d\r\n31 5\r\n20 5 3 2 1\r\n' "$i"
done > "$work/input"

# Runs the command given with the input on standard input, as the input kind
# says.
with_input() {
  if [ "$input_kind" = pipe ]; then
    cat "$work/input" | "$@"
  else
    "$@" < "$work/input"
  fi
}

with_input timeout 60 "$binary" > "$work/sound" || fail "the sound run failed"

expect_failure() {
  local name=$1 cause=$2 status=$3
  [ "$status" -eq 1 ] || fail "$name: status $status, expected 1"
  local want="*ERR* IO-09 cannot write standard output: $cause"
  [ "$(cat "$work/errors")" = "$want" ] || fail "$name: standard error was '$(cat -A "$work/errors")'"
  # Lines on standard error end in a line feed alone.
  [ "$(tail -c 1 "$work/errors" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$name: no line feed at the end"
}

if [ "$mode" = devices ]; then
  with_input timeout 20 "$binary" > /dev/full 2> "$work/errors"
  expect_failure "full device" "No space left on device" $?
  with_input timeout 20 "$binary" >&- 2> "$work/errors"
  expect_failure "closed output" "Bad file descriptor" $?
  # A pipe whose reader has gone: with SIGPIPE as it comes (the default) the
  # signal ends the program, as any program in a pipeline; with SIGPIPE
  # ignored the write fails, and that is reported like any failed write.
  with_input timeout 20 bash -c '"$0" | head -c 1000 > /dev/null; exit "${PIPESTATUS[0]}"' \
    "$binary" 2> "$work/errors"
  status=$?
  [ "$status" -eq 141 ] || fail "closed pipe: status $status, expected 141 (SIGPIPE)"
  [ ! -s "$work/errors" ] || fail "closed pipe: standard error was '$(cat -A "$work/errors")'"
  with_input timeout 20 bash -c 'trap "" PIPE; "$0" | head -c 1000 > /dev/null; exit "${PIPESTATUS[0]}"' \
    "$binary" 2> "$work/errors"
  expect_failure "closed pipe, SIGPIPE ignored" "Broken pipe" $?
  # The machine-readable formats, whose data sets are estimated on threads of
  # their own, fail the same way: one diagnostic, status 1. Their input gives
  # far more output than a pipe of 1 MiB holds, so that a closed pipe is met
  # before the run ends.
  for copy in 1 2 3 4 5 6 7 8 9 10; do cat "$work/input"; done > "$work/many"
  for format in csv json; do
    timeout 20 "$binary" --format=$format < "$work/many" > /dev/full 2> "$work/errors"
    expect_failure "$format to a full device" "No space left on device" $?
    timeout 20 "$binary" --format=$format < "$work/many" >&- 2> "$work/errors"
    expect_failure "$format to closed output" "Bad file descriptor" $?
    timeout 20 bash -c '"$0" --format="$2" < "$1" | head -c 1000 > /dev/null; exit "${PIPESTATUS[0]}"' \
      "$binary" "$work/many" "$format" 2> "$work/errors"
    status=$?
    [ "$status" -eq 141 ] || fail "$format to a closed pipe: status $status, expected 141 (SIGPIPE)"
    timeout 20 bash -c 'trap "" PIPE; "$0" --format="$2" < "$1" | head -c 1000 > /dev/null; exit "${PIPESTATUS[0]}"' \
      "$binary" "$work/many" "$format" 2> "$work/errors"
    expect_failure "$format to a closed pipe, SIGPIPE ignored" "Broken pipe" $?
  done
  # Input that cannot be read is reported on standard output like any failure.
  timeout 20 "$binary" <&- > "$work/output" 2> "$work/errors"
  status=$?
  [ "$status" -eq 1 ] || fail "closed input: status $status, expected 1"
  want=$' \r\nTITLE:\r\n*ERR* IO-09 cannot read standard input: Bad file descriptor\r'
  [ "$(cat "$work/output")" = "$want" ] || fail "closed input: output was '$(cat -A "$work/output")'"
  [ ! -s "$work/errors" ] || fail "closed input: standard error was not empty"
  # --help and --version that cannot be written say so as the dialogue does,
  # with status 1.
  for option in --help --version; do
    timeout 20 "$binary" "$option" > /dev/full 2> "$work/errors"
    status=$?
    [ "$status" -eq 1 ] || fail "$option to a full device: status $status, expected 1"
    [ "$(cat "$work/errors")" = '*ERR* IO-09 cannot write standard output: No space left on device' ] ||
      fail "$option to a full device: standard error was '$(cat -A "$work/errors")'"
  done
else
  if ! command -v strace > /dev/null; then
    echo "strace is not installed"
    exit 77
  fi
  # Count the writes of a sound run, to fail the first, some middle and the
  # last. With input that is no terminal the output is written by a thread of
  # its own: -f follows it, and -P keeps to the writes of standard output
  # (strace counts each thread's calls apart; the diagnostic on standard error
  # must not be failed too).
  : > "$work/counted"
  with_input strace -f -P "$work/counted" -o "$work/trace" -e trace=write "$binary" \
    > "$work/counted" 2>&1
  writes=$(grep -c '^[0-9]* *write(1,' "$work/trace")
  [ "$writes" -ge 4 ] || fail "only $writes writes in a sound run"
  for n in 1 2 3 $((writes / 2)) "$writes"; do
    : > "$work/output"
    with_input timeout 60 strace -f -P "$work/output" -o /dev/null -e trace=write \
      -e inject=write:error=EIO:when=$n "$binary" > "$work/output" 2> "$work/errors"
    expect_failure "EIO at write $n" "Input/output error" $?
    size=$(stat -c %s "$work/output")
    if [ "$size" -gt 0 ] && [ "$(tail -c 2 "$work/output" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
      fail "EIO at write $n: output does not end with a whole line"
    fi
    cmp -s -n "$size" "$work/output" "$work/sound" || fail "EIO at write $n: output is not what a sound run writes"
    [ "$size" -lt "$(stat -c %s "$work/sound")" ] || fail "EIO at write $n: nothing was lost?"
  done
  # The same for JSON Lines, whose lines end in a line feed alone.
  "$binary" --format=json < "$work/input" > "$work/sound.json"
  : > "$work/counted"
  strace -f -P "$work/counted" -o "$work/trace" -e trace=write "$binary" --format=json \
    < "$work/input" > "$work/counted" 2>&1
  writes=$(grep -c '^[0-9]* *write(1,' "$work/trace")
  [ "$writes" -ge 4 ] || fail "only $writes writes in a sound JSON run"
  for n in 1 2 $((writes / 2)) "$writes"; do
    : > "$work/output"
    timeout 60 strace -f -P "$work/output" -o /dev/null -e trace=write \
      -e inject=write:error=EIO:when=$n "$binary" --format=json < "$work/input" \
      > "$work/output" 2> "$work/errors"
    expect_failure "JSON, EIO at write $n" "Input/output error" $?
    size=$(stat -c %s "$work/output")
    if [ "$size" -gt 0 ] && [ "$(tail -c 1 "$work/output" | od -An -tx1 | tr -d ' ')" != 0a ]; then
      fail "JSON, EIO at write $n: output does not end with a whole line"
    fi
    cmp -s -n "$size" "$work/output" "$work/sound.json" ||
      fail "JSON, EIO at write $n: output is not what a sound run writes"
    [ "$size" -lt "$(stat -c %s "$work/sound.json")" ] || fail "JSON, EIO at write $n: nothing was lost?"
  done
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "all output faults handled ($mode, input from a $input_kind)"
