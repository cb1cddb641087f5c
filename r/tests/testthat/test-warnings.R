# One warning a call: it counts the data sets with warnings or failures and
# names the first; the texts of each data set stay in its warnings column. A
# data set with no estimate to give (one sample, t = 0, no species) has empty
# estimate cells, NA, never 0, and warnings that say why.

one_sample <- paste("only 1 sample: the jackknife needs 2 or more, and the coefficients of 1",
                    "sample have no order; there is no estimate to give")
no_classes <- "t is below 1: with no frequency class there is no estimate to give"
no_species <- "S = 0 and every frequency is 0: with no species there is no estimate to give"
f1_zero <- "f_1 = 0: no species was seen only once, so the first-order estimate is S itself"
fraction <- "is not a whole number; it enters the estimates as given"

# Plot A of three traps, plot B of one (no estimate), plot C of two whose
# species are each in both (f_1 = 0).
plots <- function() {
  data.frame(plot = c("A", "A", "A", "B", "C", "C"), Carabus = c(1, 0, 2, 1, 1, 3),
             Nebria = c(0, 3, 1, 0, 2, 1), Amara = c(1, 0, 0, 1, 0, 0),
             row.names = sprintf("trap %d", 1:6))
}

# The warnings `expr` gives, and its value.
warnings_of <- function(expr) {
  messages <- character()
  value <- withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = messages)
}

test_that("a call gives one warning, counting the data sets and naming the first", {
  cases <- list(
    list(call = quote(jackknife(c(12.5, 5, 2), S = 30)),
         warning = sprintf('data set 1 "c(12.5, 5, 2)": f_1 = 12.5 %s', fraction)),
    list(call = quote(jackknife(5, S = 5, samples = 1)),
         warning = sprintf('data set 1 "5": %s', one_sample)),
    list(call = quote(jackknife_incidence(plots(), group = "plot")),
         warning = sprintf('2 of 3 data sets have warnings or failed; the first is data set 2 "B": %s',
                           one_sample)),
    list(call = quote(jackknife_abundance(rbind(a = c(0, 0, 0), b = c(1, 2, 1), c = c(3, 1, 1)))),
         warning = sprintf('2 of 3 data sets have warnings or failed; the first is data set 1 "a": %s',
                           no_classes)),
    # Why Chao's estimate or ACE has no value is no warning of the call's.
    list(call = quote(jackknife(c(20, 5, 3, 2, 1), S = 31)), warning = character()))
  for (case in cases) {
    run <- warnings_of(eval(case$call))
    expect_identical(run$warnings, case$warning, label = deparse1(case$call))
  }
})

test_that("the warnings column holds every text of each data set", {
  sites <- suppressWarnings(jackknife_incidence(plots(), group = "plot"))
  expect_type(sites$warnings, "character")
  expect_true(startsWith(sites["B", "warnings"], one_sample))
  expect_true(startsWith(sites["C", "warnings"], paste0(f1_zero, "; ")))  # then Chao2's and ICE's
  expect_match(sites["C", "warnings"], "(Chao2|ICE)")
  # The order rows hold those of the values and the estimate, as the
  # program's --orders writes them; plot B, of one sample, has none.
  rows <- orders(sites)
  expect_identical(unique(rows$warnings[rows$title == "C"]), f1_zero)
  expect_false("B" %in% rows$title)
  # The empty text where a data set has no warning at all.
  expect_identical(jackknife(c(20, 5, 3, 2, 1, 0, 0, 0, 0, 0), S = 31)$warnings, "")
})

estimate_cells <- c("selected_order", "theta", "estimate", "se", "lower", "upper")

test_that("a data set with no estimate to give has NA in its estimate's cells", {
  cases <- list(
    list(f = numeric(0), S = 0, samples = NULL, reason = no_classes, first = no_classes),
    list(f = numeric(0), S = 7, samples = NULL, reason = no_classes, first = no_classes),
    list(f = 5, S = 5, samples = 1, reason = one_sample, first = one_sample),
    list(f = c(0, 0), S = 0, samples = NULL, reason = no_species, first = f1_zero))
  for (case in cases) {
    label <- paste(deparse1(case$f), case$S)
    run <- warnings_of(jackknife(case$f, S = case$S, samples = case$samples))
    r <- run$value
    expect_identical(r$status, "ok", label = label)
    expect_true(all(is.na(unlist(as.data.frame(r)[estimate_cells]))), label = label)
    expect_type(r$selected_order, "integer")
    expect_match(r$warnings, case$reason, fixed = TRUE, label = label)
    expect_length(run$warnings, 1L)
    # Titled with the expression given for f.
    expect_true(startsWith(run$warnings, sprintf('data set 1 "case$f": %s', case$first)),
                label = label)
  }
  # A group of one sample and an empty table.
  sites <- suppressWarnings(jackknife_incidence(plots(), group = "plot"))
  expect_identical(sites["B", "samples"], 1L)
  expect_true(all(is.na(unlist(as.data.frame(sites)["B", estimate_cells]))))
  expect_false(is.na(sites["A", "estimate"]))
  run <- warnings_of(jackknife_incidence(matrix(0, 0, 3)))
  expect_true(all(is.na(unlist(as.data.frame(run$value)[estimate_cells]))))
  expect_match(run$warnings, no_classes, fixed = TRUE)
  expect_length(run$warnings, 1L)
})

test_that("the no-estimate cases give the program's rows", {
  skip_without_program()
  x <- plots()
  file <- write_table(x, "trap")
  r <- suppressWarnings(jackknife_incidence(x, group = "plot"))
  args <- c("--input=incidence", "--group=plot", "--format=csv")
  expect_program_table(r, run_program(args, file, warnings = TRUE))
  expect_program_table(orders(r), run_program(c(args, "--orders"), file, warnings = TRUE))
})
