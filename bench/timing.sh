# shellcheck shell=bash disable=SC2154 # work is the caller's
# Timing for the benchmark scripts, sourced by them: alternating rounds of two
# commands, timed by hyperfine where it is installed (TIMER=loop: by the loop
# below), and their medians. The caller sets `work` (a scratch directory) and
# may set `hyperfine_runs` (runs per command and round, default 1; with more
# than one, a warm-up run comes first and each command's median is taken).

# Prints the seconds one run of the shell command $1 takes.
time_once() {
  local start end
  start=$EPOCHREALTIME
  bash -c "$1"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

use_hyperfine() { [ "${TIMER:-}" != loop ] && command -v hyperfine > /dev/null; }

timer_name() { use_hyperfine && echo hyperfine || echo "own timing loop"; }

# Prints the seconds of each of two shell commands, in the order given.
time_round() {
  local runs=${hyperfine_runs:-1} warmup=()
  if use_hyperfine; then
    [ "$runs" -gt 1 ] && warmup=(--warmup 1)
    if ! hyperfine --style none "${warmup[@]}" --runs "$runs" --export-csv "$work/round.csv" \
      "$1" "$2" > /dev/null 2> "$work/hyperfine.log"; then
      cat "$work/hyperfine.log" >&2
      return 1
    fi
    awk -F, 'NR > 1 { print $4 }' "$work/round.csv"
  else
    time_once "$1"
    time_once "$2"
  fi
}

# Reads numbers, one per line; prints their median.
median() {
  sort -g | awk '{ v[NR] = $1 }
    END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Times the program's command $1 against the command $2 (called $3 in the
# lines printed) over $4 rounds, the order alternating from round to round;
# each round is printed, prefixed by $6, and written to the file $5 as one
# line "program other".
alternate_rounds() {
  local program=$1 other=$2 other_name=$3 rounds=$4 times_file=$5 prefix=$6
  local round times program_time other_time
  : > "$times_file"
  for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then
      times=$(time_round "$program" "$other")
      program_time=$(sed -n 1p <<< "$times")
      other_time=$(sed -n 2p <<< "$times")
    else
      times=$(time_round "$other" "$program")
      other_time=$(sed -n 1p <<< "$times")
      program_time=$(sed -n 2p <<< "$times")
    fi
    echo "$program_time $other_time" >> "$times_file"
    awk -v n="$prefix" -v o="$other_name" -v r="$round" -v p="$program_time" -v q="$other_time" \
      'BEGIN { printf "%sround %d: jkspecies %.3f s, %s %.3f s, ratio %.3f\n", n, r, p, o, q, p / q }'
  done
}
