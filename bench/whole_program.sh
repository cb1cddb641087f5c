#!/usr/bin/env bash
# Whole-program benchmark, where users meet the program: the report written to
# /dev/null and into a pipe, each against the cost of moving the report
# through one pipe (the anchor, `cat report | cat > /dev/null`), and every
# machine-readable mode against the report itself, all side by side in one
# run.
#
# Usage: bench/whole_program.sh BINARY
# Environment:
#   COUNT      data sets in the workload (default 500000)
#   ROUNDS     rounds to take the medians over (default 7)
#   RUNS       runs of each command in a round, their median taken (default 3;
#              with hyperfine a warm-up run of each comes first)
#   MODES      the machine-readable modes to time, of: csv tsv json orders
#              tsv-orders (default "csv tsv json orders"); orders is
#              --format=csv --orders
#   REFERENCE  another jkspecies binary: its output must be byte-identical, in
#              the report and every mode timed, and it is timed beside BINARY
#   KEEP       a directory to leave the workload and the outputs in
#   TABLES     "no" leaves out the table input's benchmark (table_input.sh)
#   TIMER      "loop" to use this script's own timing loop even where
#              hyperfine is installed
#
# The workload comes from workload.awk, the same bytes every time. Every run
# must end normally (status 0; for the report, the last prompt last). In each
# round every command runs RUNS times, the order of the commands turned by one
# from round to round, so that none always runs first or last; a round's ratio
# is that of its medians. The summary gives each ratio's median over the
# rounds and its spread (lowest and highest); the report into a pipe is the
# last line. Machine-readable modes run with standard error to /dev/null, the
# workload's warnings included.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY" >&2
  exit 2
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-500000}
rounds=${ROUNDS:-7}
runs=${RUNS:-3}
modes=${MODES:-csv tsv json orders}
reference=${REFERENCE:+$(realpath "$REFERENCE")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v count="$count" -f "$here/workload.awk" > "$work/workload"

# The command-line options of each mode.
options_of() {
  case "$1" in
    report) echo "" ;;
    csv) echo "--format=csv" ;;
    tsv) echo "--format=tsv" ;;
    json) echo "--format=json" ;;
    orders) echo "--format=csv --orders" ;;
    tsv-orders) echo "--format=tsv --orders" ;;
    *)
      echo "unknown mode $1 (csv, tsv, json, orders or tsv-orders)" >&2
      return 1
      ;;
  esac
}

# Runs mode $1 once into $work/$1.out and checks that it ended normally, and
# that the reference writes the same bytes.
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
  if [ -n "$reference" ]; then
    # shellcheck disable=SC2086 # the options are words
    "$reference" $options < "$work/workload" > "$work/reference" 2> "$work/reference.err" || true
    if ! cmp "$work/$mode.out" "$work/reference" || ! cmp "$work/$mode.err" "$work/reference.err"
    then
      echo "the $mode output differs from that of $reference" >&2
      exit 1
    fi
    echo "$mode output byte-identical to that of $reference"
  fi
}

for mode in report $modes; do check_mode "$mode"; done
if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP"
  cp "$work/workload" "$KEEP/"
  for mode in report $modes; do cp "$work/$mode.out" "$KEEP/"; done
fi

# The commands, by name; the names of those timed, in order.
declare -A command
names=()
add() {
  names+=("$1")
  command[$1]=$2
}
add anchor "cat '$work/report.out' | cat > /dev/null"
programs=(jkspecies)
[ -n "$reference" ] && programs+=(reference)
for program in "${programs[@]}"; do
  path=$binary
  [ "$program" = reference ] && path=$reference
  add "$program:report" "'$path' < '$work/workload' > /dev/null"
  add "$program:pipe" "'$path' < '$work/workload' | cat > /dev/null"
  for mode in $modes; do
    add "$program:$mode" "'$path' $(options_of "$mode") < '$work/workload' > /dev/null 2> /dev/null"
  done
done

# use_hyperfine, timer_name, time_once and median.
# shellcheck source=bench/timing.sh
. "$here/timing.sh"

# Times the commands named in the arguments, in that order, RUNS times each;
# prints "name seconds" for each, the median of its runs.
time_commands() {
  local name run
  if use_hyperfine; then
    local list=() warmup=()
    for name in "$@"; do list+=("${command[$name]}"); done
    [ "$runs" -gt 1 ] && warmup=(--warmup 1)
    if ! hyperfine --style none "${warmup[@]}" --runs "$runs" --export-csv "$work/round.csv" \
      "${list[@]}" > /dev/null 2> "$work/hyperfine.log"; then
      cat "$work/hyperfine.log" >&2
      return 1
    fi
    # Columns command, mean, stddev, median, user, system, min, max: the
    # median counted from the end, whatever commas a command holds.
    awk -F, 'NR > 1 { print $(NF - 4) }' "$work/round.csv" | paste -d' ' <(printf '%s\n' "$@") -
  else
    for name in "$@"; do
      for ((run = 0; run < runs; ++run)); do time_once "${command[$name]}"; done | median |
        sed "s/^/$name /"
    done
  fi
}

# Each round, the commands turned by one more place.
: > "$work/times"
for ((round = 0; round < rounds; ++round)); do
  order=("${names[@]:round % ${#names[@]}}" "${names[@]:0:round % ${#names[@]}}")
  time_commands "${order[@]}" | sed "s/^/$round /" >> "$work/times"
  echo "round $((round + 1)) of $rounds done"
done

# The seconds of command $2 in round $1.
seconds() { awk -v r="$1" -v n="$2" '$1 == r && $2 == n { print $3 }' "$work/times"; }

# Prints "median (lowest to highest)" of the ratio of command $1 to command $2
# over the rounds.
ratio() {
  local round
  for ((round = 0; round < rounds; ++round)); do
    awk -v a="$(seconds "$round" "$1")" -v b="$(seconds "$round" "$2")" 'BEGIN { print a / b }'
  done > "$work/ratios"
  echo "$(median < "$work/ratios") ($(sort -g "$work/ratios" | head -n 1 | xargs printf '%.3f') to" \
    "$(sort -g "$work/ratios" | tail -n 1 | xargs printf '%.3f'))"
}
# The median seconds of command $1 over the rounds.
median_seconds() { awk -v n="$1" '$2 == n { print $3 }' "$work/times" | median; }

# Table input, on a table of its own, before the summary.
[ "${TABLES:-}" = no ] || "$here/table_input.sh" "$binary"

echo "workload: $count data sets, $(stat -c %s "$work/workload") bytes in"
echo "timer: $(timer_name), $rounds rounds of $runs runs"
echo "anchor (cat report | cat > /dev/null): $(median_seconds anchor) s"
for program in $(printf '%s\n' "${programs[@]}" | tac); do
  for mode in $modes; do
    echo "$program $mode: $(stat -c %s "$work/$mode.out") bytes out," \
      "$(median_seconds "$program:$mode") s, to the report: $(ratio "$program:$mode" "$program:report")"
  done
  if [ -x /usr/bin/time ] && [ "$program" = jkspecies ]; then
    /usr/bin/time -f "%M" -o "$work/rss" "$binary" < "$work/workload" > /dev/null
    echo "$program report: peak RSS $(cat "$work/rss") KiB"
  fi
  echo "$program report to /dev/null: $(median_seconds "$program:report") s," \
    "to the anchor: $(ratio "$program:report" anchor)"
done
# jkspecies's own last.
for program in $(printf '%s\n' "${programs[@]}" | tac); do
  echo "$program report into a pipe: $(median_seconds "$program:pipe") s," \
    "to the anchor: $(ratio "$program:pipe" anchor)"
done
