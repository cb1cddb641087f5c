# A deterministic incidence table for jkspecies' table input: a header
# "sample,sp1,...", then `rows` samples (default 2000) of `columns` species
# (default 50000), each cell 0 or 1. Species j is present in a sample with a
# chance of 0.5 / (1 + j / 50), from about half the samples for the first to
# about one for the last, so that every frequency class holds species.
#
# The generator is the Park-Miller sequence of workload.awk, exact in the
# double arithmetic of every awk, so that mawk and gawk write the same bytes.
#
# Usage: awk -v rows=N -v columns=M -f incidence_table.awk > table.csv

BEGIN {
  if (rows == "") rows = 2000
  if (columns == "") columns = 50000
  state = 20240611
  modulus = 2147483647
  printf "sample"
  for (j = 1; j <= columns; ++j) {
    printf ",sp%d", j
    threshold[j] = int(modulus * 0.5 / (1 + j / 50))
  }
  printf "\n"
  for (i = 1; i <= rows; ++i) {
    printf "s%d", i
    for (j = 1; j <= columns; ++j) {
      state = (state * 48271) % modulus
      printf (state < threshold[j] ? ",1" : ",0")
    }
    printf "\n"
  }
}
