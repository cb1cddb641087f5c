# A phyloseq object (or its otu_table) is read as its otu_table says
# (taxa_are_rows), its sample_data giving the groups: the same rows, bit for
# bit, as the program gives for the same table written as a BIOM file by
# biomformat (--input=abundance FILE.biom). biomformat writes the sample
# metadata without field names, which the program cannot group by; grouped,
# the program reads the same counts as a table of samples by species with the
# field as a column (--group=FIELD).

test_that("a phyloseq object gives the program's rows for its BIOM file", {
  skip_without_program()
  skip_if_not_installed("phyloseq")
  skip_if_not_installed("biomformat")
  set.seed(72)
  taxa <- 80
  samples <- 24
  counts <- matrix(stats::rpois(taxa * samples, rep(stats::rexp(taxa, 1 / 2), samples)), taxa,
                   samples, dimnames = list(sprintf("ASV%d", seq_len(taxa)),
                                            sprintf("S%d", seq_len(samples))))
  counts[stats::runif(length(counts)) < 0.5] <- 0
  data <- data.frame(site = sample(c("north", "south", "pond"), samples, replace = TRUE),
                     plot = sample(1:3, samples, replace = TRUE),
                     row.names = colnames(counts))
  file <- tempfile(fileext = ".biom")
  biomformat::write_biom(biomformat::make_biom(counts, sample_metadata = data), file)
  table_file <- write_table(cbind(data, as.data.frame(t(counts))), "sample")
  by_taxa <- phyloseq::phyloseq(phyloseq::otu_table(counts, taxa_are_rows = TRUE),
                                phyloseq::sample_data(data))
  by_samples <- phyloseq::phyloseq(phyloseq::otu_table(t(counts), taxa_are_rows = FALSE),
                                   phyloseq::sample_data(data))
  cases <- list(
    list(f = jackknife_abundance, group = NULL, args = "--input=abundance", ignore = character(),
         file = file),
    list(f = jackknife_abundance, group = "site", args = c("--input=abundance", "--group=site", "--drop=plot"),
         ignore = character(), file = table_file),
    list(f = jackknife_incidence, group = "plot",
         args = c("--input=incidence", "--group=plot", "--drop=site"), ignore = character(),
         file = table_file),
    list(f = jackknife_incidence, group = NULL, args = "--input=incidence", ignore = "title",
         file = file))
  for (case in cases) {
    for (x in list(by_taxa, by_samples)) {
      r <- suppressWarnings(case$f(x, group = case$group))
      status <- if (all(r$status == "ok")) 0L else 1L
      expect_program_table(r, run_program(c(case$args, "--format=csv"), case$file,
                                          status = status, warnings = TRUE), ignore = case$ignore)
      expect_program_table(orders(r), run_program(c(case$args, "--format=csv", "--orders"),
                                                  case$file, status = status, warnings = TRUE),
                           ignore = case$ignore)
    }
  }
  # An otu_table alone, and its sample data missing where a group is asked.
  otu <- phyloseq::otu_table(by_taxa)
  expect_identical(values_of(suppressWarnings(jackknife_abundance(otu))),
                   values_of(suppressWarnings(jackknife_abundance(by_samples))))
  expect_error(jackknife_abundance(otu, group = "site"), "names a field of the sample data")
  expect_error(jackknife_abundance(by_taxa, group = "habitat"), 'no field "habitat"')
  expect_error(jackknife_abundance(by_taxa, samples = "rows"), "taxa_are_rows")
})
