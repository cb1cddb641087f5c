# Results keyed by their titles, and order rows that stay those of their data
# sets: row names are the titles; `[`, rbind() and dplyr's filter(),
# slice() and arrange() keep exactly the matching orders, and orders() says
# so where it cannot find them.

beetle_sites <- function() {
  beetles <- utils::read.csv(example_table("beetles.csv"), row.names = 1, check.names = FALSE)
  jackknife_incidence(beetles, group = "site")
}

bird_sites <- function() {
  birds <- utils::read.csv(example_table("birds.csv"), row.names = 1, check.names = FALSE)
  jackknife_abundance(birds)
}

# The order rows a result should have: those of a fresh estimate of each of
# its data sets, in its rows' order.
expected_orders <- function(x, ...) {
  all <- do.call(rbind, lapply(list(...), orders))
  keys <- paste(all$data_set, all$title)
  rows <- all[unlist(lapply(paste(x$data_set, x$title), function(k) which(keys == k))), ]
  row.names(rows) <- NULL
  rows
}

test_that("row names are the titles, and the title column stays", {
  r <- beetle_sites()
  expect_identical(row.names(r), c("Oak wood", "Hay meadow"))
  expect_identical(r$title, c("Oak wood", "Hay meadow"))
  expect_identical(r["Hay meadow", "estimate"], 20.625)
  # Titles that two data sets share are made unique.
  twice <- suppressWarnings(jackknife_abundance(rbind(a = c(1, 2, 3), a = c(3, 2, 1))))
  expect_identical(row.names(twice), c("a", "a.1"))
  expect_identical(twice$title, c("a", "a"))
})

test_that("[ keeps the order rows of the data sets it keeps, in its order", {
  r <- beetle_sites()
  for (rows in list(2, 2:1, c(TRUE, FALSE), "Hay meadow", integer())) {
    part <- r[rows, ]
    expect_s3_class(part, "jkspecies")
    expect_identical(orders(part), expected_orders(part, r), label = deparse(rows))
  }
})

test_that("rbind() of results keeps the orders of each, and summary() shows each its own", {
  a <- beetle_sites()
  b <- bird_sites()
  both <- rbind(a, b)
  expect_s3_class(both, "jkspecies")
  expect_identical(nrow(both), 5L)
  expect_identical(orders(both), expected_orders(both, a, b))
  # The reed bed's orders under its own title, not the oak wood's.
  shown <- capture.output(print(summary(both)))
  at <- grep("Reed bed", shown)
  expect_length(at, 1L)
  reed <- unname_rows(orders(b)[orders(b)$title == "Reed bed", ])
  expect_match(shown[at + 3L], format(reed$estimate[1L]), fixed = TRUE)
  expect_identical(orders(both[both$title == "Reed bed", ]), reed)
  # Binding a result to itself is no clash; two different data sets with one
  # number and title are, and orders() says so.
  expect_identical(orders(rbind(a, a)), expected_orders(rbind(a, a), a))
  f1 <- jackknife(c(20, 5, 3, 2, 1), S = 31)
  f2 <- jackknife(c(10, 6, 4, 3, 2), S = 30)
  f2$title <- f1$title
  attr(f2, "orders")$title <- f1$title
  clash <- rbind(f1, f2)
  expect_error(orders(clash), "two data sets numbered 1 and titled .* cannot tell them apart")
  # A plain data frame bound to a result has no order rows.
  mixed <- rbind(a, as.data.frame(b))
  expect_error(orders(mixed), 'no order rows for data set 1 "North marsh"')
})

test_that("dplyr's filter, slice and arrange keep exactly the matching orders", {
  skip_if_not_installed("dplyr")
  r <- rbind(beetle_sites(), bird_sites())
  for (verb in list(
    function(x) dplyr::filter(x, estimate > 20),
    function(x) dplyr::slice(x, c(4, 2)),
    function(x) dplyr::arrange(x, dplyr::desc(estimate)),
    function(x) dplyr::filter(x, title == "nothing")
  )) {
    out <- verb(r)
    expect_s3_class(out, "jkspecies")
    expect_identical(orders(out), expected_orders(out, r))
  }
  sorted <- dplyr::arrange(r, estimate)
  expect_identical(unique(orders(sorted)$title), sorted$title)
  plot_file <- tempfile(fileext = ".png")
  grDevices::png(plot_file)
  expect_silent(plot(dplyr::filter(r, title == "Reed bed")))
  grDevices::dev.off()
  # A title changed by mutate() no longer finds its orders, and says so.
  renamed <- dplyr::mutate(r, title = toupper(title))
  expect_error(orders(renamed), 'no order rows for data set 1 "OAK WOOD"')
})
