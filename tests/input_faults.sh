#!/usr/bin/env bash
# Standard input that fails to read (an I/O error at the Nth read, injected
# with strace) in the middle of a long run, from a regular file, which the
# program reads ahead of the estimates: the run must end with status 1,
# nothing on standard error, and on standard output what a sound run writes
# up to the prompts of the data set being read, then the diagnostic naming it.
set -u
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! command -v strace > /dev/null; then
  echo "strace is not installed"
  exit 77
fi

# Several reads' worth (the program reads 256 KiB at a time).
for i in $(seq 1 30000); do
  printf 'SITE %d\r\n31 5\r\n20 5 3 2 1\r\n' "$i"
done > "$work/input"
timeout 60 "$binary" < "$work/input" > "$work/sound" || fail "the sound run failed"
# A read is counted where it takes the input file, in any thread (-f).
reads=$(strace -f -P "$work/input" -o /dev/stdout -e trace=read "$binary" < "$work/input" 2> /dev/null |
  grep -c 'read(0,')
[ "$reads" -ge 4 ] || fail "only $reads reads in a sound run"

for n in 1 2 3; do
  timeout 60 strace -f -P "$work/input" -o /dev/null -e trace=read \
    -e inject=read:error=EIO:when=$n "$binary" < "$work/input" > "$work/output" 2> "$work/errors"
  status=$?
  [ "$status" -eq 1 ] || fail "EIO at read $n: status $status, expected 1"
  [ ! -s "$work/errors" ] || fail "EIO at read $n: standard error was '$(cat -A "$work/errors")'"
  last=$(tail -n 1 "$work/output")
  # The data set being read, as the diagnostic names it; none when the first
  # read fails, before any title.
  number=$(printf '%s' "$last" | sed -n \
    's/^\*ERR\* IO-09 cannot read standard input: Input\/output error (after input line [0-9]*) (data set \([0-9]*\) "SITE \1")\r$/\1/p')
  if [ "$n" -eq 1 ]; then
    [ "$last" = $'*ERR* IO-09 cannot read standard input: Input/output error\r' ] ||
      fail "EIO at read 1: the last line was '$last'"
    number=1
  elif [ -z "$number" ]; then
    fail "EIO at read $n: the last line was '$last'"
    continue
  fi
  before=$(($(stat -c %s "$work/output") - ${#last} - 1))
  cmp -s -n "$before" "$work/output" "$work/sound" ||
    fail "EIO at read $n: the output before the diagnostic is not what a sound run writes"
  # Before it, the results of every data set before the one being read.
  results=$(head -c "$before" "$work/output" | grep -c '^ INTERPOLATED N ')
  [ "$results" -eq $((number - 1)) ] ||
    fail "EIO at read $n: $results results before the diagnostic of data set $number"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "all input faults handled"
