#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz") and runs each for SECONDS, on
# JOBS processes (default 1), starting from the corpus of fuzz/corpus. Exits non-zero
# when a target finds an input that breaks a property; the input is then in
# build/fuzz/findings/<target>/.
#   fuzz/run.sh 60          # the short run of CI
#   fuzz/run.sh 1800 14     # a campaign of 30 minutes on 14 processes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
jobs=${2:-1}

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$(nproc)" > /dev/null

status=0
for target in dialogue free_form_reader table_source csv_lines program; do
  work=build/fuzz/work/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$work" "$findings"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=8192
           -dict=fuzz/jkspecies.dict
           -artifact_prefix="$findings/" -print_final_stats=1)
  if [ "$jobs" -gt 1 ]; then
    options+=(-fork="$jobs")
  fi
  echo "== fuzz_$target for ${seconds}s on $jobs process(es)"
  if ! build/fuzz/fuzz/fuzz_$target "${options[@]}" "$work" fuzz/corpus/$target \
      fuzz/regressions/$target 2>&1 | tail -n 25; then
    status=1
  fi
  if [ -n "$(ls -A "$findings")" ]; then
    echo "findings of fuzz_$target:"
    ls -l "$findings"
    status=1
  fi
done
exit $status
