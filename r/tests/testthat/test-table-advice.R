# The advice for a table that reads but looks wrong, as the program gives it
# for a file, in the call's one warning and before what it says of the data
# sets: each pitfall in each form of the table (matrix, data frame, sparse,
# samples as columns), and none on the examples and on well-formed tables.

# The texts of the one warning that `expr` gives, before those of its data
# sets ("data set 2 ...", "3 of 10 data sets ..."); character() for none.
advice_of <- function(expr) {
  messages <- character()
  withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  if (length(messages) == 0L) return(character())
  expect_length(messages, 1L)
  texts <- strsplit(messages[1L], "; ", fixed = TRUE)[[1L]]
  data_sets <- grep("^(data set [0-9]+ |[0-9]+ of [0-9]+ data sets )", texts)
  if (length(data_sets)) texts[seq_len(data_sets[1L] - 1L)] else texts
}

# The forms of a table of samples as rows: as given, as a data frame, as a
# dgCMatrix (where Matrix is installed), and transposed with samples =
# "columns"; the last says "row" for "column" and so on.
table_forms <- function(x) {
  forms <- list(list(name = "matrix", x = x, samples = "rows"),
                list(name = "data frame", x = as.data.frame(x), samples = "rows"),
                list(name = "transposed", x = t(x), samples = "columns"))
  if (requireNamespace("Matrix", quietly = TRUE)) {
    forms[[4L]] <- list(name = "dgCMatrix", x = methods::as(x, "CsparseMatrix"), samples = "rows")
  }
  forms
}

# Presences of `species` species in `samples` samples, each species in some
# samples but not all, named like species.
presences <- function(samples, species) {
  x <- matrix(0, samples, species)
  for (j in seq_len(species)) x[(j + 0:2 * 3) %% samples + 1L, j] <- 1
  dimnames(x) <- list(sprintf("trap %s", letters[seq_len(samples)]),
                      sprintf("%s %s", c("Carabus", "Nebria", "Amara", "Abax", "Leistus",
                                         "Harpalus", "Bembidion", "Trechus", "Clivina",
                                         "Licinus")[seq_len(species)], "sp."))
  x
}

drop_it <- ": if it is not a species, drop it from x"

test_that("each pitfall gives its advice in the one warning, in every form of the table", {
  year <- presences(8, 6)
  year[, 3] <- 2024
  colnames(year)[3] <- "Year"
  effort <- presences(8, 6) * 3
  effort[, 2] <- 12
  colnames(effort)[2] <- "Effort"
  counted <- presences(8, 10)
  counted[, 4] <- c(5, 0, 2, 7, 0, 1, 3, 0)
  total <- rbind(presences(6, 5) * 2, "all traps" = colSums(presences(6, 5) * 2))
  named_total <- total
  rownames(named_total)[7] <- "Total"
  cases <- list(
    list(name = "a year", x = year, f = jackknife_incidence,
         rows = c('column "Year" is named as metadata, not as a species: if it is not one, drop it from x',
                  paste0('column "Year" holds the same count above 1 in every row', drop_it),
                  paste0('column "Year" holds counts above 1 where the other species columns hold 0 and 1 alone',
                         drop_it)),
         columns = c('row "Year" is named as metadata, not as a species: if it is not one, drop it from x',
                     paste0('row "Year" holds the same count above 1 in every column', drop_it),
                     paste0('row "Year" holds counts above 1 where the other species rows hold 0 and 1 alone',
                            drop_it))),
    list(name = "a constant", x = effort, f = jackknife_abundance,
         rows = paste0('column "Effort" holds the same count above 1 in every row', drop_it),
         columns = paste0('row "Effort" holds the same count above 1 in every column', drop_it)),
    list(name = "counts among presences", x = counted, f = jackknife_incidence,
         rows = paste0('column "Abax sp." holds counts above 1 where the other species columns ',
                       'hold 0 and 1 alone', drop_it),
         columns = paste0('row "Abax sp." holds counts above 1 where the other species rows ',
                          'hold 0 and 1 alone', drop_it)),
    list(name = "a sum row", x = total, f = jackknife_abundance,
         rows = "the last row is the sum of the rows above it: delete row 7 of x, which is no sample or site",
         columns = paste("the last column is the sum of the columns before it: delete column 7 of x,",
                         "which is no sample or site")),
    list(name = "a total row", x = named_total, f = jackknife_incidence,
         rows = "the last row is named as a total: delete row 7 of x, which is no sample or site",
         columns = "the last column is named as a total: delete column 7 of x, which is no sample or site"))
  for (case in cases) {
    for (form in table_forms(case$x)) {
      expected <- if (form$samples == "rows") case$rows else case$columns
      expect_identical(advice_of(case$f(form$x, samples = form$samples)), expected,
                       label = paste(case$name, form$name))
    }
  }
})

test_that("a group column taken out leaves the species named by their place in x", {
  x <- unname(presences(8, 6))
  x[, 5] <- 4
  group <- rep(1:2, each = 4)
  # Unnamed, each column is its number in x, the group's counted too.
  expect_identical(advice_of(jackknife_abundance(cbind(group, x), group = "group")),
                   paste0("column 6 holds the same count above 1 in every row", drop_it))
  framed <- data.frame(plot = group, x)
  names(framed)[-1L] <- colnames(presences(8, 6))
  expect_identical(advice_of(jackknife_abundance(framed, group = "plot")),
                   paste0('column "Leistus sp." holds the same count above 1 in every row', drop_it))
  expect_identical(advice_of(jackknife_abundance(x, group = group)),
                   paste0("column 5 holds the same count above 1 in every row", drop_it))
  # Metadata beside the group column.
  named <- data.frame(site = group, depth = c(2, 5, 1, 3, 8, 2, 4, 6), presences(8, 6),
                      check.names = FALSE)
  expect_identical(advice_of(jackknife_incidence(named, group = "site"))[1L],
                   'column "depth" is named as metadata, not as a species: if it is not one, drop it from x')
})

test_that("an incidence table of species as rows is told to be read the other way", {
  m <- presences(10, 10)
  rownames(m) <- sprintf("s%d", 1:10)
  wide <- cbind(m, m, m)
  colnames(wide) <- sprintf("%s %d", colnames(wide), 1:30)
  expect_identical(
    advice_of(jackknife_incidence(t(wide))),
    paste("x has 30 samples (rows) and only 10 species (columns), whose names look like samples'",
          'names: if its rows are species, give samples = "columns"'))
  expect_identical(
    advice_of(jackknife_incidence(wide, samples = "columns")),
    paste("x has 30 samples (columns) and only 10 species (rows), whose names look like samples'",
          'names: if its columns are species, give samples = "rows"'))
  # Unnamed: more than 50 samples and four times the species.
  long <- matrix(0, 60, 16)
  for (j in 1:16) long[(j + 0:2 * 7) %% 60 + 1L, j] <- 1
  expect_identical(advice_of(jackknife_incidence(long[, 1:15])),
                   paste("x has 60 samples (rows) and only 15 species (columns): if its rows are",
                         'species, give samples = "columns"'))
  expect_identical(advice_of(jackknife_incidence(long[, 1:16])), character())
  # Abundance tables have many sites to few species as a rule.
  expect_identical(advice_of(jackknife_abundance(t(wide))), character())
  # One site's list of species, transposed by mistake: a single species
  # column; with a group it is samples of one species, as given.
  site <- matrix(c(1, 1, 0, 1, 1), nrow = 1, dimnames = list("Wood A", sprintf("sp%d", 1:5)))
  expect_identical(advice_of(jackknife_incidence(t(site))),
                   paste("x has 5 samples (rows) and only 1 species (columns): if its rows are",
                         'species, give samples = "columns"'))
  one <- data.frame(plot = c("a", "a", "b", "b", "b"), sp = c(1, 0, 1, 1, 0))
  expect_identical(advice_of(jackknife_incidence(one, group = "plot")), character())
})

test_that("a phyloseq object is not told to turn, as it says where its samples are", {
  skip_if_not_installed("phyloseq")
  m <- presences(10, 10)
  rownames(m) <- sprintf("s%d", 1:10)
  wide <- cbind(m, m, m)
  colnames(wide) <- sprintf("%s %d", colnames(wide), 1:30)
  otu <- phyloseq::otu_table(wide, taxa_are_rows = TRUE)
  expect_identical(advice_of(jackknife_incidence(otu)), character())
})

test_that("the examples and well-formed random tables get no advice", {
  beetles <- utils::read.csv(example_table("beetles.csv"), row.names = 1, check.names = FALSE)
  birds <- utils::read.csv(example_table("birds.csv"), row.names = 1, check.names = FALSE)
  expect_identical(advice_of(jackknife_incidence(beetles, group = "site")), character())
  expect_identical(advice_of(jackknife_abundance(birds)), character())
  expect_identical(advice_of(jackknife_incidence(birds)), character())
  set.seed(7117)
  genera <- c("Carabus", "Nebria", "Amara", "Abax", "Leistus", "Harpalus", "Bembidion")
  for (i in 1:300) {
    samples <- sample(2:60, 1L)
    species <- sample(max(2L, samples %/% 4L + 1L):40, 1L)
    means <- stats::rexp(species, 1 / 3)
    x <- matrix(stats::rpois(samples * species, rep(means, each = samples)), samples, species)
    colnames(x) <- paste(sample(genera, species, replace = TRUE), seq_len(species) * 7L %% 101L)
    incidence <- stats::runif(1L) < 0.5
    if (incidence) x <- (x > 0) * 1
    f <- if (incidence) jackknife_incidence else jackknife_abundance
    for (form in table_forms(x)) {
      expect_identical(advice_of(f(form$x, samples = form$samples)), character(),
                       label = paste("table", i, form$name))
    }
  }
})
