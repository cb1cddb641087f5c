#!/usr/bin/env bash
# The R package against the program on one community matrix: how long
# jackknife_abundance() takes on a sites x species matrix in R's memory,
# against `jkspecies --input=abundance --format=csv` reading the same table
# from a CSV file. Both give a data set per site, with every order computed.
#
# Usage: bench/r_abundance.sh BINARY TARBALL
#   BINARY   the program (build/release/jkspecies)
#   TARBALL  the R package (build/release/r/jkspecies_<version>.tar.gz),
#            installed into a scratch library
# Environment:
#   SITES, SPECIES  the matrix (default 100000 and 200): integer counts,
#                   Poisson with a mean per species drawn from an exponential
#                   of mean 3, a fixed seed
#   ROUNDS          rounds to take the medians over (default 7)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BINARY TARBALL" >&2
  exit 2
fi
binary=$(realpath "$1")
tarball=$(realpath "$2")
sites=${SITES:-100000}
species=${SPECIES:-200}
rounds=${ROUNDS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/library"
MAKEFLAGS="-j$(nproc)" R CMD INSTALL -l "$work/library" "$tarball" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }

# The matrix, kept for R, and its CSV table for the program, the site's name
# in the first column.
Rscript -e '
  args <- commandArgs(TRUE)
  set.seed(2024)
  sites <- as.integer(args[1]); species <- as.integer(args[2])
  x <- matrix(rpois(sites * species, rep(rexp(species, 1 / 3), each = sites)), sites, species,
              dimnames = list(sprintf("site %d", seq_len(sites)), sprintf("sp%d", seq_len(species))))
  saveRDS(x, file.path(args[3], "matrix.rds"), compress = FALSE)
  lines <- do.call(paste, c(list(rownames(x)), as.data.frame(x), sep = ","))
  writeLines(c(paste(c("site", colnames(x)), collapse = ","), lines), file.path(args[3], "table.csv"))
' "$sites" "$species" "$work"

# Rounds alternate between the two, from one R session: the program's run
# (started with system2, reading the CSV, its output to /dev/null) and
# jackknife_abundance() on the matrix already in memory. Each reports the
# median of its wall-clock times and of its CPU times (user + system).
Rscript -e '
  args <- commandArgs(TRUE)
  library(jkspecies, lib.loc = args[1])
  binary <- args[4]
  table <- file.path(args[2], "table.csv")
  x <- readRDS(file.path(args[2], "matrix.rds"))
  program_args <- c("--input=abundance", "--format=csv", shQuote(table))
  # The same rows as the program writes, every number the same double.
  r <- suppressWarnings(jackknife_abundance(x))
  out <- system2(binary, program_args, stdout = TRUE)
  program <- read.csv(text = out, colClasses = "character", na.strings = character())
  stopifnot(identical(nrow(r), nrow(program)),
            all(jkspecies:::shortest_text(r$estimate) == program$estimate),
            all(jkspecies:::shortest_text(r$upper) == program$upper))
  cpu <- function(t) sum(t[c("user.self", "sys.self", "user.child", "sys.child")], na.rm = TRUE)
  rounds <- as.integer(args[3])
  times <- matrix(NA_real_, rounds, 4L)
  for (i in seq_len(rounds)) {
    p <- system.time(system2(binary, program_args, stdout = FALSE))
    a <- system.time(suppressWarnings(jackknife_abundance(x)))
    times[i, ] <- c(p[["elapsed"]], cpu(p), a[["elapsed"]], cpu(a))
  }
  m <- apply(times, 2L, stats::median)
  cat(sprintf("order rows: %d\n", nrow(orders(r))))
  cat(sprintf("program (reading the CSV): median %.3f s wall, %.3f s CPU\n", m[1], m[2]))
  cat(sprintf("jackknife_abundance(): median %.3f s wall, %.3f s CPU\n", m[3], m[4]))
  cat(sprintf("ratio R / program, median of %d rounds: %.2f wall\n", rounds,
              stats::median(times[, 3] / times[, 1])))
' "$work/library" "$work" "$rounds" "$binary"
echo "matrix: $sites sites x $species species of integers; table $(stat -c %s "$work/table.csv") bytes"
