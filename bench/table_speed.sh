#!/usr/bin/env bash
# Table reading speed on two large tables, an incidence table of 0/1 cells
# (incidence_table.awk) and an abundance table of counts of one to three
# digits (abundance_table.awk), each about 2 GB, beside what the system
# takes to hand over the same bytes:
#   cat TABLE > /dev/null        one read of the file
#   cat TABLE | cat > /dev/null  the bytes through a pipe
# and for each binary given (the program now, and another to compare, such
# as an older build), `BINARY --input=KIND --format=csv TABLE`:
#   file, 1 CPU    taskset -c $ONE_CPU (default 0), the table a regular file
#   file, N CPUs   taskset -c $CPUS (default 0-4)
#   pipe, 1 CPU    taskset -c $ONE_CPU sh -c 'cat TABLE | BINARY ...'
#   pipe, N CPUs   the same on $CPUS
# Each is timed ROUNDS times (default 3) after a warm-up run, and the median
# is printed with the rate in MB/s (10^6 bytes a second), the nanoseconds a
# byte and, for the program's runs, the peak RSS (GNU time). The outputs of
# every binary must be the same bytes, which is checked.
#
# Usage: bench/table_speed.sh BINARY [OTHER_BINARY...]
# Environment: DIR (where the tables are kept, default a temporary
# directory; tables already there are used again), ROUNDS, ONE_CPU, CPUS,
# INCIDENCE_ROWS (default 20000), ABUNDANCE_ROWS (default 19100), COLUMNS
# (default 50000), KINDS (default "incidence abundance").
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY [OTHER_BINARY...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
binaries=()
for binary in "$@"; do binaries+=("$(realpath "$binary")"); done
rounds=${ROUNDS:-3}
one_cpu=${ONE_CPU:-0}
cpus=${CPUS:-0-4}
columns=${COLUMNS:-50000}
kinds=${KINDS:-incidence abundance}
if [ -n "${DIR:-}" ]; then
  mkdir -p "$DIR"
  dir=$(realpath "$DIR")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
else
  work=$(mktemp -d)
  dir=$work
  trap 'rm -rf "$work"' EXIT
fi
# shellcheck source=bench/timing.sh
. "$here/timing.sh"

# Prints the median seconds of `rounds` runs of the shell command $1, after
# one warm-up run.
seconds_of() {
  bash -c "$1"
  for ((round = 1; round <= rounds; ++round)); do time_once "$1"; done | median
}

row() {  # name seconds bytes [rss]
  awk -v n="$1" -v s="$2" -v b="$3" -v r="${4:-}" 'BEGIN {
    printf "| %s | %.3f s | %.0f MB/s | %.2f ns | %s |\n", n, s, b / s / 1e6, s * 1e9 / b, r }'
}

for kind in $kinds; do
  if [ "$kind" = incidence ]; then
    rows=${INCIDENCE_ROWS:-20000}
  else
    rows=${ABUNDANCE_ROWS:-19100}
  fi
  table="$dir/${kind}_${rows}x${columns}.csv"
  if [ ! -s "$table" ]; then
    mawk -v rows="$rows" -v columns="$columns" -f "$here/${kind}_table.awk" > "$table.part"
    mv "$table.part" "$table"
  fi
  bytes=$(stat -L -c %s "$table")
  echo "$kind: $rows rows x $columns species, $bytes bytes; $rounds rounds, CPUs $one_cpu and $cpus"
  echo
  echo "| command | median | rate | a byte | peak RSS |"
  echo "| --- | ---: | ---: | ---: | ---: |"
  row "cat TABLE > /dev/null" "$(seconds_of "cat '$table' > /dev/null")" "$bytes"
  row "cat TABLE \\| cat > /dev/null" "$(seconds_of "cat '$table' | cat > /dev/null")" "$bytes"
  first_output=""
  for binary in "${binaries[@]}"; do
    name=$(basename "$(dirname "$binary")")/$(basename "$binary")
    program="'$binary' --input=$kind --format=csv"
    bash -c "$program '$table'" > "$work/output" 2> /dev/null || true
    sum=$(sha256sum < "$work/output")
    if [ -z "$first_output" ]; then
      first_output=$sum
    elif [ "$sum" != "$first_output" ]; then
      echo "the output of $binary differs from that of ${binaries[0]}" >&2
      exit 1
    fi
    for place in "$one_cpu:1 CPU" "$cpus:$(taskset -c "$cpus" nproc) CPUs"; do
      set_cpus=${place%%:*}
      label=${place#*:}
      # Some data sets of a table may fail (the status is then 1): that is
      # no failure of the reading.
      file="taskset -c $set_cpus $program '$table' > /dev/null 2>&1 || true"
      /usr/bin/time -f "%M" -o "$work/rss" bash -c "$file"
      row "$name, file, $label" "$(seconds_of "$file")" "$bytes" "$(tail -n 1 "$work/rss") KiB"
      pipe="taskset -c $set_cpus sh -c \"cat '$table' | $program > /dev/null 2>&1 || true\""
      row "$name, pipe, $label" "$(seconds_of "$pipe")" "$bytes"
    done
  done
  echo
done
