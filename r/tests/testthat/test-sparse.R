# Sparse matrices (Matrix's dgCMatrix and dgTMatrix, and what converts to
# them) and tables of species as rows (samples = "columns"), for incidence
# and abundance: each gives, bit for bit, what the dense matrix of samples as
# rows gives, and the program's rows; the sparse matrix is read as its
# nonzero cells, never laid out densely.

random_table <- function(samples, species) {
  m <- matrix(stats::rpois(samples * species, stats::rexp(species, 1 / 3)), samples, species,
              dimnames = list(sprintf("s%d", seq_len(samples)), sprintf("sp%d", seq_len(species))))
  m[stats::runif(length(m)) < 0.6] <- 0
  m
}

test_that("sparse matrices and species as rows give what the dense matrix gives", {
  skip_if_not_installed("Matrix")
  set.seed(27)
  for (i in 1:12) {
    x <- random_table(sample(c(1:12, 40, 90), 1L), sample(1:40, 1L))
    group <- sample(c("north", "south", "east"), nrow(x), replace = TRUE)
    calls <- list(
      function(t, ...) jackknife_incidence(t, ...),
      function(t, ...) jackknife_incidence(t, group = group, ...),
      function(t, ...) jackknife_incidence(t, group = group, coefficients = "limit", ...),
      function(t, ...) jackknife_abundance(t, ...),
      function(t, ...) jackknife_abundance(t, group = group, ...))
    for (call in calls) {
      want <- suppressWarnings(call(x))
      for (form in list(Matrix::Matrix(x, sparse = TRUE), methods::as(x, "TsparseMatrix"))) {
        got <- suppressWarnings(call(form))
        got_t <- suppressWarnings(call(Matrix::t(form), samples = "columns"))
        dense_t <- suppressWarnings(call(t(x), samples = "columns"))
        for (other in list(got, got_t, dense_t)) expect_identical(values_of(other), values_of(want))
      }
    }
  }
})

test_that("a species-as-rows table gives the program's rows with --transpose", {
  skip_without_program()
  skip_if_not_installed("Matrix")
  set.seed(2727)
  x <- random_table(30, 25)
  file <- write_table(as.data.frame(t(x)), "species")
  for (kind in c("abundance", "incidence")) {
    f <- if (kind == "abundance") jackknife_abundance else jackknife_incidence
    args <- c(paste0("--input=", kind), "--transpose", "--format=csv")
    expected <- run_program(args, file, status = 1L - all(suppressWarnings(f(t(x), samples = "columns"))$status == "ok"),
                            warnings = TRUE)
    for (table in list(t(x), Matrix::Matrix(t(x), sparse = TRUE))) {
      r <- suppressWarnings(f(table, samples = "columns"))
      expect_program_table(r, expected, ignore = if (kind == "incidence") "title" else character())
    }
  }
})

test_that("repeated cells of a dgTMatrix are added; stored zeros are none", {
  skip_if_not_installed("Matrix")
  triplets <- Matrix::sparseMatrix(i = c(1, 1, 2, 2, 3), j = c(2, 2, 1, 3, 3), x = c(2, 3, 1, 0, 4),
                                   dims = c(3, 3), repr = "T")
  dense <- as.matrix(triplets)
  expect_identical(dense[1, 2], 5)
  for (f in list(jackknife_abundance, jackknife_incidence)) {
    expect_identical(values_of(suppressWarnings(f(triplets))), values_of(suppressWarnings(f(dense))))
  }
})

test_that("a sparse cell that is no count is named row by row", {
  skip_if_not_installed("Matrix")
  dense <- matrix(0, 4, 5, dimnames = list(letters[1:4], LETTERS[1:5]))
  dense[1, 5] <- 1
  dense[3, 4] <- -2
  dense[4, 1] <- 0.5
  sparse <- Matrix::Matrix(dense, sparse = TRUE)
  expect_error(jackknife_abundance(sparse), 'row 3 \\("c"\\), column 4 \\("D"\\) of x holds -2')
  expect_error(jackknife_incidence(sparse), 'row 3 \\("c"\\), column 4 \\("D"\\) of x holds -2')
  expect_error(jackknife_incidence(Matrix::t(sparse), samples = "columns"),
               'row 1 \\("A"\\), column 4 \\("d"\\) of x holds 0.5')
  sparse[2, 2] <- NA
  expect_error(jackknife_abundance(sparse), 'row 2 \\("b"\\), column 2 \\("B"\\) of x holds NA')
  expect_error(jackknife_incidence(sparse, group = "site"), "a sparse matrix holds no group column")
})

test_that("a sparse matrix is never laid out densely", {
  skip_if_not_installed("Matrix")
  # A million samples by two hundred thousand species: 1.6 TB of doubles.
  set.seed(5)
  x <- Matrix::sparseMatrix(i = sample.int(1e6, 3000, TRUE), j = sample.int(2e5, 3000, TRUE),
                            x = 1, dims = c(1e6, 2e5))
  expect_warning(whole <- jackknife_incidence(x), "t is capped at 50")
  expect_identical(whole$samples, 1000000L)
  expect_identical(whole$S, as.double(sum(Matrix::colSums(x) > 0)))
})
