# Bad input is an R error naming where it is; a data set whose computation
# fails is a row with its status and message, and one warning.

counts <- function() {
  matrix(c(1, 0, 2, 0, 3, 1, 0, 0, 1), 3, 3,
         dimnames = list(c("a", "b", "c"), c("sp1", "sp2", "sp3")))
}

test_that("a cell that is no count is an error naming its row and column", {
  for (bad in list(list(value = NA, text = "NA"), list(value = -1, text = "-1"),
                   list(value = 2.5, text = "2.5"), list(value = NaN, text = "NaN"),
                   list(value = Inf, text = "Inf"))) {
    x <- counts()
    x[2, 3] <- bad$value
    message <- sprintf('row 2 \\("b"\\), column 3 \\("sp3"\\) of x holds %s, not a count', bad$text)
    expect_error(jackknife_abundance(x), message)
    expect_error(jackknife_incidence(x), message)
    # Transposed, the same cell is the species' row and the sample's column.
    expect_error(jackknife_incidence(t(x), samples = "columns"),
                 sprintf('row 3 \\("sp3"\\), column 2 \\("b"\\) of x holds %s', bad$text))
  }
  # The first bad cell row by row, as the program reads a table; the group
  # column does not count as a species, but keeps its place in the message.
  x <- data.frame(sp1 = c(1, 0, NA), site = c("u", "v", "u"), sp2 = c(0, -2, 1))
  expect_error(jackknife_incidence(x, group = "site"),
               'row 2 \\("2"\\), column 3 \\("sp2"\\) of x holds -2')
  expect_error(jackknife_abundance(matrix(c(1, 0.5), 1)), "row 1, column 2 of x holds 0.5")
  # In a large matrix, read in blocks on several threads, still the first
  # cell row by row; integers and doubles alike.
  x <- matrix(1L, 6000, 400)
  x[5999, 2] <- -1L
  x[5000, 300] <- NA
  x[5000, 301] <- -3L
  expect_error(jackknife_abundance(x), "row 5000, column 300 of x holds NA")
  storage.mode(x) <- "double"
  x[5000, 300] <- 0.5
  expect_error(jackknife_abundance(x), "row 5000, column 300 of x holds 0.5")
  x <- data.frame(sp1 = c(TRUE, NA), sp2 = c(FALSE, TRUE))
  expect_error(jackknife_incidence(x), 'row 2 \\("2"\\), column 1 \\("sp1"\\) of x holds NA')
})

test_that("a missing group column, or bad groups, are errors", {
  x <- as.data.frame(counts())
  x$site <- c("u", "v", "u")
  expect_error(jackknife_incidence(x, group = "plot"), 'x has no column "plot"')
  expect_error(jackknife_abundance(x, group = "plot"), 'x has no column "plot"')
  expect_error(jackknife_incidence(counts(), group = "site", samples = "columns"),
               'x has no row "site"')
  expect_error(jackknife_incidence(counts(), group = c("u", "v")), "group has 2 values for 3 rows")
  expect_error(jackknife_incidence(counts(), group = c("u", NA, "v")),
               'the group of row 2 \\("b"\\) is NA')
  expect_error(jackknife_incidence(x), 'column 4 \\("site"\\) of x holds character, not counts')
  expect_error(jackknife_incidence(letters), "x must be a matrix, a data frame or a sparse matrix")
  expect_error(jackknife_abundance(matrix("1", 1, 1)), "x holds character values, not counts")
})

test_that("bad frequencies and levels are errors", {
  expect_error(jackknife(c(3, NA, 1)), "f\\[2\\] is NA")
  expect_error(jackknife("3"), "f must be a numeric vector")
  expect_error(jackknife(c(3, 1), S = NA), "S must be one number")
  expect_error(jackknife(c(3, 1), S = c(5, 6)), "S must be one number")
  for (bad in list(0, 1, -0.1, NA_real_, NaN)) {
    expect_error(jackknife(c(3, 1), level = bad), "level must be")
    expect_error(jackknife(c(3, 1), alpha = bad), "alpha must be")
    expect_error(jackknife_abundance(counts(), level = bad), "level must be")
    expect_error(jackknife_incidence(counts(), alpha = bad), "alpha must be")
  }
  for (bad in list(0, -3, 2.5, NA_real_, Inf, 2^64, c(6, 7), "6", TRUE)) {
    expect_error(jackknife(c(3, 1), samples = bad), "samples must be NULL or one whole number")
  }
  expect_error(jackknife_incidence(counts(), coefficients = "exact"), "should be one of")
  expect_error(jackknife(c(3, 1), level = "0.9"), "level must be one number")
  expect_error(jackknife(c(3, 1), alpha = c(0.1, 0.2)), "alpha must be one number")
})

# The warnings `expr` gives, and its value.
with_warnings <- function(expr) {
  messages <- character()
  value <- withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = messages)
}

test_that("a failed computation is a row with its status and one warning naming it", {
  # The variance of the step between orders 1 and 2 is negative.
  run <- with_warnings(jackknife(c(10, 0), S = 5))
  r <- run$value
  expect_identical(r$status, "LI-03")
  expect_match(r$message, "square root")
  expect_identical(r$estimate, NA_real_)
  expect_identical(run$warnings, sprintf('data set 1 "c(10, 0)": LI-03 %s', r$message))
  expect_identical(nrow(orders(r)), 1L)
  expect_identical(orders(r)$order, NA_integer_)

  # Of three sites, the second fails (S = 1 with two classes: a division by
  # zero): it alone is named, once.
  x <- rbind(a = c(1, 1, 2, 0, 3), b = c(2, 0, 0, 0, 0), c = c(3, 1, 1, 2, 1))
  run <- with_warnings(jackknife_abundance(x))
  expect_identical(run$value$status, c("ok", "KO-01", "ok"))
  expect_length(run$warnings, 1L)
  expect_match(run$warnings,
               '^1 of 3 data sets has warnings or failed, data set 2 "b": KO-01 division by zero')

  # More than 50 classes, and values that are not finite, are failures the
  # core reports.
  run <- with_warnings(jackknife(rep(1, 51)))
  expect_identical(run$value$status, "DS-01")
  expect_length(run$warnings, 1L)
  run <- with_warnings(jackknife(c(1, Inf)))
  expect_identical(run$value$status, "DS-02")
  expect_length(run$warnings, 1L)
  # A species seen in more samples than there are.
  run <- with_warnings(jackknife(c(5, 2, 1), S = 10, samples = 2))
  expect_identical(run$value$status, "DS-04")
  expect_length(run$warnings, 1L)
})

test_that("nothing is printed while estimating", {
  expect_silent(jackknife(c(20, 5, 3, 2, 1), S = 31))
  expect_silent(jackknife_abundance(rbind(a = c(1, 1, 2, 0, 3), c = c(3, 1, 1, 2, 1))))
  expect_output(suppressWarnings(jackknife(c(10, 0), S = 5)), NA)
})
