# The jkspecies program, to compare the package with: its path comes from
# JKSPECIES_BINARY (CTest sets it); without it the comparisons are skipped.

program <- function() Sys.getenv("JKSPECIES_BINARY")

skip_without_program <- function() {
  skip_if(program() == "", "JKSPECIES_BINARY names no program to compare with")
}

example_table <- function(name) system.file("extdata", name, package = "jkspecies", mustWork = TRUE)

# The program's standard output for `args` (and FILE or the text `input` on
# standard input), as lines. It must exit with `status`, and write nothing on
# standard error, or with `warnings` only its warnings and hints about the
# data (never a diagnostic).
run_program <- function(args, file = NULL, input = NULL, status = 0L, warnings = FALSE) {
  out <- tempfile()
  err <- tempfile()
  stdin <- ""
  if (!is.null(input)) {
    stdin <- tempfile()
    writeLines(input, stdin)
  }
  code <- system2(program(), c(args, if (!is.null(file)) shQuote(file)), stdout = out,
                  stderr = err, stdin = stdin)
  errors <- readLines(err)
  if (warnings) errors <- grep("^jkspecies: (warning|hint): ", errors, value = TRUE, invert = TRUE)
  expect_identical(errors, character())
  expect_identical(code, status)
  readLines(out)
}

# The program's exit status for the results `r`: 1 when a data set failed.
status_of <- function(r) if (all(r$status == "ok")) 0L else 1L

# A table the program wrote, every cell as its text ("" for an empty one).
program_table <- function(lines) {
  utils::read.csv(text = paste(lines, collapse = "\n"), colClasses = "character",
                  na.strings = character(), check.names = FALSE, strip.white = FALSE,
                  encoding = "UTF-8")
}

# Each value of an R column as the program writes it: numbers as their
# shortest text, so that equal texts are the very same double.
cell_text <- function(values) {
  text <- if (is.double(values)) jkspecies:::shortest_text(values) else as.character(values)
  text[is.na(values)] <- ""
  text
}

# The R table equals the program's, column by column and cell by cell, but
# for the columns in `ignore`.
expect_program_table <- function(r, lines, ignore = character()) {
  expected <- program_table(lines)
  expect_identical(names(r), names(expected))
  expect_identical(nrow(r), nrow(expected))
  for (name in setdiff(names(expected), ignore)) {
    expect_identical(cell_text(r[[name]]), expected[[name]], label = paste("column", name))
  }
}

# A data frame as a CSV table for the program, its row names in a first
# column named `first`.
write_table <- function(x, first = "name") {
  file <- tempfile(fileext = ".csv")
  table <- cbind(stats::setNames(data.frame(rownames(x)), first), x)
  utils::write.csv(table, file, row.names = FALSE, quote = TRUE)
  file
}

# A data frame without its row names, for comparing values alone.
unname_rows <- function(x) {
  row.names(x) <- NULL
  x
}

# A result's values and order rows, without its titles and row names: for
# comparing results of tables given in different forms.
values_of <- function(r) {
  summary <- as.data.frame(r)
  summary$title <- NULL
  row.names(summary) <- NULL
  rows <- orders(r)
  rows$title <- NULL
  list(summary = summary, orders = rows)
}
