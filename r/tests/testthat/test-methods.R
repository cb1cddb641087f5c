# What a result offers: its columns, the order rows, print, summary, plot,
# subsets and plain data frames.

beetles <- function() {
  utils::read.csv(example_table("beetles.csv"), row.names = 1, check.names = FALSE)
}

test_that("a result has the program's columns, and its order rows", {
  r <- jackknife(c(20, 5, 3, 2, 1), S = 31)
  expect_s3_class(r, c("jkspecies", "data.frame"), exact = TRUE)
  # The program's columns, in its order (the comparisons with the program
  # check them all, name by name; columns it adds come along).
  in_order <- function(wanted, names) identical(intersect(names, wanted), wanted)
  expect_true(in_order(c("data_set", "title", "S", "t", "n", "selected_order", "theta",
                         "estimate", "se", "lower", "upper", "level", "status", "message"),
                       names(r)))
  expect_true(in_order(c("data_set", "title", "order", "estimate", "se", "statistic", "p",
                         "status", "message"), names(orders(r))))
  expect_type(r$data_set, "integer")
  expect_type(r$S, "double")
  expect_type(r$title, "character")
  expect_identical(r$selected_order, 3L)
  expect_identical(orders(r)$estimate, c(51, 66, 79, 91, 102))
  expect_identical(orders(r)$p[5], 1)
  expect_error(orders(data.frame()), "must be a result of")
  # Without classes there is no estimate to give: empty cells, NA.
  none <- suppressWarnings(jackknife(numeric(), S = 4))
  expect_identical(none$selected_order, NA_integer_)
  expect_identical(none$estimate, NA_real_)
})

test_that("subsets keep the order rows of the data sets they keep", {
  r <- jackknife_incidence(beetles(), group = "site")
  second <- r[2, ]
  expect_s3_class(second, "jkspecies")
  expect_identical(unique(orders(second)$title), "Hay meadow")
  # 8 and 10 traps: 7 and 9 orders in the finite form.
  expect_identical(nrow(orders(second)), 7L)
  reversed <- r[2:1, ]
  expect_identical(orders(reversed)$title, rep(c("Hay meadow", "Oak wood"), c(7L, 9L)))
  # Fewer columns make a plain data frame.
  expect_identical(class(r[, c("title", "estimate")]), "data.frame")
  expect_identical(r$estimate, c(22.6, 20.625))  # S + f_1 (K - 1) / K
  plain <- as.data.frame(r)
  expect_identical(class(plain), "data.frame")
  expect_null(attr(plain, "orders"))
})

test_that("titles are trimmed as the program trims them, and kept whole", {
  x <- matrix(c(1, 2, 0, 1), 2, dimnames = list(c("plot 1  ", strrep("long name ", 10)), NULL))
  r <- jackknife_abundance(x)
  expect_identical(r$title, c("plot 1", trimws(strrep("long name ", 10), "right")))
  # Group values that are numbers are titles as R prints them, in order of
  # first appearance; a factor's in the order of its levels, those that occur.
  # (Such small tables fail: only their titles count here.)
  r <- suppressWarnings(jackknife_incidence(matrix(1, 3, 2),
                                            group = factor(c("b", "a", "b"), levels = c("c", "a", "b"))))
  expect_identical(r$title, c("a", "b"))
  r <- suppressWarnings(jackknife_incidence(matrix(1, 3, 2), group = c(2.5, 2.5, 10)))
  expect_identical(r$title, c("2.5", "10"))
})

test_that("print, summary and plot run for one data set, several, and failures", {
  one <- jackknife(c(20, 5, 3, 2, 1), S = 31)
  several <- jackknife_incidence(beetles(), group = "site")
  failed <- suppressWarnings(jackknife(c(10, 0), S = 5))
  expect_output(print(one), "Jackknife estimates of species richness: 1 data set, 95% intervals")
  expect_output(print(several), "Oak wood +19 +1 +22.60")
  expect_output(print(failed), "LI-03")
  expect_output(print(summary(one)), "estimate 66.98, se 11.35 \\(interpolated, theta 0.075")
  expect_output(print(summary(several)), "data set 2: Hay meadow")
  expect_output(print(summary(failed)), "failed: LI-03")
  expect_output(print(one[0, ]), "0 data sets")
  file <- tempfile(fileext = ".png")
  grDevices::png(file, width = 640, height = 480)
  for (r in list(one, several, failed, suppressWarnings(jackknife(numeric(), S = 3)), several[0, ])) {
    expect_silent(plot(r))
  }
  grDevices::dev.off()
  expect_gt(file.size(file), 0)
})

test_that("?jackknife lists every column of a result, and ?orders every order column", {
  db <- tools::Rd_db("jkspecies", lib.loc = dirname(system.file(package = "jkspecies")))
  section <- function(page, tag) {
    rd <- db[[page]]
    tags <- vapply(rd, function(part) attr(part, "Rd_tag"), character(1L))
    paste(unlist(rd[tags == tag]), collapse = " ")
  }
  value <- section("jackknife.Rd", "\\value")
  named <- function(text, name) grepl(paste0("(^|[^A-Za-z0-9_])", name, "([^A-Za-z0-9_]|$)"), text)
  for (name in names(jackknife(c(20, 5, 3, 2, 1), S = 31))) {
    expect_true(named(value, name), label = paste("?jackknife names", name))
  }
  value <- section("orders.Rd", "\\value")
  for (name in names(orders(jackknife(c(20, 5, 3, 2, 1), S = 31)))) {
    expect_true(named(value, name), label = paste("?orders names", name))
  }
})
