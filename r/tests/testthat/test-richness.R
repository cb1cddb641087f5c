# Chao's estimate and ACE/ICE of a table take what the table itself says: for
# abundance its n, every count added (those above 50 too), for incidence its
# K samples and m, those holding a species found in at most 10 of them. Each
# value here is worked out as include/jkspecies/jkspecies.h writes it,
# operation by operation, from counts made here, so that it must be the very
# double the package gives, in every layout and orientation of the table.

chao_value <- function(S, f1, f2, A) {
  if (f1 == 0) return(S)
  p <- f2 + 1
  S + A * f1 * (f1 - 1) / (2 * p)
}

# ICE of S species whose frequencies f_1 .. f_10 are `f`, m samples of rare
# species.
ice_value <- function(S, f, m) {
  s_rare <- 0
  n_rare <- 0
  q <- 0
  for (i in 1:10) {
    s_rare <- s_rare + f[i]
    n_rare <- n_rare + i * f[i]
    q <- q + i * (i - 1) * f[i]
  }
  f1 <- f[1]
  c <- (n_rare - f1) / n_rare
  w <- m / (m - 1)
  r <- n_rare * n_rare
  h <- s_rare / c * w * q / r
  positive <- s_rare * m * q > (m - 1) * (n_rare - f1) * n_rare
  g <- if (positive) max(h - 1, 0) else 0
  (S - s_rare) + s_rare / c + f1 / c * g
}

# The table (samples as rows) in each form the package reads: doubles,
# integers, a data frame, a dgCMatrix, and transposed (samples = "columns")
# as a matrix and a dgCMatrix.
layouts <- function(counts) {
  forms <- list(
    list(name = "double matrix", x = counts * 1, samples = "rows"),
    list(name = "integer matrix", x = `storage.mode<-`(counts, "integer"), samples = "rows"),
    list(name = "data frame", x = as.data.frame(counts), samples = "rows"),
    list(name = "transposed", x = t(counts), samples = "columns"))
  if (requireNamespace("Matrix", quietly = TRUE)) {
    forms <- c(forms, list(
      list(name = "dgCMatrix", x = Matrix::Matrix(counts * 1, sparse = TRUE), samples = "rows"),
      list(name = "transposed dgCMatrix", x = Matrix::Matrix(t(counts) * 1, sparse = TRUE),
           samples = "columns")))
  }
  forms
}

test_that("abundance takes every individual of the table, site by site and pooled", {
  set.seed(41)
  # Sites of few species, some of hundreds of individuals: n is not the sum
  # of i f_i over the 50 classes.
  means <- sample(c(0.4, 2, 300), 12, replace = TRUE)
  counts <- matrix(stats::rpois(5 * 12, rep(means, each = 5)), 5, 12,
                   dimnames = list(sprintf("s%d", 1:5), sprintf("sp%d", 1:12)))
  expect_gt(max(counts), 50)
  group <- c("a", "a", "b", "b", "b")
  expected <- function(row) {
    n <- as.double(sum(row))
    chao_value(as.double(sum(row > 0)), as.double(sum(row == 1)), as.double(sum(row == 2)),
               (n - 1) / n)
  }
  for (form in layouts(counts)) {
    sites <- suppressWarnings(jackknife_abundance(form$x, samples = form$samples))
    pooled <- suppressWarnings(jackknife_abundance(form$x, group = group, samples = form$samples))
    for (i in 1:5) {
      expect_identical(sites$chao[i], expected(counts[i, ]), label = paste(form$name, "site", i))
    }
    for (key in c("a", "b")) {
      expect_identical(pooled[key, "chao"], expected(colSums(counts[group == key, ])),
                       label = paste(form$name, "group", key))
    }
  }
})

# 12 samples: samples 1 and 12 hold only species found in 11 or 12 of them,
# so that m = 10 of K = 12; the rare species make ICE's g positive.
incidence_table <- function() {
  present <- list(common = 1:12, nearly = 1:11, a = 2, b = 3, c = 4, d = 5, e = 6, f = 7,
                  g = 8:9, h = 10, i = 11, j = 2:4)
  counts <- matrix(0, 12, length(present), dimnames = list(NULL, names(present)))
  for (j in seq_along(present)) counts[present[[j]], j] <- 2
  counts
}

test_that("incidence takes the samples that hold a rare species", {
  counts <- incidence_table()
  incidence <- colSums(counts > 0)
  f <- vapply(1:11, function(i) sum(incidence == i), numeric(1L))  # t = K - 1
  S <- as.double(sum(incidence > 0))
  rare <- incidence <= 10
  m <- sum(apply(counts[, rare, drop = FALSE] > 0, 1L, any))
  expect_identical(m, 10L)
  expected <- ice_value(S, f, as.double(m))
  expect_false(identical(expected, ice_value(S, f, 12)))  # m is what the value turns on
  for (form in layouts(counts)) {
    got <- suppressWarnings(jackknife_incidence(form$x, samples = form$samples))
    expect_identical(got$ace, expected, label = form$name)
    expect_identical(got$chao, chao_value(S, f[1], f[2], 11 / 12), label = form$name)
  }
  # Two groups: m of each, counted in its own samples.
  group <- rep(c("x", "y"), each = 6)
  for (form in layouts(counts)) {
    grouped <- suppressWarnings(jackknife_incidence(form$x, group = group, samples = form$samples))
    for (key in c("x", "y")) {
      rows <- counts[group == key, , drop = FALSE]
      inc <- colSums(rows > 0)
      K <- nrow(rows)
      # K = 6 samples, at most 10: every species present is rare, those of
      # every sample of class K, a rare class too.
      f_k <- c(vapply(seq_len(K - 1L), function(i) sum(inc == i), numeric(1L)), sum(inc == K))
      m_k <- sum(apply(rows > 0, 1L, any))
      expect_identical(grouped[key, "ace"],
                       ice_value(as.double(sum(inc > 0)), c(f_k, rep(0, 10 - K)), as.double(m_k)),
                       label = paste(form$name, key))
    }
  }
})

test_that("random tables give the same richness columns in every form, grouped or not", {
  skip_if_not_installed("Matrix")
  set.seed(4141)
  columns <- c("chao", "chao_se", "chao_lower", "chao_upper", "ace", "ace_se", "ace_lower",
               "ace_upper", "warnings")
  for (i in 1:10) {
    samples <- sample(c(2:12, 30), 1L)
    species <- sample(3:40, 1L)
    counts <- matrix(stats::rpois(samples * species, stats::rexp(species, 1 / 4)), samples,
                     species)
    counts[stats::runif(length(counts)) < 0.5] <- 0
    group <- sample(c("n", "s"), samples, replace = TRUE)
    for (f in list(jackknife_abundance, jackknife_incidence)) {
      for (g in list(NULL, group)) {
        want <- suppressWarnings(f(counts, group = g))[columns]
        for (form in layouts(counts)) {
          got <- suppressWarnings(f(form$x, group = g, samples = form$samples))[columns]
          row.names(got) <- row.names(want)
          expect_identical(got, want, label = form$name)
        }
      }
    }
  }
})

test_that("typed frequencies give Chao and ACE of S and f alone, as the program's", {
  skip_without_program()
  cases <- list(
    list(f = c(20, 5, 3, 2, 1, 0, 0, 0, 0, 0), S = 31, samples = NULL),
    list(f = c(20, 5, 3, 2, 1), S = 31, samples = NULL),
    list(f = c(4, 3, 6, 3, 1, 0, 0, 0, 0), S = 19, samples = 10),
    list(f = c(0, 4, 2), S = 6, samples = NULL))
  for (case in cases) {
    r <- suppressWarnings(jackknife(case$f, S = case$S, samples = case$samples))
    typed <- c("SET", paste(case$S, length(case$f)), paste(case$f, collapse = " "))
    args <- c("--format=csv", if (!is.null(case$samples)) paste0("--samples=", case$samples))
    expect_program_table(r, run_program(args, input = typed, status = status_of(r), warnings = TRUE),
                         ignore = "title")
  }
})
