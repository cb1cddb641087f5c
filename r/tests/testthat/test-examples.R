# The examples' tables, read with read.csv(), give the program's tables.

read_example <- function(name) {
  utils::read.csv(example_table(name), row.names = 1, check.names = FALSE)
}

test_that("the beetle traps by site give the program's rows and order rows", {
  skip_without_program()
  file <- example_table("beetles.csv")
  r <- jackknife_incidence(read_example("beetles.csv"), group = "site")
  args <- c("--input=incidence", "--group=site", "--format=csv")
  expect_program_table(r, run_program(args, file))
  expect_program_table(orders(r), run_program(c(args, "--orders"), file))
  expect_identical(r$title, c("Oak wood", "Hay meadow"))
})

test_that("the beetle traps in the limit form give the program's rows and order rows", {
  skip_without_program()
  file <- example_table("beetles.csv")
  r <- jackknife_incidence(read_example("beetles.csv"), group = "site", coefficients = "limit")
  args <- c("--input=incidence", "--group=site", "--format=csv", "--coefficients=limit")
  expect_program_table(r, run_program(args, file))
  expect_program_table(orders(r), run_program(c(args, "--orders"), file))
  expect_identical(r$coefficients, c("limit", "limit"))
  expect_identical(r$t, c(10, 8))
})

test_that("frequencies of K samples give the program's rows for --samples=K", {
  skip_without_program()
  # The oak wood's S and frequencies, typed: the rows of its table.
  beetles <- read_example("beetles.csv")
  oak <- jackknife_incidence(beetles[beetles$site == "Oak wood", ], group = "site")
  f <- jackknife(c(4, 3, 6, 3, 1, 0, 0, 0, 0), S = 19, samples = 10)
  expect_identical(unname_rows(as.data.frame(f)[-(1:2)]), unname_rows(as.data.frame(oak)[-(1:2)]))
  args <- c("--format=csv", "--samples=10")
  typed <- c("OAK", "19 9", "4 3 6 3 1 0 0 0 0")
  expect_program_table(f, run_program(args, input = typed), ignore = "title")
  expect_program_table(orders(f), run_program(c(args, "--orders"), input = typed),
                       ignore = "title")
  expect_identical(f$coefficients, "finite")
  expect_identical(f$samples, 10L)
  # The limit form by default, as the program's counts.
  expect_identical(jackknife(c(4, 3), S = 19)$coefficients, "limit")
})

test_that("the beetle traps as one data set, and transposed, give the program's", {
  skip_without_program()
  file <- example_table("beetles.csv")
  beetles <- read_example("beetles.csv")
  traps <- as.matrix(beetles[names(beetles) != "site"])
  whole <- jackknife_incidence(traps)
  expect_identical(whole$title, "traps")
  expect_program_table(whole, run_program(c("--input=incidence", "--format=csv"),
                                          write_table(as.data.frame(traps), "trap")),
                       ignore = "title")
  # Species as rows, traps as columns, the site a row before the species.
  transposed <- rbind(site = beetles$site, t(traps))
  colnames(transposed) <- rownames(beetles)
  transposed_file <- write_table(as.data.frame(transposed), "species")
  by_columns <- jackknife_incidence(t(traps), group = beetles$site, samples = "columns")
  args <- c("--input=incidence", "--transpose", "--group=site", "--format=csv")
  expect_program_table(by_columns, run_program(args, transposed_file))
  expect_program_table(orders(by_columns), run_program(c(args, "--orders"), transposed_file))
})

test_that("the bird counts by site give the program's rows and order rows", {
  skip_without_program()
  file <- example_table("birds.csv")
  r <- jackknife_abundance(read_example("birds.csv"))
  expect_program_table(r, run_program(c("--input=abundance", "--format=csv"), file))
  expect_program_table(orders(r), run_program(c("--input=abundance", "--format=csv", "--orders"), file))
  expect_identical(r$title, c("North marsh", "Reed bed", "Open water"))
})

test_that("other levels give the program's rows", {
  skip_without_program()
  file <- example_table("birds.csv")
  r <- jackknife_abundance(read_example("birds.csv"), alpha = 0.3, level = 0.8)
  args <- c("--input=abundance", "--format=csv", "--alpha=0.3", "--level=0.8")
  expect_program_table(r, run_program(args, file))
  expect_program_table(orders(r), run_program(c(args, "--orders"), file))
})
