#!/usr/bin/env bash
# Whole-program benchmark: how long jkspecies takes over a batch of data sets,
# against the cost of moving its output through one pipe; for the report and
# for the machine-readable formats on the same workload.
#
# Usage: bench/whole_program.sh BINARY
# Environment:
#   COUNT      data sets in the workload (default 500000)
#   ROUNDS     alternating rounds to take the median over (default 7)
#   MODES      which outputs to time, of: report csv orders json (default
#              "report csv json"); orders is --format=csv --orders
#   REFERENCE  another jkspecies binary: its output must be byte-identical, in
#              every mode timed
#   KEEP       a directory to leave the workload and the outputs in
#   TIMER      "loop" to use this script's own timing loop even where
#              hyperfine is installed
#
# The workload comes from workload.awk, the same bytes every time. Every run
# must end normally (status 0; for the report, the last prompt last). Each
# round times the program (`BINARY [FORMAT] < workload > /dev/null`) and the
# pipe (`cat output | cat > /dev/null`, of that mode's own output) in turn, the
# order alternating from round to round, and takes their ratio; the median
# ratio of each mode is printed last, the report's on the last line; before
# that summary, table_input.sh times the table input.
# hyperfine times the rounds when it is installed (3 runs after a warm-up, each
# command's median); otherwise a timing loop of this script's own does, one run
# per command and round.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY" >&2
  exit 2
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-500000}
rounds=${ROUNDS:-7}
modes=${MODES:-report csv json}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v count="$count" -f "$here/workload.awk" > "$work/workload"

# The command-line options of each mode.
options_of() {
  case "$1" in
    report) echo "" ;;
    csv) echo "--format=csv" ;;
    orders) echo "--format=csv --orders" ;;
    json) echo "--format=json" ;;
    *)
      echo "unknown mode $1 (report, csv, orders or json)" >&2
      return 1
      ;;
  esac
}

# Runs mode $1 once into $work/$1.out and checks that it ended normally.
check_mode() {
  local mode=$1 options status=0
  options=$(options_of "$mode")
  # shellcheck disable=SC2086 # the options are words
  "$binary" $options < "$work/workload" > "$work/$mode.out" 2> "$work/$mode.err" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "jkspecies $options ended with status $status on the workload:" >&2
    tail -n 1 "$work/$mode.out" "$work/$mode.err" >&2
    exit 1
  fi
  if [ "$mode" = report ] &&
    [ "$(tail -c 11 "$work/$mode.out" | od -An -c | tr -d ' \n')" != '\r\nTITLE:\r\n' ]; then
    echo "the report does not end with the title prompt" >&2
    exit 1
  fi
  if [ -n "${REFERENCE:-}" ]; then
    # shellcheck disable=SC2086 # the options are words
    "$REFERENCE" $options < "$work/workload" > "$work/reference" 2> "$work/reference.err" || true
    if ! cmp "$work/$mode.out" "$work/reference" || ! cmp "$work/$mode.err" "$work/reference.err"
    then
      echo "the $mode output differs from that of $REFERENCE" >&2
      exit 1
    fi
    echo "$mode output byte-identical to that of $REFERENCE"
  fi
}

for mode in $modes; do check_mode "$mode"; done
if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP"
  cp "$work/workload" "$KEEP/"
  for mode in $modes; do cp "$work/$mode.out" "$KEEP/"; done
fi

# shellcheck source=bench/timing.sh
. "$here/timing.sh"
hyperfine_runs=3

# Times mode $1 against the pipe of its own output; its rounds go to
# $work/$1.times, one line "program pipe" each.
time_mode() {
  local mode=$1
  alternate_rounds "'$binary' $(options_of "$mode") < '$work/workload' > /dev/null 2> /dev/null" \
    "cat '$work/$mode.out' | cat > /dev/null" pipe "$rounds" "$work/$mode.times" "$mode "
}

for mode in $modes; do time_mode "$mode"; done

# Table input, on a table of its own, before the summary.
"$here/table_input.sh" "$binary"

echo "workload: $count data sets, $(stat -c %s "$work/workload") bytes in"
echo "timer: $(timer_name), $rounds rounds"
# The report last, so that its ratio stays the last line.
for mode in $(tr ' ' '\n' <<< "$modes" | grep -v '^report$'; tr ' ' '\n' <<< "$modes" | grep '^report$'); do
  echo "$mode: $(stat -c %s "$work/$mode.out") bytes out"
  if [ -x /usr/bin/time ]; then
    options=$(options_of "$mode")
    # shellcheck disable=SC2086 # the options are words
    /usr/bin/time -f "%M" -o "$work/rss" "$binary" $options < "$work/workload" > /dev/null 2> /dev/null
    echo "$mode: jkspecies peak RSS: $(cat "$work/rss") KiB"
  fi
  echo "$mode: jkspecies median: $(awk '{ print $1 }' "$work/$mode.times" | median) s"
  echo "$mode: one pipe median:  $(awk '{ print $2 }' "$work/$mode.times" | median) s"
  echo "$mode: ratio (median of $rounds rounds): $(awk '{ print $1 / $2 }' "$work/$mode.times" | median)"
done
