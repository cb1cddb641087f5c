#!/usr/bin/env bash
# BIOM benchmark: a 5,000-sample x 200,000-feature BIOM 2.1 file with 1 %
# nonzeros, written by python3-biom-format (bench/biom_table.py), estimated
# per sample on CPUS CPUs (taskset), with its wall time and peak memory
# beside `cat FILE > /dev/null` and `cat FILE | cat > /dev/null`; then its
# TSV export (biom-format's to_tsv) and its long form, which must give the
# same rows byte for byte.
#
# Usage: bench/biom_table.sh BINARY [DIR]
#   DIR keeps the generated files (default: a temporary directory, removed
#   after); files already there are used again. The default size takes
#   about 4.3 GB of disk (the TSV export is 4 GB) and about 80 s to write.
# Environment: SAMPLES, FEATURES, DENSITY (default 5000, 200000, 0.01),
#   CPUS (default 5), ROUNDS (default 3: the median of the BIOM runs).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY [DIR]" >&2
  exit 2
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
samples=${SAMPLES:-5000}
features=${FEATURES:-200000}
density=${DENSITY:-0.01}
cpus=${CPUS:-5}
rounds=${ROUNDS:-3}
if [ -n "${2:-}" ]; then
  work=$(realpath "$2")
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
/usr/bin/python3 "$here/biom_table.py" "$work" "$samples" "$features" "$density"
table="$work/table.biom"
pin=()
if command -v taskset > /dev/null && [ "$(nproc)" -ge "$cpus" ]; then
  pin=(taskset -c "0-$((cpus - 1))")
fi

# Runs a command line under GNU time; prints "SECONDS KIB".
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@"
  tail -n 1 "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

nonzeros=$(/usr/bin/python3 -c "import h5py, sys; print(h5py.File(sys.argv[1])['observation/matrix/data'].shape[0])" "$table")
echo "table: $samples samples x $features features, $nonzeros nonzeros, $(stat -c %s "$table") bytes"
echo "CPUs: ${pin[*]:-all}"

: > "$work/biom_times"
for _ in $(seq "$rounds"); do
  measure "${pin[@]}" "$binary" --input=abundance --format=csv "$table" \
    > /dev/null 2> /dev/null < /dev/null || true
  measure "${pin[@]}" sh -c '"$0" --input=abundance --format=csv "$1" > "$2"' \
    "$binary" "$table" "$work/biom.csv" >> "$work/biom_times"
done
seconds=$(awk '{ print $1 }' "$work/biom_times" | median)
kib=$(awk '{ print $2 }' "$work/biom_times" | median)
echo "BIOM 2.1, abundance per sample: $seconds s (median of $rounds), peak RSS $kib KiB" \
  "($(awk -v k="$kib" -v n="$nonzeros" 'BEGIN { printf "%.2f", k * 1024 / n }') bytes a nonzero)"
read -r s k < <(measure "${pin[@]}" sh -c '"$0" --input=incidence --group=site --format=csv "$1" > /dev/null 2>&1' "$binary" "$table")
echo "BIOM 2.1, incidence by site: $s s, peak RSS $k KiB"
read -r s k < <(measure "${pin[@]}" sh -c 'cat "$1" | "$0" --input=abundance --format=csv > "$2"' "$binary" "$table" "$work/piped.csv")
echo "BIOM 2.1 through a pipe: $s s, peak RSS $k KiB (the program and cat)"
cmp "$work/biom.csv" "$work/piped.csv"
read -r s k < <(measure sh -c 'cat "$0" > /dev/null' "$table")
echo "cat FILE > /dev/null: $s s"
read -r s k < <(measure sh -c 'cat "$0" | cat > /dev/null' "$table")
echo "cat FILE | cat > /dev/null: $s s"

read -r s k < <(measure "${pin[@]}" sh -c '"$0" --input=abundance --format=csv "$1" > "$2"' "$binary" "$work/table.tsv" "$work/tsv.csv")
echo "its TSV export ($(stat -c %s "$work/table.tsv") bytes): $s s, peak RSS $k KiB"
cmp "$work/biom.csv" "$work/tsv.csv" && echo "  the same rows, byte for byte"
read -r s k < <(measure "${pin[@]}" sh -c '"$0" --input=abundance --sample=sample --species=feature --count=count --format=csv "$1" > "$2"' "$binary" "$work/table.long.csv" "$work/long.csv")
echo "its long form ($(stat -c %s "$work/table.long.csv") bytes): $s s, peak RSS $k KiB"
cmp "$work/biom.csv" "$work/long.csv" && echo "  the same rows, byte for byte"
