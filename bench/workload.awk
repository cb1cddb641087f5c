# A deterministic batch workload for jkspecies: `count` data sets (default
# 500000), each a title line, an "S t" line and the frequencies, on one line or,
# for the larger data sets, on several.
#
# The mix: most data sets have 2 to 12 classes, some 20 and some 50. The
# frequencies fall off from the first class, as sampled communities do, so
# that every data set gets a whole report rather than a diagnostic. They are
# spelled as plain integers, with decimals ("7.0", "7.", "3.25"), separated by
# blanks or commas, and with repeat counts ("3*1") for runs of equal values.
#
# The generator is its own: a Park-Miller sequence from a fixed seed, exact in
# the double arithmetic of every awk, so that mawk and gawk write the same bytes.
#
# Usage: awk -v count=N -f workload.awk > workload

function next_random() {
  state = (state * 48271) % 2147483647
  return state
}

# A whole number from lo to hi, both included.
function uniform(lo, hi) {
  return lo + next_random() % (hi - lo + 1)
}

# True with a chance of `percent` in 100.
function chance(percent) {
  return next_random() % 100 < percent
}

function class_count(  roll) {
  roll = next_random() % 100
  if (roll < 88) return uniform(2, 12)
  if (roll < 96) return 20
  return 50
}

# One frequency as written in the input: an integer most of the time, else a
# decimal spelling of it or a value with a fraction.
function spelling(value,  roll) {
  roll = next_random() % 100
  if (roll < 70) return sprintf("%d", value)
  if (roll < 82) return sprintf("%d.0", value)
  if (roll < 88) return sprintf("%d.", value)
  if (value == 0) return "0"
  # A quarter more or less, so the value stays positive.
  fraction = (roll < 94) ? ".25" : ".75"
  fractional[class] = 1
  return sprintf("%d%s", value - 1, fraction)
}

function separator(  roll) {
  roll = next_random() % 100
  if (roll < 80) return " "
  if (roll < 95) return ", "
  return ","
}

# f_1 .. f_n falling off by a ratio from 35% to 85% per class, with f_2 >= 1
# so that no data set rests on one class alone.
function make_profile(n,  i, first, ratio, level) {
  first = uniform(8, 400)
  ratio = uniform(35, 85) / 100
  level = first
  for (i = 1; i <= n; ++i) {
    f[i] = int(level + 0.5)
    level = level * ratio
  }
  if (f[2] < 1) f[2] = 1
}

function write_data_set(number,  n, i, line, lines, total, text, run) {
  n = class_count()
  make_profile(n)
  total = 0
  line = ""
  lines = ""
  i = 1
  while (i <= n) {
    # A run of equal values may go out as one repeat count.
    run = 1
    while (i + run <= n && f[i + run] == f[i]) ++run
    if (run >= 2 && chance(60)) {
      text = sprintf("%d*%d", run, f[i])
      total += run * f[i]
    } else {
      run = 1
      delete fractional
      class = i
      text = spelling(f[i])
      total += (class in fractional) ? f[i] - 1 + (fraction == ".25" ? 0.25 : 0.75) : f[i]
    }
    if (line == "") {
      line = text
    } else if (length(line) > 60 && chance(30)) {
      lines = lines line "\n"
      line = text
    } else {
      line = line separator() text
    }
    i += run
  }
  # S is the number of species seen: the sum of the frequencies, rounded up.
  S = int(total)
  if (S < total) ++S
  printf "SITE %d\n", number
  if (chance(10)) printf "%d. %d\n", S, n
  else printf "%d %d\n", S, n
  printf "%s%s\n", lines, line
}

BEGIN {
  if (count == "") count = 500000
  state = 20240611
  for (k = 1; k <= count; ++k) write_data_set(k)
}
