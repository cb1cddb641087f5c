#!/usr/bin/env bash
# Whole-program benchmark: how long jkspecies takes over a batch of data sets,
# against the cost of moving its report through one pipe.
#
# Usage: bench/whole_program.sh BINARY
# Environment:
#   COUNT      data sets in the workload (default 500000)
#   ROUNDS     alternating rounds to take the median over (default 7)
#   REFERENCE  another jkspecies binary: its report must be byte-identical
#   KEEP       a directory to leave the workload and the report in
#   TIMER      "loop" to use this script's own timing loop even where
#              hyperfine is installed
#
# The workload comes from workload.awk, the same bytes every time. The run must
# end normally (status 0, the last prompt last). Each round times the program
# (`BINARY < workload > /dev/null`) and the pipe (`cat report | cat > /dev/null`)
# in turn, the order alternating from round to round, and takes their ratio;
# the median ratio is printed last. hyperfine times the rounds when it is
# installed (3 runs after a warm-up, each command's median); otherwise a timing
# loop of this script's own does, one run per command and round.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY" >&2
  exit 2
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-500000}
rounds=${ROUNDS:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v count="$count" -f "$here/workload.awk" > "$work/workload"

# The run must give whole reports: a diagnostic ends it with status 1.
status=0
"$binary" < "$work/workload" > "$work/report" || status=$?
if [ "$status" -ne 0 ]; then
  echo "jkspecies ended with status $status on the workload:" >&2
  tail -n 1 "$work/report" >&2
  exit 1
fi
if [ "$(tail -c 11 "$work/report" | od -An -c | tr -d ' \n')" != '\r\nTITLE:\r\n' ]; then
  echo "the report does not end with the title prompt" >&2
  exit 1
fi
if [ -n "${REFERENCE:-}" ]; then
  "$REFERENCE" < "$work/workload" > "$work/reference"
  if ! cmp "$work/report" "$work/reference"; then
    echo "the report differs from that of $REFERENCE" >&2
    exit 1
  fi
  echo "report byte-identical to that of $REFERENCE"
fi
if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP"
  cp "$work/workload" "$work/report" "$KEEP/"
fi

program="'$binary' < '$work/workload' > /dev/null"
pipe="cat '$work/report' | cat > /dev/null"

# Prints the seconds one run of the shell command $1 takes.
time_once() {
  local start end
  start=$EPOCHREALTIME
  bash -c "$1"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

use_hyperfine() { [ "${TIMER:-}" != loop ] && command -v hyperfine > /dev/null; }

# Prints the median seconds of each of two commands, in the order given.
time_round() {
  if use_hyperfine; then
    if ! hyperfine --style none --warmup 1 --runs 3 --export-csv "$work/round.csv" "$1" "$2" \
      > /dev/null 2> "$work/hyperfine.log"; then
      cat "$work/hyperfine.log" >&2
      return 1
    fi
    awk -F, 'NR > 1 { print $4 }' "$work/round.csv"
  else
    time_once "$1"
    time_once "$2"
  fi
}

median() {
  sort -g | awk '{ v[NR] = $1 }
    END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

timer=$(use_hyperfine && echo hyperfine || echo "own timing loop")
: > "$work/times"
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then
    times=$(time_round "$program" "$pipe")
    program_time=$(sed -n 1p <<< "$times")
    pipe_time=$(sed -n 2p <<< "$times")
  else
    times=$(time_round "$pipe" "$program")
    pipe_time=$(sed -n 1p <<< "$times")
    program_time=$(sed -n 2p <<< "$times")
  fi
  echo "$program_time $pipe_time" >> "$work/times"
  awk -v r="$round" -v p="$program_time" -v q="$pipe_time" \
    'BEGIN { printf "round %d: jkspecies %.3f s, pipe %.3f s, ratio %.2f\n", r, p, q, p / q }'
done

workload_bytes=$(stat -c %s "$work/workload")
report_bytes=$(stat -c %s "$work/report")
echo "workload: $count data sets, $workload_bytes bytes in, $report_bytes bytes of report"
echo "timer: $timer, $rounds rounds"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "%M" -o "$work/rss" "$binary" < "$work/workload" > /dev/null
  echo "jkspecies peak RSS: $(cat "$work/rss") KiB"
fi
echo "jkspecies median: $(awk '{ print $1 }' "$work/times" | median) s"
echo "one pipe median:  $(awk '{ print $2 }' "$work/times" | median) s"
echo "ratio (median of $rounds rounds): $(awk '{ print $1 / $2 }' "$work/times" | median)"
