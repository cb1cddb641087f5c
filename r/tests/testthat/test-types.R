# Types as R users hold them: bit64's integer64 read as the whole numbers it
# holds (not as its raw bits); a table given to jackknife() refused with the
# functions that take it; NaN, like an infinity, a value that is not finite
# (a DS-02 row, as the Python package has it), and NA an error.

test_that("integer64 columns, matrices, frequencies and groups are read as integers", {
  skip_if_not_installed("bit64")
  counts <- data.frame(sp1 = c(1, 0, 2, 5), sp2 = c(0, 3, 1, 1), sp3 = c(2, 2, 0, 1),
                       row.names = c("a", "b", "c", "d"))
  wide <- counts
  wide$sp2 <- bit64::as.integer64(wide$sp2)
  for (f in list(jackknife_abundance, jackknife_incidence)) {
    expect_identical(values_of(suppressWarnings(f(wide))), values_of(suppressWarnings(f(counts))))
  }
  matrix64 <- bit64::as.integer64(as.matrix(counts))
  dim(matrix64) <- dim(counts)
  expect_identical(values_of(suppressWarnings(jackknife_abundance(matrix64))),
                   values_of(suppressWarnings(jackknife_abundance(unname(as.matrix(counts))))))
  wide$sp3 <- bit64::as.integer64(c(2, -1, 0, 1))
  expect_error(jackknife_abundance(wide), 'row 2 \\("b"\\), column 3 \\("sp3"\\) of x holds -1')
  wide$sp3 <- bit64::as.integer64(c(2, NA, 0, 1))
  expect_error(jackknife_abundance(wide), "column 3 \\(\"sp3\"\\) of x holds NA")
  expect_identical(values_of(jackknife(bit64::as.integer64(c(20, 5, 3, 2, 1)),
                                      S = bit64::as.integer64(31))),
                   values_of(jackknife(c(20, 5, 3, 2, 1), S = 31)))
  keys <- bit64::as.integer64(c("9007199254740993", "7", "9007199254740993", "7"))
  grouped <- suppressWarnings(jackknife_abundance(counts, group = keys))
  expect_identical(grouped$title, c("9007199254740993", "7"))
})

test_that("jackknife() refuses a table and names the functions that take one", {
  m <- matrix(c(20, 5, 3, 2), 2)
  for (table in list(m, as.data.frame(m))) {
    expect_error(jackknife(table), "f must be a vector of frequencies f_1 .. f_t, not a table: .*jackknife_incidence\\(\\).*jackknife_abundance\\(\\)")
  }
  skip_if_not_installed("Matrix")
  expect_error(jackknife(Matrix::Matrix(m, sparse = TRUE)), "not a table")
})

test_that("NaN is a value that is not finite, NA an error", {
  for (call in list(quote(jackknife(c(20, NaN, 3), S = 31)), quote(jackknife(c(20, 5), S = NaN)),
                    quote(jackknife(c(20, Inf), S = 31)))) {
    expect_warning(r <- eval(call), "DS-02")
    expect_identical(r$status, "DS-02")
    expect_identical(r$estimate, NA_real_)
  }
  expect_error(jackknife(c(20, NA, 3)), "f\\[2\\] is NA")
  expect_error(jackknife(c(20, 5), S = NA), "S must be one number")
  # In a table, NaN and NA are both no count.
  expect_error(jackknife_abundance(matrix(c(1, NaN), 1)), "holds NaN, not a count")
})
