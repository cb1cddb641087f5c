#!/usr/bin/env bash
# The R package's source tarball, as a user gets it.
# "tests": installed with compiler flags that would fuse multiply-adds and
# allow fast-math were the package to let them through, its testthat tests
# run against the program (JKSPECIES_BINARY), none of them skipped but those
# of a suggested package that is not installed (Matrix, bit64, dplyr,
# phyloseq, biomformat), which are named.
# "check": `R CMD check --as-cran --no-manual` finds no ERROR and no WARNING.
# Usage: r_package_test.sh tests|check R_FOUND R TARBALL PROGRAM
# Exits 77 (skipped) where R or Rcpp is missing.
set -u
mode=$1 found=$2 R=$3 tarball=$4 program=$5
if [ "$found" != ON ] || [ ! -x "$R" ]; then
  echo "R and Rcpp are not installed (Debian: r-base-dev r-cran-rcpp r-cran-testthat)"
  exit 77
fi
Rscript="$(dirname "$R")/Rscript"
if ! "$Rscript" -e 'quit(status = if (requireNamespace("testthat", quietly = TRUE)) 0 else 1)'; then
  echo "testthat is not installed (Debian: r-cran-testthat)"
  exit 77
fi
[ -f "$tarball" ] || { echo "FAIL: no $tarball (cmake --build --target r-package)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAKEFLAGS="-j$(nproc)"
# Nothing from the user's own R set-up.
export R_LIBS_USER="$work/none" R_PROFILE_USER="$work/none" R_ENVIRON_USER="$work/none"

case $mode in
  tests)
    # Flags that change the tests' values when they reach the core.
    hostile="-O3 -ffast-math -ffp-contract=fast"
    grep -qw fma /proc/cpuinfo 2> /dev/null && hostile="$hostile -mfma"
    printf 'CXX20FLAGS = %s\nCXXFLAGS = %s\n' "$hostile" "$hostile" > "$work/Makevars"
    mkdir "$work/library"
    if ! R_MAKEVARS_USER="$work/Makevars" "$R" CMD INSTALL -l "$work/library" \
        "$tarball" > "$work/install.log" 2>&1; then
      cat "$work/install.log"
      echo "FAIL: R CMD INSTALL"
      exit 1
    fi
    grep -q -e "$hostile" "$work/install.log" || { echo "FAIL: the flags did not reach the build"; exit 1; }
    tar -xzf "$tarball" -C "$work" jkspecies/tests
    JKSPECIES_BINARY="$program" "$Rscript" -e '
      .libPaths(c(commandArgs(TRUE)[1], .libPaths()))
      results <- as.data.frame(testthat::test_dir(commandArgs(TRUE)[2], package = "jkspecies",
                                                  load_package = "installed",
                                                  stop_on_failure = TRUE))
      optional <- c("Matrix", "bit64", "dplyr", "phyloseq", "biomformat")
      absent <- optional[!vapply(optional, requireNamespace, logical(1L), quietly = TRUE)]
      if (length(absent)) message("not installed, so their tests are skipped: ", toString(absent))
      if (sum(results$skipped) > 0 && !length(absent)) stop("tests were skipped")
      if (sum(results$failed) > 0 || any(results$error)) stop("tests failed")
    ' "$work/library" "$work/jkspecies/tests/testthat"
    ;;
  check)
    # The comparisons with the program are the other test's. The check asks
    # no network: no CRAN look-ups (its repository is an empty one here), no
    # clock from the web.
    cd "$work" || exit 1
    mkdir -p repository/src/contrib
    : > repository/src/contrib/PACKAGES
    echo "options(repos = c(CRAN = 'file://$work/repository'))" > profile.R
    env -u JKSPECIES_BINARY R_PROFILE_USER="$work/profile.R" _R_CHECK_CRAN_INCOMING_REMOTE_=false \
      _R_CHECK_SYSTEM_CLOCK_=false "$R" CMD check --as-cran --no-manual "$tarball" > check.log 2>&1
    status=$?
    cat check.log
    [ $status -eq 0 ] || { echo "FAIL: R CMD check exited with $status"; exit 1; }
    summary=$(grep '^Status: ' check.log)
    case $summary in
      *ERROR* | *WARNING*) echo "FAIL: $summary"; exit 1 ;;
      "Status: "*) ;;
      *) echo "FAIL: no status line"; exit 1 ;;
    esac
    ;;
  *)
    echo "usage: $0 tests|check R_FOUND R TARBALL PROGRAM"
    exit 2
    ;;
esac
