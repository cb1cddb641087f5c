#!/usr/bin/env bash
# Table input benchmark: how long jkspecies takes to read a large incidence
# table, against mawk counting the positive cells of each column of the same
# file, the script a user would otherwise write:
#   mawk -F, 'NR>1{for(i=2;i<=NF;i++) if($i>0) c[i]++} END{for(i in c) print i, c[i]}'
#
# Usage: bench/table_input.sh BINARY [ARGUMENT...]
#   times `BINARY ARGUMENT... TABLE`; the arguments default to
#   --input=incidence --format=csv.
# Environment:
#   ROWS, COLUMNS  samples and species of the table (default 2000 and 50000,
#                  about 200 MB of 0/1 cells, from incidence_table.awk)
#   ROUNDS         alternating rounds to take the median over (default 5)
#   KEEP           a directory to keep the table in: one already there with
#                  the same ROWS and COLUMNS is used again
#   TIMER          "loop" to use this script's own timing loop even where
#                  hyperfine is installed
#
# The program must end with status 0. After one warm-up run of each command,
# each round times one run of the program and one of mawk, the order
# alternating from round to round; the medians over the rounds are printed,
# with the rate in MB/s (10^6 bytes per second of the table's size).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY [ARGUMENT...]" >&2
  exit 2
fi
binary=$(realpath "$1")
shift
arguments=("$@")
[ ${#arguments[@]} -gt 0 ] || arguments=(--input=incidence --format=csv)
here=$(cd "$(dirname "$0")" && pwd)
rows=${ROWS:-2000}
columns=${COLUMNS:-50000}
rounds=${ROUNDS:-5}
if ! command -v mawk > /dev/null; then
  echo "mawk is not installed (Debian's package mawk)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP"
  table="$(realpath "$KEEP")/incidence_${rows}x${columns}.csv"
else
  table="$work/incidence.csv"
fi
if [ ! -s "$table" ]; then
  mawk -v rows="$rows" -v columns="$columns" -f "$here/incidence_table.awk" > "$table.part"
  mv "$table.part" "$table"
fi

quoted_arguments=$(printf " '%s'" "${arguments[@]}")
program="'$binary'$quoted_arguments '$table' > /dev/null"
counting="mawk -F, 'NR>1{for(i=2;i<=NF;i++) if(\$i>0) c[i]++} END{for(i in c) print i, c[i]}' '$table' > /dev/null"

# The warm-up run of the program, whose status must be 0.
status=0
bash -c "'$binary'$quoted_arguments '$table' > '$work/output'" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with status $status on the table" >&2
  exit 1
fi
bash -c "$counting"

# shellcheck source=bench/timing.sh
. "$here/timing.sh"

bytes=$(stat -c %s "$table")
rate() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

alternate_rounds "$program" "$counting" mawk "$rounds" "$work/times" ""

program_median=$(awk '{ print $1 }' "$work/times" | median)
mawk_median=$(awk '{ print $2 }' "$work/times" | median)
echo "table: $rows samples x $columns species, $bytes bytes"
echo "command: $(basename "$binary")$(printf ' %s' "${arguments[@]}") TABLE"
echo "timer: $(timer_name), $rounds rounds"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "%M" -o "$work/rss" bash -c "$program"
  echo "program peak RSS: $(cat "$work/rss") KiB"
fi
echo "program median: $program_median s ($(rate "$program_median") MB/s)"
echo "mawk median:    $mawk_median s ($(rate "$mawk_median") MB/s)"
echo "ratio program / mawk (median of $rounds rounds): $(awk '{ print $1 / $2 }' "$work/times" | median)"
