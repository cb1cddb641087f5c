#!/usr/bin/env bash
# Peak resident memory of the table reader on two wide tables, with GNU time:
#   header   an incidence table whose header has COLUMNS species (default
#            2,000,000) and one sample row;
#   sites    an abundance table of SITES site columns (default 10,000,000)
#            and three species rows, read with --transpose.
# Usage: bench/table_memory.sh BINARY [DIR]
#   DIR keeps the generated tables (default: a temporary directory); tables
#   already there are used again.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY [DIR]" >&2
  exit 2
fi
binary=$(realpath "$1")
columns=${COLUMNS:-2000000}
sites=${SITES:-10000000}
if [ -n "${2:-}" ]; then
  work=$(realpath "$2")
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
header="$work/header_${columns}.csv"
transposed="$work/sites_${sites}.csv"
if [ ! -s "$header" ]; then
  mawk -v n="$columns" 'BEGIN {
    printf "sample"; for (j = 1; j <= n; ++j) printf ",sp%d", j; printf "\n"
    printf "s1"; for (j = 1; j <= n; ++j) printf (j % 3 == 0 ? ",1" : ",0"); printf "\n" }' > "$header"
fi
if [ ! -s "$transposed" ]; then
  mawk -v n="$sites" 'BEGIN {
    printf "species"; for (j = 1; j <= n; ++j) printf ",s%d", j; printf "\n"
    for (i = 1; i <= 3; ++i) {
      printf "sp%d", i; for (j = 1; j <= n; ++j) printf ",%d", (i + j) % 4; printf "\n" } }' > "$transposed"
fi
measure() {
  local name=$1 file=$2
  shift 2
  local status=0
  /usr/bin/time -f "%M %e" -o "$work/rss" "$binary" "$@" "$file" > /dev/null 2> "$work/errors" || status=$?
  read -r kib seconds < <(tail -n 1 "$work/rss")
  echo "$name: $(stat -c %s "$file") bytes, status $status, peak RSS $kib KiB, $seconds s"
}
measure "header of $columns columns (--input=incidence --format=csv)" "$header" --input=incidence --format=csv
measure "$sites sites (--input=abundance --transpose --format=csv)" "$transposed" --input=abundance --transpose --format=csv
