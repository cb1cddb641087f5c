# Random data sets, a few hundred, give the program's tables bit for bit:
# frequencies typed in the program's dialogue, and tables of samples or
# sites by species.

# Frequency data sets of every kind the dialogue reads: whole and fractional
# counts, negative ones, S below the sum of the frequencies (which fails),
# no classes and up to 50.
random_frequencies <- function(n) {
  lapply(seq_len(n), function(i) {
    t <- sample(c(0:8, 0:8, 12, 20, 50), 1L)
    f <- stats::rpois(t, stats::runif(1L, 0.5, 30))
    if (i %% 7 == 0) f <- f + round(stats::runif(t, -2, 2), 2)
    S <- sum(f) + stats::rpois(1L, 20) + if (i %% 11 == 0) -sum(f) else 0
    if (i %% 13 == 0) S <- S + 0.25
    list(f = f, S = S)
  })
}

dialogue_text <- function(sets) {
  unlist(lapply(seq_along(sets), function(i) {
    s <- sets[[i]]
    number <- function(v) sprintf("%.17g", v)
    c(sprintf("SET %d", i), paste(number(s$S), length(s$f)),
      if (length(s$f)) paste(number(s$f), collapse = " ") else "")
  }))
}

bind_tables <- function(tables) do.call(rbind, lapply(tables, as.data.frame))

test_that("random frequencies give the program's rows and order rows", {
  skip_without_program()
  set.seed(17)
  sets <- random_frequencies(300)
  input <- dialogue_text(sets)
  # With samples, the finite form of K samples: K = 7 refuses the data sets
  # with a class above it (DS-04) and leaves out f_7; K = 51 keeps all 50.
  for (levels in list(list(alpha = NULL, level = 0.95, args = character()),
                      list(alpha = 0.1, level = 0.9, args = c("--alpha=0.1", "--level=0.9")),
                      list(alpha = NULL, level = 0.95, samples = 7, args = "--samples=7"),
                      list(alpha = NULL, level = 0.95, samples = 51, args = "--samples=51"))) {
    r <- suppressWarnings(lapply(sets, function(s) {
      jackknife(s$f, s$S, levels$alpha, levels$level, samples = levels$samples)
    }))
    args <- c("--format=csv", levels$args)
    expected <- run_program(args, input = input, status = 1L, warnings = TRUE)
    rows <- bind_tables(r)
    expect_program_table(rows, expected, ignore = c("data_set", "title"))
    expect_true(any(rows$status != "ok"))
    if (identical(levels$samples, 7)) expect_true(any(rows$status == "DS-04"))
    order_rows <- bind_tables(lapply(r, orders))
    expected <- run_program(c(args, "--orders"), input = input, status = 1L, warnings = TRUE)
    expect_program_table(order_rows, expected, ignore = c("data_set", "title"))
  }
})

random_counts <- function(rows, species, mean) {
  m <- matrix(stats::rpois(rows * species, stats::rexp(species, 1 / mean)), rows, species)
  colnames(m) <- sprintf("sp%d", seq_len(species))
  m
}

test_that("random incidence tables give the program's rows, grouped and transposed", {
  skip_without_program()
  set.seed(1717)
  for (i in 1:40) {
    samples <- sample(c(1:12, 30, 60, 120), 1L)
    counts <- random_counts(samples, sample(0:30, 1L), mean = stats::runif(1L, 0.05, 1.5))
    # Group names with what CSV must quote, in a random order of appearance.
    group <- sample(c("plot A", "plot, B", "plot \"C\"", "D"), samples, replace = TRUE)
    x <- data.frame(counts, check.names = FALSE)
    x$group <- group
    rownames(x) <- sprintf("sample %d", seq_len(samples))
    r <- suppressWarnings(jackknife_incidence(x, group = "group"))
    file <- write_table(x, "sample")
    args <- c("--input=incidence", "--group=group", "--format=csv")
    expect_program_table(r, run_program(args, file, status = status_of(r), warnings = TRUE))
    expect_program_table(orders(r), run_program(c(args, "--orders"), file, status = status_of(r), warnings = TRUE))
    limit <- suppressWarnings(jackknife_incidence(x, group = "group", coefficients = "limit"))
    expect_program_table(limit, run_program(c(args, "--coefficients=limit"), file,
                                            status = status_of(limit), warnings = TRUE))

    by_columns <- suppressWarnings(jackknife_incidence(t(counts), group = group, samples = "columns"))
    expect_identical(as.data.frame(by_columns), as.data.frame(r))
    transposed <- rbind(group = group, t(counts))
    colnames(transposed) <- rownames(x)
    transposed_file <- write_table(as.data.frame(transposed), "species")
    expect_program_table(by_columns, run_program(c(args, "--transpose"), transposed_file, status = status_of(r),
                                                 warnings = TRUE))
  }
})

test_that("random community matrices give the program's rows, site by site and pooled", {
  skip_without_program()
  set.seed(171717)
  for (i in 1:40) {
    sites <- sample(1:10, 1L)
    x <- random_counts(sites, sample(0:40, 1L), mean = stats::runif(1L, 0.5, 40))
    rownames(x) <- sprintf("site %d", seq_len(sites))
    r <- suppressWarnings(jackknife_abundance(x))
    file <- write_table(as.data.frame(x), "site")
    args <- c("--input=abundance", "--format=csv")
    expect_program_table(r, run_program(args, file, status = status_of(r), warnings = TRUE))
    expect_program_table(orders(r), run_program(c(args, "--orders"), file, status = status_of(r), warnings = TRUE))

    # Pooled by group: each group's counts added, species by species, are the
    # program's sites.
    group <- sample(c("north", "south", "east"), sites, replace = TRUE)
    pooled <- suppressWarnings(jackknife_abundance(x, group = group))
    sums <- rowsum(x, group, reorder = FALSE)
    expect_program_table(pooled, run_program(args, write_table(as.data.frame(sums), "site"),
                                                 status = status_of(pooled), warnings = TRUE))
  }
})

test_that("a large community matrix, read in blocks on several threads, gives the program's rows", {
  skip_without_program()
  set.seed(17171717)
  # 6000 sites x 400 species: blocks of 163 rows, on more than one thread,
  # and more data sets than one batch of estimates.
  x <- random_counts(6000, 400, mean = 2)
  rownames(x) <- sprintf("site %d", seq_len(nrow(x)))
  file <- tempfile(fileext = ".csv")
  writeLines(c(paste(c("site", colnames(x)), collapse = ","),
               do.call(paste, c(list(rownames(x)), as.data.frame(x), sep = ","))), file)
  r <- suppressWarnings(jackknife_abundance(x))
  args <- c("--input=abundance", "--format=csv")
  expect_program_table(r, run_program(args, file, status = status_of(r), warnings = TRUE))
  expect_program_table(orders(r), run_program(c(args, "--orders"), file, status = status_of(r),
                                               warnings = TRUE))
  # Doubles read as integers are.
  storage.mode(x) <- "double"
  expect_identical(suppressWarnings(jackknife_abundance(x)), r)
})
