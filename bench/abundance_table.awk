# A deterministic abundance table for jkspecies' table input: a header
# "site,sp1,...", then `rows` sites (default 2000) of `columns` species
# (default 50000), each cell a count of individuals. Species j is found at a
# site with a chance of 0.6 / (1 + j / 5000), and then with 1 to
# 1 + int(200 / (1 + j / 2000)) individuals, all as likely: the commonest
# species have counts of up to three digits, the rarest a few individuals,
# so that cells of one, two and three digits all occur side by side and
# every frequency class holds species.
#
# The generator is the Park-Miller sequence of workload.awk, exact in the
# double arithmetic of every awk, so that mawk and gawk write the same bytes.
#
# Usage: awk -v rows=N -v columns=M -f abundance_table.awk > table.csv

BEGIN {
  if (rows == "") rows = 2000
  if (columns == "") columns = 50000
  state = 20240612
  modulus = 2147483647
  printf "site"
  for (j = 1; j <= columns; ++j) {
    printf ",sp%d", j
    threshold[j] = int(modulus * 0.6 / (1 + j / 5000))
    most[j] = 1 + int(200 / (1 + j / 2000))
  }
  printf "\n"
  for (i = 1; i <= rows; ++i) {
    printf "site %d", i
    for (j = 1; j <= columns; ++j) {
      state = (state * 48271) % modulus
      if (state >= threshold[j]) {
        printf ",0"
      } else {
        state = (state * 48271) % modulus
        printf ",%d", 1 + state % most[j]
      }
    }
    printf "\n"
  }
}
